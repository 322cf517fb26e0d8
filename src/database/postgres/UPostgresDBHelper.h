// The PostgreSQL dialect: names in double quotes, LIMIT, upserts through a writable CTE,
// to_timestamp for date texts, now() as the current time, no explicit transactions.
#pragma once

#include "database/UDBHelper.h"

class TPostgresDBHelper : public TDBHelper {
 public:
  // The name in double quotes with every double quote of the name doubled: whatever the name
  // holds, it stays one identifier.
  std::string QuoteName(const std::string& name) const override;
  bool UseTransaction() const override { return false; }
  // Sets every field but the key (exact comparison); the key alone when it is the only field.
  std::string GetUpsertSql(const std::string& schema, const std::string& table,
                           const std::vector<std::string>& values,
                           const std::vector<std::string>& fields,
                           const std::string& keyField) const override;
  bool NeedsStringToDateFunction() const override { return true; }
  std::string GetStringToDateFunction(TFieldType fieldType) const override {
    return "to_timestamp";
  }
  std::string GetCurrentTimeQuery() const override { return "select now()"; }
  std::string GetLimitedQuery(const std::string& sql, int count) const override;
  std::string GetBlobTypeNames() const override { return "BYTEA"; }
  std::string GetClobTypeNames() const override { return "TEXT"; }

 protected:
  std::string ClassName() const override { return "TPostgresDBHelper"; }
};
