// Catalog information as a result to read like a query: the kinds "Tables", "Indexes" and
// "IndexColumns" with restrictions by column name (TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
// TABLE_TYPE, INDEX_NAME). The columns each kind returns are listed by the providers
// (UPostgreSQLMetaData.h, USQLServerMetaData.h); both give the same column names.
#pragma once

#include <memory>
#include <string>

#include "dac/USpecificOptions.h"
#include "dac/UUniQuery.h"

class TUniMetaData {
 public:
  explicit TUniMetaData(TUniConnection* connection = nullptr) : FQuery(connection) {}

  void SetConnection(TUniConnection* connection) { FQuery.SetConnection(connection); }
  void SetMetaDataKind(const std::string& kind) { FKind = kind; }
  const std::string& GetMetaDataKind() const { return FKind; }
  TSpecificOptions& Restrictions() { return FRestrictions; }

  void Open();
  void Close() { FQuery.Close(); }
  bool Active() const { return FQuery.Active(); }
  bool Eof() const { return FQuery.Eof(); }
  void Next() { FQuery.Next(); }
  int RecordCount() { return FQuery.RecordCount(); }
  TUniField& FieldByName(const std::string& name) { return FQuery.FieldByName(name); }
  TUniQuery& Query() { return FQuery; }

 private:
  TUniQuery FQuery;
  std::string FKind;
  TSpecificOptions FRestrictions;
};
