// PostgreSQL statements and quoting.
#include "database/postgres/UPostgresDBHelper.h"

#include "platform/UStrings.h"

std::string TPostgresDBHelper::QuoteName(const std::string& name) const {
  return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string TPostgresDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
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
    if (fields[i] != keyField)
      sets += (sets.empty() ? "" : ",") + QuoteName(fields[i]) + "=" + values.at(i);
  }
  // A row of the key alone still needs a SET clause; setting the key to itself updates nothing.
  if (sets.empty()) sets = keyCondition;
  return "WITH upsert AS (UPDATE " + qualified + " SET " + sets + " WHERE " + keyCondition +
         " RETURNING *)" + "\r\n" + "INSERT INTO " + qualified + " (" + names + ") SELECT " + vals +
         " WHERE NOT EXISTS (SELECT * FROM upsert)";
}

std::string TPostgresDBHelper::GetLimitedQuery(const std::string& sql, int count) const {
  return sql + " limit " + std::to_string(count);
}
