// SQL Server catalog statements.
#include "database/mssql/UMsSqlDBDictionary.h"

#include "dac/UUniQuery.h"
#include "database/UDBHelper.h"
#include "logging/ULogger.h"
#include "platform/UStrings.h"

std::string TMsSqlDBDictionary::TypeText(const std::string& dataType, const std::string& precision,
                                         const std::string& scale, const std::string& maxLength,
                                         bool exactDecimal, const std::string& datetimePrecision) {
  std::string t = LowerCase(dataType);
  if (t == "datetime2" || t == "datetimeoffset" || t == "time")
    return datetimePrecision.empty() ? t : t + "(" + datetimePrecision + ")";
  bool isDecimal = exactDecimal ? (t == "decimal" || t == "numeric")
                                : (t.find("decimal") != std::string::npos ||
                                   t.find("numeric") != std::string::npos);
  if (isDecimal) return t + "(" + precision + "," + scale + ")";
  if (t == "varchar" || t == "nvarchar" || t == "varbinary")
    return t + "(" + (maxLength == "-1" ? std::string("MAX") : maxLength) + ")";
  if (t != "char" && t != "nchar") return t;
  return t + "(" + maxLength + ")";
}

// Names go in as N'...' with quotes doubled: a name with a quote or with characters outside the
// server's code page must still find its table.
std::string TMsSqlDBDictionary::NameLiteral(const std::string& name) const {
  return "N'" + LiteralText(name) + "'";
}

std::string TMsSqlDBDictionary::GetMetaName(const std::string& name) const {
  return name.empty() ? name : GetDBHelper().QuoteName(name);
}

std::vector<std::string> TMsSqlDBDictionary::GetSchemas() {
  return ColumnValues(
      "select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'",
      "SCHEMA_NAME");
}

bool TMsSqlDBDictionary::IsSystemSchema(const std::string& schema) const {
  return SameText(schema, "sys") || SameText(schema, "INFORMATION_SCHEMA") ||
         SameText(schema, "guest") || StartsText("db_", schema);
}

std::vector<std::string> TMsSqlDBDictionary::GetDatabases() {
  return ColumnValues("SELECT name AS DATABASENAME FROM master.dbo.sysdatabases", "DATABASENAME");
}

TNameValueList TMsSqlDBDictionary::GetDBFieldTypes(const std::string& schema,
                                                   const std::string& table) {
  return ReadFieldTypes(
      "SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH, "
      "DATETIME_PRECISION FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=" +
      NameLiteral(schema) + " and TABLE_NAME =" + NameLiteral(table) +
      " ORDER BY ORDINAL_POSITION");
}

std::unique_ptr<TTableInfo> TMsSqlDBDictionary::GetTableInfo(const std::string& schema,
                                                             const std::string& table) {
  TLog::Global().Info("TMsSqlDBDictionary.GetTableInfo: " + schema + "." + table);
  auto info = std::make_unique<TTableInfo>();
  info->Schema = schema;
  info->TableName = table;

  ReadColumns(
      "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, "
      "NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH, DATETIME_PRECISION FROM INFORMATION_SCHEMA.COLUMNS "
      "WHERE "
      "TABLE_SCHEMA=" +
          NameLiteral(schema) + " and TABLE_NAME =" + NameLiteral(table) +
          " ORDER BY ORDINAL_POSITION",
      *info);

  // Index columns in key order, indexes in the order they were made.
  ReadIndexColumns(
      "select i.is_unique,i.is_primary_key, i.name as IndexName, o.name as TableName,  co.[name] "
      "as ColumnName from sys.indexes i  join sys.objects o on i.object_id = o.object_id join "
      "sys.schemas s on s.schema_id = o.schema_id join sys.index_columns ic on ic.object_id = "
      "i.object_id  and ic.index_id = i.index_id join sys.columns co on co.object_id = "
      "i.object_id  and co.column_id = ic.column_id where ic.is_included_column = 0 and s.name=" +
          NameLiteral(schema) + " " + "and o.name=" + NameLiteral(table) +
          " order by i.index_id, ic.key_ordinal",
      "IndexName", "ColumnName", "is_unique", "is_primary_key", *info);

  auto identity = NewQuery();
  identity->SetSQL(
      "select c.name as column_name from sys.objects o inner join sys.columns c on o.object_id = "
      "c.object_id join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 and "
      "s.name=" +
      NameLiteral(schema) + " " + "and o.name=" + NameLiteral(table));
  identity->Open();
  for (; !identity->Eof(); identity->Next())
    info->Identity.SetBoolValue(identity->FieldByName("column_name").AsString(), true);
  return info;
}
