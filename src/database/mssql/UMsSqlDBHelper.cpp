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
  size_t key = KeyFieldIndex(fields, keyField);
  std::string qualified = GetQualifiedTableName(schema, table);
  std::string keyCondition = QuoteName(keyField) + "=" + values.at(key);
  std::string names, vals, sets;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string separator = i == 0 ? "" : ",";
    names += separator + QuoteName(fields[i]);
    vals += separator + values.at(i);
    sets += separator + QuoteName(fields[i]) + "=" + values.at(i);
  }
  return "if not exists (select 1 from " + qualified + " where " + keyCondition + ")" + "\r\n" +
         "\t" + "insert into " + qualified + " (" + names + ") values (" + vals + ")" + "\r\n" +
         "else" + "\r\n" + "\t" + "update " + qualified + " set " + sets + " where " + keyCondition;
}

std::string TMsSqlDBHelper::GetParamExpression(const std::string& paramName,
                                               const std::string& castType) const {
  return "convert(" + castType + ",:" + paramName + ")";
}

std::string TMsSqlDBHelper::GetBlobParamExpression(const std::string& paramName,
                                                   const std::string& castType) const {
  return "convert(" + castType + ",:" + paramName + ")";
}

std::string TMsSqlDBHelper::GetLimitedQuery(const std::string& sql, int count) const {
  size_t select = PosText("select", sql);
  if (select == std::string::npos) return sql;
  return "select top " + std::to_string(count) + sql.substr(select + 6);
}
