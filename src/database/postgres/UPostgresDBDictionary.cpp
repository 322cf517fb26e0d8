// PostgreSQL catalog statements.
#include "database/postgres/UPostgresDBDictionary.h"

#include "dac/UUniQuery.h"
#include "database/UDBHelper.h"
#include "logging/ULogger.h"
#include "platform/UStrings.h"

// Example: ("character varying", "", "", "255", true) gives "character varying(255)", ("NUMERIC",
// "10", "2", "", true) gives "numeric(10,2)", and "integer" comes back alone. No datetime
// precision is taken, so time and timestamp types come back without fraction digits.
std::string TPostgresDBDictionary::TypeText(const std::string& dataType,
                                            const std::string& precision, const std::string& scale,
                                            const std::string& maxLength, bool exactDecimal) {
  // Lowering makes the comparisons case-insensitive and the result lower case.
  std::string t = LowerCase(dataType);
  bool isDecimal = exactDecimal ? (t == "decimal" || t == "numeric")
                                : (t.find("decimal") != std::string::npos ||
                                   t.find("numeric") != std::string::npos);
  if (isDecimal) return t + "(" + precision + "," + scale + ")";
  // The catalog names char(n) "character": without its length it would read as character(1).
  if (t != "char" && t != "varchar" && t != "character varying" && t != "character") return t;
  return t + "(" + maxLength + ")";
}

std::string TPostgresDBDictionary::NameLiteral(const std::string& name) const {
  // Unlike the SQL Server form, there is no N prefix; the text goes between plain single quotes.
  return "'" + LiteralText(name) + "'";
}

std::string TPostgresDBDictionary::GetMetaName(const std::string& name) const {
  // The catalog restrictions take a quoted name as the name inside the quotes; a name holding a
  // double quote is therefore always quoted, so that it is never read as quoted already.
  if (name == LowerCase(name) && name.find('"') == std::string::npos) return name;
  return GetDBHelper().QuoteName(name);
}

std::vector<std::string> TPostgresDBDictionary::GetSchemas() {
  // No schema is filtered here; pg_catalog and information_schema come back too whenever the
  // server lists them.
  return ColumnValues("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA", "SCHEMA_NAME");
}

std::string TPostgresDBDictionary::GetDefaultSchema() {
  std::string schema = "public";
  try {
    auto query = NewQuery();
    query->SetSQL("select current_schema()");
    query->Open();
    // current_schema() is NULL when no schema of the search path exists.
    if (!query->Eof() && !query->Fields(0).IsNull()) {
      std::string current = TrimBlanks(query->Fields(0).AsString());
      // A blank result also keeps "public".
      if (!current.empty()) schema = current;
    }
  } catch (const std::exception&) {
    // The default stays "public".
  }
  return schema;
}

std::vector<std::string> TPostgresDBDictionary::GetDatabases() {
  // Template databases are left out; every other database, postgres included, is listed.
  return ColumnValues("SELECT datname FROM pg_database WHERE datistemplate = false", "datname");
}

std::vector<std::string> TPostgresDBDictionary::GetRelationNames(const std::string& schema) {
  return ColumnValues(
      "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace where "
      "n.nspname = " +
          NameLiteral(schema) + " order by c.relname",
      "relname");
}

TNameValueList TPostgresDBDictionary::GetDBFieldTypes(const std::string& schema,
                                                      const std::string& table) {
  // DATETIME_PRECISION is not selected because the PostgreSQL type text takes none.
  return ReadFieldTypes(
      "SELECT COLUMN_NAME, DATA_TYPE,CHARACTER_MAXIMUM_LENGTH,NUMERIC_PRECISION, NUMERIC_SCALE "
      "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=" +
      NameLiteral(schema) + " and TABLE_NAME =" + NameLiteral(table) + " " +
      "ORDER BY ORDINAL_POSITION");
}

// Only columns and index key columns are read; identity, foreign keys and the other TTableInfo
// lists are not filled here. In the index query, positions in indkey below indnkeyatts are the key
// columns, so INCLUDE columns drop out. Expression entries (attnum 0 in indkey) match no
// pg_attribute row and do not appear, and only ordinary tables (relkind 'r') are matched.
std::unique_ptr<TTableInfo> TPostgresDBDictionary::GetTableInfo(const std::string& schema,
                                                                const std::string& table) {
  TLog::Global().Info("TPostgresDBDictionary.GetTableInfo: " + schema + "." + table);
  auto info = std::make_unique<TTableInfo>();
  info->Schema = schema;
  info->TableName = table;

  // Columns come in ORDINAL_POSITION order.
  ReadColumns(
      "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, CHARACTER_MAXIMUM_LENGTH, "
      "NUMERIC_PRECISION, NUMERIC_SCALE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=" +
          NameLiteral(schema) + " and TABLE_NAME =" + NameLiteral(table) +
          " ORDER BY ORDINAL_POSITION",
      *info);

  // Key columns only (not INCLUDE columns), in key order; indexes in the order they were made.
  ReadIndexColumns(
      "select i.relname as index_name, a.attname as column_name,  ix.indisunique, "
      "ix.indisprimary  from pg_class t, pg_class i, pg_index ix, pg_attribute a, pg_namespace n "
      " where t.oid = ix.indrelid and i.oid = ix.indexrelid and a.attrelid = t.oid  and a.attnum "
      "= ANY(ix.indkey) and n.oid=t.relnamespace and t.relkind = 'r'  and t.relname=" +
          NameLiteral(table) + " and n.nspname=" + NameLiteral(schema) +
          " and array_position(ix.indkey::int2[], a.attnum) < ix.indnkeyatts"
          " order by ix.indexrelid, array_position(ix.indkey::int2[], a.attnum)",
      "index_name", "column_name", "indisunique", "indisprimary", *info);
  return info;
}
