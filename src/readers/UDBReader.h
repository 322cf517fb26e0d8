// What every database source has beyond the reader contract: the statement that is run, the schema
// and table it reads (both empty for a typed query), the row count and the column names.
#pragma once

#include <string>
#include <vector>

#include "readers/UDataReader.h"

class TDBReader : public TDataReader {
 public:
  bool HasHeaderRow() const override { return false; }
  int GetTotalRows() override { return FTotal; }
  int GetFieldCount() const override { return static_cast<int>(FFieldNames.size()); }
  // "From Query: " + the statement (shortened beyond 256 characters), or "From Table: " +
  // [schema + "."] + table for a table source.
  std::string GetDesc() const override;
  // The documents folder's "Quillmoor" folder + "<schema>.<table>_bad.csv" (see UBadFileName; the
  // folder is created when missing; a failure to create it is left to the bad-record file).
  std::string GetBadFileName() const override;

  // Rows fetched per round trip.
  virtual void SetReadBuffer(int rows) = 0;
  virtual int GetReadBuffer() const = 0;

  void SetSql(const std::string& sql) { FSql = sql; }
  const std::string& GetSql() const { return FSql; }
  void SetSchemaName(const std::string& schema) { FSchemaName = schema; }
  const std::string& GetSchemaName() const { return FSchemaName; }
  void SetTableName(const std::string& table) { FTableName = table; }
  const std::string& GetTableName() const { return FTableName; }
  const std::vector<std::string>& FieldNames() const { return FFieldNames; }

 protected:
  std::string FSql;
  std::string FSchemaName;
  std::string FTableName;
  int FTotal = 0;  // 0 before counting and after Close, -1 when counting failed
  std::vector<std::string> FFieldNames;
};
