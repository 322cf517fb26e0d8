// SQL Server statements and quoting.
#include "database/mssql/UMsSqlDBHelper.h"

#include "platform/UStrings.h"

std::string TMsSqlDBHelper::QuoteName(const std::string& name) const {
  return "[" + ReplaceAll(name, "]", "]]") + "]";
}

std::string TMsSqlDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                         const std::vector<std::string>& values,
                                         const std::vector<std::string>& fields,
                                         const std::string& keyField) const {
  TUpsertParts parts = MakeUpsertParts(values, fields, keyField, true);
  std::string qualified = GetQualifiedTableName(schema, table);
  // The statement is one batch of four pieces joined by CRLF and tabs: the "if not exists" probe,
  // the indented insert, "else" and the indented update. The key condition is used in both the
  // probe and the update.
  return "if not exists (select 1 from " + qualified + " where " + parts.KeyCondition + ")" +
         "\r\n" + "\t" + "insert into " + qualified + " (" + parts.Names + ") values (" +
         parts.Values + ")" + "\r\n" + "else" + "\r\n" + "\t" + "update " + qualified + " set " +
         parts.Assignments + " where " + parts.KeyCondition;
}

std::string TMsSqlDBHelper::GetParamExpression(const std::string& paramName,
                                               const std::string& castType) const {
  // ":" plus the name is the parameter marker that the query layer binds, and convert() casts the
  // bound value; ("id", "int") gives "convert(int,:id)".
  return "convert(" + castType + ",:" + paramName + ")";
}

std::string TMsSqlDBHelper::GetBlobParamExpression(const std::string& paramName,
                                                   const std::string& castType) const {
  return "convert(" + castType + ",:" + paramName + ")";
}

std::string TMsSqlDBHelper::GetLimitedQuery(const std::string& sql, int count) const {
  size_t select = PosText("select", sql);
  if (select == std::string::npos) return sql;
  // Example: "SELECT a FROM t" with count 5 gives "select top 5 a FROM t". The 6 skips the six
  // letters of "select", and any text before that word is not kept.
  return "select top " + std::to_string(count) + sql.substr(select + 6);
}
