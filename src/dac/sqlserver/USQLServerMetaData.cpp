// SQL Server catalog statements for the metadata kinds.
#include "dac/sqlserver/USQLServerMetaData.h"

#include "dac/UUniError.h"
#include "platform/UStrings.h"

namespace {

// Unquotes a trimmed name only when both ends match: [a]]b] gives a]b and "x""y" gives x"y.
// Anything else is kept as trimmed.
std::string NameValue(const std::string& value) {
  std::string name = TrimBlanks(value);
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
    return ReplaceAll(name.substr(1, name.size() - 2), "]]", "]");
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    return ReplaceAll(name.substr(1, name.size() - 2), "\"\"", "\"");
  return name;
}

void AddCondition(std::string& where, const TSpecificOptions& restrictions, const std::string& name,
                  const std::string& expression) {
  std::string value = restrictions.GetValue(name);
  // A blank restriction adds no condition. Other values are unquoted, their single quotes are
  // doubled, and they are compared as an N'...' literal, so it's becomes N'it''s'.
  if (TrimBlanks(value).empty()) return;
  where += " and " + expression + " = N'" + ReplaceAll(NameValue(value), "'", "''") + "'";
}

}  // namespace

std::string SQLServerMetaDataSql(const std::string& kind, const TSpecificOptions& restrictions) {
  // The always-true start lets every condition be appended with " and ".
  std::string where = " where 1=1";
  if (SameText(kind, "Tables")) {
    AddCondition(where, restrictions, "TABLE_CATALOG", "t.TABLE_CATALOG");
    AddCondition(where, restrictions, "TABLE_SCHEMA", "t.TABLE_SCHEMA");
    AddCondition(where, restrictions, "TABLE_NAME", "t.TABLE_NAME");
    // After trimming and upper-casing, only TABLE and VIEW filter the rows; any other value leaves
    // the type open.
    std::string type = UpperCase(TrimBlanks(restrictions.GetValue("TABLE_TYPE")));
    if (type == "TABLE")
      where += " and t.TABLE_TYPE = 'BASE TABLE'";
    else if (type == "VIEW")
      where += " and t.TABLE_TYPE = 'VIEW'";
    // Every type other than VIEW is reported as TABLE.
    return "select t.TABLE_CATALOG, t.TABLE_SCHEMA, t.TABLE_NAME, case when t.TABLE_TYPE = 'VIEW' "
           "then 'VIEW' "
           "else 'TABLE' end as TABLE_TYPE from INFORMATION_SCHEMA.TABLES t" +
           where + " order by t.TABLE_SCHEMA, t.TABLE_NAME";
  }
  // The index kinds compare the catalog restriction with the current database, so naming any other
  // catalog yields no rows.
  AddCondition(where, restrictions, "TABLE_CATALOG", "db_name()");
  AddCondition(where, restrictions, "TABLE_SCHEMA", "s.name");
  AddCondition(where, restrictions, "TABLE_NAME", "o.name");
  AddCondition(where, restrictions, "INDEX_NAME", "i.name");
  std::string columns =
      "select db_name() as TABLE_CATALOG, s.name as TABLE_SCHEMA, o.name as TABLE_NAME, db_name() "
      "as "
      "INDEX_CATALOG, s.name as INDEX_SCHEMA, i.name as INDEX_NAME";
  std::string from =
      " from sys.indexes i join sys.objects o on o.object_id = i.object_id join sys.schemas s on "
      "s.schema_id = "
      "o.schema_id";
  // index_id 0 is the heap entry of sys.indexes, which this filter drops.
  if (SameText(kind, "Indexes"))
    return columns + ", cast(i.is_unique as int) as [UNIQUE]" + from + where +
           " and i.index_id > 0 order by s.name, o.name, i.name";
  // key_ordinal is the column's position in the index key, and rows sort by it within each index.
  if (SameText(kind, "IndexColumns"))
    return columns +
           ", co.name as COLUMN_NAME, ic.key_ordinal as COLUMN_POSITION, case when "
           "ic.is_descending_key = 1 "
           "then 'DESC' else 'ASC' end as SORT_ORDER" +
           from +
           " join sys.index_columns ic on ic.object_id = i.object_id and ic.index_id = i.index_id "
           "join "
           "sys.columns co on co.object_id = i.object_id and co.column_id = ic.column_id" +
           where + " and ic.is_included_column = 0 order by s.name, o.name, i.name, ic.key_ordinal";
  // Kinds are matched without regard to letter case; any other kind throws.
  throw EUniError("Metadata kind is not supported: " + kind);
}
