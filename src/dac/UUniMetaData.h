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
  explicit TUniMetaData(TUniConnection* connection = nullptr) : Query_(connection) {}

  void SetConnection(TUniConnection* connection) { Query_.SetConnection(connection); }
  void SetMetaDataKind(const std::string& kind) { Kind_ = kind; }
  const std::string& GetMetaDataKind() const { return Kind_; }
  TSpecificOptions& Restrictions() { return Restrictions_; }

  void Open();
  void Close() { Query_.Close(); }
  bool Active() const { return Query_.Active(); }
  bool Eof() const { return Query_.Eof(); }
  void Next() { Query_.Next(); }
  int RecordCount() { return Query_.RecordCount(); }
  TUniField& FieldByName(const std::string& name) { return Query_.FieldByName(name); }
  TUniQuery& Query() { return Query_; }

 private:
  TUniQuery Query_;
  std::string Kind_;
  TSpecificOptions Restrictions_;
};
