// PostgreSQL catalog statements for the metadata kinds.
#include "dac/postgres/UPostgreSQLMetaData.h"

#include "dac/UUniError.h"
#include "platform/UStrings.h"

namespace {

// A quoted value loses its quotes, and doubled quotes inside it are undone: "My""Tab" gives
// My"Tab. An unquoted value keeps its case.
std::string NameValue(const std::string& value) {
  std::string name = TrimBlanks(value);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = ReplaceAll(name.substr(1, name.size() - 2), "\"\"", "\"");
  return name;
}

// Single quotes are doubled, so O'Neil becomes 'O''Neil'.
std::string Literal(const std::string& value) { return "'" + ReplaceAll(value, "'", "''") + "'"; }

void AddCondition(std::string& where, const TSpecificOptions& restrictions, const std::string& name,
                  const std::string& expression) {
  std::string value = restrictions.GetValue(name);
  // A blank or missing restriction adds no condition.
  if (TrimBlanks(value).empty()) return;
  where += " and " + expression + " = " + Literal(NameValue(value));
}

}  // namespace

std::string PostgreSQLMetaDataSql(const std::string& kind, const TSpecificOptions& restrictions) {
  // The clause starts with true, so every condition can be appended as " and ...".
  std::string where = " where true";
  if (SameText(kind, "Tables")) {
    AddCondition(where, restrictions, "TABLE_CATALOG", "t.table_catalog");
    AddCondition(where, restrictions, "TABLE_SCHEMA", "t.table_schema");
    AddCondition(where, restrictions, "TABLE_NAME", "t.table_name");
    std::string type = UpperCase(TrimBlanks(restrictions.GetValue("TABLE_TYPE")));
    // Only TABLE and VIEW filter the list; any other TABLE_TYPE value lists both. LOCAL TEMPORARY
    // tables report as TABLE.
    if (type == "TABLE")
      where += " and t.table_type in ('BASE TABLE', 'LOCAL TEMPORARY')";
    else if (type == "VIEW")
      where += " and t.table_type = 'VIEW'";
    return "select t.table_catalog::text as \"TABLE_CATALOG\", t.table_schema::text as "
           "\"TABLE_SCHEMA\", "
           "t.table_name::text as \"TABLE_NAME\", case when t.table_type = 'VIEW' then 'VIEW' else "
           "'TABLE' "
           "end as \"TABLE_TYPE\" from information_schema.tables t" +
           where + " order by t.table_schema, t.table_name";
  }
  std::string from =
      " from pg_index ix join pg_class t on t.oid = ix.indrelid join pg_class i on i.oid = "
      "ix.indexrelid "
      "join pg_namespace n on n.oid = t.relnamespace";
  // The catalog is compared with current_database(), so any other catalog name yields no rows.
  AddCondition(where, restrictions, "TABLE_CATALOG", "current_database()::text");
  AddCondition(where, restrictions, "TABLE_SCHEMA", "n.nspname::text");
  AddCondition(where, restrictions, "TABLE_NAME", "t.relname::text");
  AddCondition(where, restrictions, "INDEX_NAME", "i.relname::text");
  std::string columns =
      "select current_database()::text as \"TABLE_CATALOG\", n.nspname::text as \"TABLE_SCHEMA\", "
      "t.relname::text as \"TABLE_NAME\", current_database()::text as \"INDEX_CATALOG\", "
      "n.nspname::text as \"INDEX_SCHEMA\", i.relname::text as \"INDEX_NAME\"";
  if (SameText(kind, "Indexes"))
    return columns + ", ix.indisunique as \"UNIQUE\"" + from + where +
           " order by n.nspname, t.relname, i.relname";
  // Unnest with ordinality numbers the key columns from 1, while indoption is indexed from 0,
  // hence ord - 1; bit 1 set means descending. Only the first indnkeyatts columns are keys, so
  // INCLUDE columns are left out.
  if (SameText(kind, "IndexColumns"))
    return columns +
           ", a.attname::text as \"COLUMN_NAME\", k.ord::int as \"COLUMN_POSITION\", "
           "case when (ix.indoption[k.ord - 1] & 1) = 1 then 'DESC' else 'ASC' end as "
           "\"SORT_ORDER\"" +
           from +
           " cross join lateral unnest(ix.indkey::int2[]) with ordinality as k(attnum, ord) "
           "join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum and k.ord <= "
           "ix.indnkeyatts" +
           where + " order by n.nspname, t.relname, i.relname, k.ord";
  // Any kind other than Tables, Indexes and IndexColumns raises.
  throw EUniError("Metadata kind is not supported: " + kind);
}
