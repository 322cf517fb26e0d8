// SQL Server catalog statements.
#include "database/mssql/UMsSqlDBDictionary.h"

#include "dac/UUniQuery.h"
#include "database/UDBHelper.h"
#include "logging/ULogger.h"
#include "platform/UStrings.h"

// The checks run in a fixed order and the first that matches decides the result. For example,
// ("NVARCHAR", "", "", "-1", true) reaches the variable-length branch and gives "nvarchar(MAX)",
// while ("decimal", "18", "2", "", true) stops at the decimal branch with "decimal(18,2)". Every
// input is inserted as given, with no check that precision, scale or length are numbers.
std::string TMsSqlDBDictionary::TypeText(const std::string& dataType, const std::string& precision,
                                         const std::string& scale, const std::string& maxLength,
                                         bool exactDecimal, const std::string& datetimePrecision) {
  // Lowering the name makes every comparison below case-insensitive and makes the returned text
  // lower case, so "DateTime2" with precision "7" becomes "datetime2(7)".
  std::string t = LowerCase(dataType);
  // An empty DATETIME_PRECISION gives the bare name ("time"); otherwise the digits are appended,
  // as in "time(3)".
  if (t == "datetime2" || t == "datetimeoffset" || t == "time")
    return datetimePrecision.empty() ? t : t + "(" + datetimePrecision + ")";
  // Without exactDecimal a name only has to contain "decimal" or "numeric" to get precision and
  // scale; with it, only those two exact names do.
  bool isDecimal = exactDecimal ? (t == "decimal" || t == "numeric")
                                : (t.find("decimal") != std::string::npos ||
                                   t.find("numeric") != std::string::npos);
  // Precision and scale go in verbatim, so empty values give "decimal(,)".
  if (isDecimal) return t + "(" + precision + "," + scale + ")";
  // INFORMATION_SCHEMA reports CHARACTER_MAXIMUM_LENGTH as -1 for the (MAX) types, so "-1" becomes
  // "MAX"; any other length is copied, as in "varchar(50)".
  if (t == "varchar" || t == "nvarchar" || t == "varbinary")
    return t + "(" + (maxLength == "-1" ? std::string("MAX") : maxLength) + ")";
  // Types not named above, such as int or datetime, come back as their name alone.
  if (t != "char" && t != "nchar") return t;
  // Only char and nchar reach this line; their length is copied as given, as in "nchar(10)".
  return t + "(" + maxLength + ")";
}

// Names go in as N'...' with quotes doubled: a name with a quote or with characters outside the
// server's code page must still find its table.
std::string TMsSqlDBDictionary::NameLiteral(const std::string& name) const {
  return "N'" + LiteralText(name) + "'";
}

// An empty name stays empty instead of becoming "[]"; any other name is bracketed by the helper,
// so "a]b" becomes "[a]]b]".
std::string TMsSqlDBDictionary::GetMetaName(const std::string& name) const {
  return name.empty() ? name : GetDBHelper().QuoteName(name);
}

std::vector<std::string> TMsSqlDBDictionary::GetSchemas() {
  // Only schemas whose name starts with "db_" are dropped here, and the comparison follows the
  // database collation; sys, INFORMATION_SCHEMA and guest are left to IsSystemSchema.
  return ColumnValues(
      "select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'",
      "SCHEMA_NAME");
}

bool TMsSqlDBDictionary::IsSystemSchema(const std::string& schema) const {
  // The prefix test covers the same db_ role schemas that GetSchemas leaves out.
  return SameText(schema, "sys") || SameText(schema, "INFORMATION_SCHEMA") ||
         SameText(schema, "guest") || StartsText("db_", schema);
}

std::vector<std::string> TMsSqlDBDictionary::GetDatabases() {
  // sysdatabases has one row per database on the server, system databases included, and no filter
  // is applied here.
  return ColumnValues("SELECT name AS DATABASENAME FROM master.dbo.sysdatabases", "DATABASENAME");
}

TNameValueList TMsSqlDBDictionary::GetDBFieldTypes(const std::string& schema,
                                                   const std::string& table) {
  // The select list carries the values TypeText takes: data type, precision, scale, maximum length
  // and datetime precision. Rows come in ORDINAL_POSITION order, the column order of the table.
  return ReadFieldTypes(
      "SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH, "
      "DATETIME_PRECISION FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=" +
      NameLiteral(schema) + " and TABLE_NAME =" + NameLiteral(table) +
      " ORDER BY ORDINAL_POSITION");
}

// The table description is built by one query per aspect, run in sequence: columns, index key
// columns, identity flags, identity seed and increment, secondary-index details, foreign keys and
// CHECK constraints. Each stage writes its own fields of info. Nothing here catches errors, so an
// exception from any stage leaves the method and the unique_ptr frees the partly filled info.
std::unique_ptr<TTableInfo> TMsSqlDBDictionary::GetTableInfo(const std::string& schema,
                                                             const std::string& table) {
  TLog::Global().Info("TMsSqlDBDictionary.GetTableInfo: " + schema + "." + table);
  auto info = std::make_unique<TTableInfo>();
  info->Schema = schema;
  info->TableName = table;

  // Columns come in ORDINAL_POSITION order. COLLATION_NAME, COLUMN_DEFAULT and IS_NULLABLE are
  // selected in addition to the values GetDBFieldTypes reads.
  ReadColumns(
      "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, "
      "NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH, DATETIME_PRECISION, COLLATION_NAME FROM "
      "INFORMATION_SCHEMA.COLUMNS WHERE "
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

  // Only columns with is_identity = 1 are returned. SQL Server allows one identity column per
  // table, so Identity gets at most one true entry and stays empty for a table without one.
  auto identity = NewQuery();
  identity->SetSQL(
      "select c.name as column_name from sys.objects o inner join sys.columns c on o.object_id = "
      "c.object_id join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 and "
      "s.name=" +
      NameLiteral(schema) + " " + "and o.name=" + NameLiteral(table));
  identity->Open();
  for (; !identity->Eof(); identity->Next())
    info->Identity.SetBoolValue(identity->FieldByName("column_name").AsString(), true);
  identity->Close();

  ReadIdentitySteps(schema, table, *info);
  ReadIndexDetails(schema, table, *info);
  // ReadForeignKeys groups rows by comparing each row with the last stored key, so it relies on
  // info.ForeignKeys starting empty, which holds because info was created above.
  ReadForeignKeys(schema, table, *info);
  ReadCheckConstraints(schema, table, *info);
  return info;
}

// Seed and increment are sql_variant in the catalog; the data-access layer would hide their base
// type, so they are read as exact numbers.
void TMsSqlDBDictionary::ReadIdentitySteps(const std::string& schema, const std::string& table,
                                           TTableInfo& info) const {
  auto query = NewQuery();
  // Casting to decimal(38,0) holds any identity seed and increment, since both are whole numbers;
  // a column declared IDENTITY(1000,-1) yields seed 1000 and increment -1.
  query->SetSQL(
      "select c.name as column_name, CAST(c.seed_value AS decimal(38,0)) as seed_value, "
      "CAST(c.increment_value AS decimal(38,0)) as increment_value from sys.identity_columns c "
      "join sys.objects o on o.object_id = c.object_id join sys.schemas s on s.schema_id = "
      "o.schema_id where s.name=" +
      NameLiteral(schema) + " and o.name=" + NameLiteral(table));
  query->Open();
  for (; !query->Eof(); query->Next()) {
    std::string column = query->FieldByName("column_name").AsString();
    // A NULL leaves the column out of IdentitySeed or IdentityIncrement instead of storing an
    // empty text.
    if (!query->FieldByName("seed_value").IsNull())
      info.IdentitySeed.SetValue(column, query->FieldByName("seed_value").AsString());
    if (!query->FieldByName("increment_value").IsNull())
      info.IdentityIncrement.SetValue(column, query->FieldByName("increment_value").AsString());
  }
  query->Close();
}

// Sort order of the key columns, included columns and filters of the secondary indexes.
void TMsSqlDBDictionary::ReadIndexDetails(const std::string& schema, const std::string& table,
                                          TTableInfo& info) const {
  auto query = NewQuery();
  // Primary keys are excluded; unique constraints and other indexes are not. The order puts each
  // index's key columns first, by key_ordinal, and its included columns after them, by
  // index_column_id, because key_ordinal is 0 for included columns. The key directions therefore
  // line up with the key columns that ReadIndexColumns lists in the same index_id, key_ordinal
  // order.
  query->SetSQL(
      "select i.name as IndexName, co.name as ColumnName, ic.is_descending_key, "
      "ic.is_included_column, i.has_filter, i.filter_definition from sys.indexes i join "
      "sys.objects o on i.object_id = o.object_id join sys.schemas s on s.schema_id = o.schema_id "
      "join sys.index_columns ic on ic.object_id = i.object_id and ic.index_id = i.index_id join "
      "sys.columns co on co.object_id = i.object_id and co.column_id = ic.column_id where "
      "i.is_primary_key = 0 and s.name=" +
      NameLiteral(schema) + " and o.name=" + NameLiteral(table) +
      " order by i.index_id, ic.is_included_column, ic.key_ordinal, ic.index_column_id");
  query->Open();
  // Appends item to the comma-separated text stored under index, starting a new entry when the
  // index has none yet.
  auto append = [](TNameValueList& list, const std::string& index, const std::string& item) {
    std::string text = list.Value(index);
    list.SetValue(index, text.empty() ? item : text + "," + item);
  };
  for (; !query->Eof(); query->Next()) {
    std::string index = query->FieldByName("IndexName").AsString();
    std::string column = query->FieldByName("ColumnName").AsString();
    // Example: an index IX on (A, B DESC) INCLUDE (C) leaves IndexKeyOrders "IX" = "ASC,DESC" and
    // IndexIncludes "IX" = "C". The key list holds directions only, matched to the key columns by
    // position.
    if (query->FieldByName("is_included_column").AsBoolean())
      append(info.IndexIncludes, index, column);
    else
      append(info.IndexKeyOrders, index,
             query->FieldByName("is_descending_key").AsBoolean() ? "DESC" : "ASC");
    // The filter is repeated on every row of the index, and each row stores the same text again;
    // an index without a filter gets no entry.
    if (query->FieldByName("has_filter").AsBoolean() &&
        !query->FieldByName("filter_definition").IsNull())
      info.IndexFilters.SetValue(index, query->FieldByName("filter_definition").AsString());
  }
  query->Close();
}

namespace {

// NO_ACTION, CASCADE, SET_NULL, SET_DEFAULT as the catalog writes them, in SQL's words.
std::string ReferentialAction(const std::string& description) {
  // The catalog's descriptions use underscores, so "SET_NULL" becomes "SET NULL" and " no_action "
  // becomes "NO ACTION".
  return ReplaceAll(UpperCase(TrimBlanks(description)), "_", " ");
}

}  // namespace

void TMsSqlDBDictionary::ReadForeignKeys(const std::string& schema, const std::string& table,
                                         TTableInfo& info) const {
  auto query = NewQuery();
  // One row per column of each key, ordered by key name and then by constraint_column_id, so all
  // rows of a key arrive together with their columns in declaration order.
  query->SetSQL(
      "select f.name as ForeignKeyName, pc.name as ColumnName, rs.name as RefSchema, ro.name as "
      "RefTable, rc.name as RefColumn, f.delete_referential_action_desc, "
      "f.update_referential_action_desc, f.is_disabled from sys.foreign_keys f join sys.objects o "
      "on o.object_id = f.parent_object_id join sys.schemas s on s.schema_id = o.schema_id join "
      "sys.objects ro on ro.object_id = f.referenced_object_id join sys.schemas rs on "
      "rs.schema_id = ro.schema_id join sys.foreign_key_columns fc on fc.constraint_object_id = "
      "f.object_id join sys.columns pc on pc.object_id = fc.parent_object_id and pc.column_id = "
      "fc.parent_column_id join sys.columns rc on rc.object_id = fc.referenced_object_id and "
      "rc.column_id = fc.referenced_column_id where s.name=" +
      NameLiteral(schema) + " and o.name=" + NameLiteral(table) +
      " order by f.name, fc.constraint_column_id");
  query->Open();
  for (; !query->Eof(); query->Next()) {
    std::string name = query->FieldByName("ForeignKeyName").AsString();
    // A new entry starts whenever the name differs from the last stored key. For a key FK_X on (A,
    // B), the first row creates FK_X with its reference and actions, and the second row only
    // appends B. This grouping depends on the order by f.name above.
    if (info.ForeignKeys.empty() || info.ForeignKeys.back().Name != name) {
      TForeignKeyInfo key;
      key.Name = name;
      key.RefSchema = query->FieldByName("RefSchema").AsString();
      key.RefTable = query->FieldByName("RefTable").AsString();
      key.OnDelete =
          ReferentialAction(query->FieldByName("delete_referential_action_desc").AsString());
      key.OnUpdate =
          ReferentialAction(query->FieldByName("update_referential_action_desc").AsString());
      key.Disabled = query->FieldByName("is_disabled").AsBoolean();
      info.ForeignKeys.push_back(key);
    }
    // Columns and RefColumns grow together, so position i of each pairs a local column with the
    // column it references.
    info.ForeignKeys.back().Columns.push_back(query->FieldByName("ColumnName").AsString());
    info.ForeignKeys.back().RefColumns.push_back(query->FieldByName("RefColumn").AsString());
  }
  query->Close();
}

void TMsSqlDBDictionary::ReadCheckConstraints(const std::string& schema, const std::string& table,
                                              TTableInfo& info) const {
  auto query = NewQuery();
  // The left join keeps table-level constraints: their parent_column_id is 0 and matches no
  // column, so ColumnName comes back NULL and Column stays empty. There is one row per constraint,
  // ordered by name.
  query->SetSQL(
      "select k.name as ConstraintName, k.definition, c.name as ColumnName, k.is_system_named, "
      "k.is_disabled from sys.check_constraints k join sys.objects o on o.object_id = "
      "k.parent_object_id join sys.schemas s on s.schema_id = o.schema_id left join sys.columns c "
      "on c.object_id = k.parent_object_id and c.column_id = k.parent_column_id where s.name=" +
      NameLiteral(schema) + " and o.name=" + NameLiteral(table) + " order by k.name");
  query->Open();
  for (; !query->Eof(); query->Next()) {
    TCheckConstraintInfo check;
    check.Name = query->FieldByName("ConstraintName").AsString();
    // This is the definition text as SQL Server stored it, which it normalizes; for example, CHECK
    // (Qty > 0) is stored as "([Qty]>(0))".
    check.Expression = query->FieldByName("definition").AsString();
    if (!query->FieldByName("ColumnName").IsNull())
      check.Column = query->FieldByName("ColumnName").AsString();
    check.SystemNamed = query->FieldByName("is_system_named").AsBoolean();
    check.Disabled = query->FieldByName("is_disabled").AsBoolean();
    info.CheckConstraints.push_back(check);
  }
  query->Close();
}

std::vector<TSqlModuleInfo> TMsSqlDBDictionary::GetSqlModules(const std::string& schema) {
  auto query = NewQuery();
  // Only views, procedures, scalar, inline and table-valued functions, and triggers are read. The
  // left join keeps an object that has no sys.sql_modules row. The order lists views, then
  // procedures, then functions, then triggers, each group sorted by name.
  query->SetSQL(
      "select o.name as ObjectName, o.type as ObjectType, m.definition from sys.objects o join "
      "sys.schemas s on s.schema_id = o.schema_id left join sys.sql_modules m on m.object_id = "
      "o.object_id where o.type in ('V', 'P', 'FN', 'IF', 'TF', 'TR') and o.is_ms_shipped = 0 and "
      "s.name=" +
      NameLiteral(schema) +
      " order by case o.type when 'V' then 1 when 'P' then 2 when 'TR' then 4 else 3 end, o.name");
  query->Open();
  std::vector<TSqlModuleInfo> modules;
  for (; !query->Eof(); query->Next()) {
    TSqlModuleInfo module;
    module.Schema = schema;
    module.Name = query->FieldByName("ObjectName").AsString();
    // o.type is char(2), so "V" and "P" arrive padded with a blank and must be trimmed before the
    // comparison.
    std::string type = UpperCase(TrimBlanks(query->FieldByName("ObjectType").AsString()));
    // FN, IF and TF, like any code not named here, all map to "function".
    module.Kind = type == "V"    ? "view"
                  : type == "P"  ? "procedure"
                  : type == "TR" ? "trigger"
                                 : "function";
    // A NULL definition, which SQL Server reports for modules created WITH ENCRYPTION, leaves
    // Definition empty while the module is still listed.
    if (!query->FieldByName("definition").IsNull())
      module.Definition = query->FieldByName("definition").AsString();
    modules.push_back(module);
  }
  query->Close();
  return modules;
}
