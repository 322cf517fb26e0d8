// PostgreSQL statements and quoting.
#include "database/postgres/UPostgresDBHelper.h"

#include "platform/UStrings.h"

// Each double quote inside the name is doubled before the whole is wrapped, so a name a"b becomes
// "a""b".
std::string TPostgresDBHelper::QuoteName(const std::string& name) const {
  return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string TPostgresDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                            const std::vector<std::string>& values,
                                            const std::vector<std::string>& fields,
                                            const std::string& keyField) const {
  TUpsertParts parts = MakeUpsertParts(values, fields, keyField, false);
  std::string qualified = GetQualifiedTableName(schema, table);
  // A row of the key alone still needs a SET clause; setting the key to itself updates nothing.
  if (parts.Assignments.empty()) parts.Assignments = parts.KeyCondition;
  // The CTE updates the rows that match the key and returns them; the INSERT runs only when that
  // update returned no row, so one statement either updates or inserts.
  return "WITH upsert AS (UPDATE " + qualified + " SET " + parts.Assignments + " WHERE " +
         parts.KeyCondition + " RETURNING *)" + "\r\n" + "INSERT INTO " + qualified + " (" +
         parts.Names + ") SELECT " + parts.Values + " WHERE NOT EXISTS (SELECT * FROM upsert)";
}

std::string TPostgresDBHelper::GetLimitedQuery(const std::string& sql, int count) const {
  // The count is appended as written, so count 10 turns "select * from t" into "select * from t
  // limit 10".
  return sql + " limit " + std::to_string(count);
}
