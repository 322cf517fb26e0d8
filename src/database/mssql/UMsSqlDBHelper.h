// The SQL Server dialect: bracketed names, TOP for limited queries, IF NOT EXISTS upserts,
// convert() around parameters with a cast type, getdate() as the current time.
#pragma once

#include "database/UDBHelper.h"

class TMsSqlDBHelper : public TDBHelper {
 public:
  // "[" + name + "]" with every "]" of the name doubled: whatever the name holds, it stays one
  // identifier.
  std::string QuoteName(const std::string& name) const override;
  // Sets every field, the key included.
  std::string GetUpsertSql(const std::string& schema, const std::string& table,
                           const std::vector<std::string>& values,
                           const std::vector<std::string>& fields,
                           const std::string& keyField) const override;
  std::string GetParamExpression(const std::string& paramName,
                                 const std::string& castType) const override;
  std::string GetBlobParamExpression(const std::string& paramName,
                                     const std::string& castType) const override;
  bool NeedsStringToDateFunction() const override { return false; }
  std::string GetCurrentTimeQuery() const override { return "select getdate()"; }
  // "select top " + count + what follows the first "select" (in any letter case); sql without
  // "select" is returned unchanged.
  std::string GetLimitedQuery(const std::string& sql, int count) const override;
  std::string GetBlobTypeNames() const override { return "IMAGE, VARBINARY(MAX)"; }
  std::string GetClobTypeNames() const override { return "[N]TEXT, [N]VARCHAR(MAX)"; }

 protected:
  std::string ClassName() const override { return "TMsSqlDBHelper"; }
};
