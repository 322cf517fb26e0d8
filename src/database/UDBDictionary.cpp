// Dictionary behaviour shared by every database kind.
#include "database/UDBDictionary.h"

#include <stdexcept>

#include "dac/UUniConnection.h"
#include "dac/UUniMetaData.h"
#include "dac/UUniQuery.h"
#include "database/UDBHelper.h"
#include "database/UDBLogonOption.h"
#include "database/UDBObjectFactory.h"
#include "logging/ULogger.h"
#include "platform/UStrings.h"

TDBDictionary::TDBDictionary() = default;
TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::SetConnection(TUniConnection* connection) {
  FConnection = connection;
  // Rebinding replaces the helper with one for the new provider; a null connection drops it, after
  // which GetQualifiedTableName raises and CanCountRecords answers false.
  FDBHelper = connection ? TDBObjectFactory::NewDBHelper(connection->GetProviderName()) : nullptr;
}

TUniConnection& TDBDictionary::Connection() const {
  // A logic_error here turns use before SetConnection into an exception rather than a dereference
  // of a null pointer.
  if (FConnection == nullptr) throw std::logic_error("The dictionary has no connection");
  return *FConnection;
}

std::string TDBDictionary::LiteralText(const std::string& name) const {
  return FDBHelper->EscapeString(name);
}

void TDBDictionary::ReadIndexes(const std::string& schema, const std::string& table,
                                TTableInfo& info) {
  // Two metadata passes: the first gives each index's uniqueness, the second its columns, appended
  // in the order the metadata returns them.
  TUniMetaData indexes(&Connection());
  indexes.SetMetaDataKind("Indexes");
  indexes.Restrictions().SetValue("TABLE_SCHEMA", GetMetaName(schema));
  indexes.Restrictions().SetValue("TABLE_NAME", GetMetaName(table));
  indexes.Open();
  for (; !indexes.Eof(); indexes.Next())
    info.IndexKinds.SetValue(indexes.FieldByName("INDEX_NAME").AsString(),
                             indexes.FieldByName("UNIQUE").AsBoolean() ? "UNIQUE" : "NON_UNIQUE");
  indexes.Close();

  TUniMetaData columns(&Connection());
  columns.SetMetaDataKind("IndexColumns");
  columns.Restrictions().SetValue("TABLE_SCHEMA", GetMetaName(schema));
  columns.Restrictions().SetValue("TABLE_NAME", GetMetaName(table));
  columns.Open();
  for (; !columns.Eof(); columns.Next()) {
    std::string index = columns.FieldByName("INDEX_NAME").AsString();
    std::string column = columns.FieldByName("COLUMN_NAME").AsString();
    std::string list = info.IndexColumns.Value(index);
    // Joins the columns of one index: rows id and then name give "id,name".
    info.IndexColumns.SetValue(index, list.empty() ? column : list + "," + column);
  }
  columns.Close();
}

std::vector<std::string> TDBDictionary::GetUniqueKeyColumns(const std::string& schema,
                                                            const std::string& table) {
  TTableInfo info;
  ReadIndexes(schema, table, info);
  std::vector<std::string> keys;
  for (const auto& [index, kind] : info.IndexKinds) {
    if (kind != "UNIQUE") continue;
    std::string columns = info.IndexColumns.Value(index);
    // A single-column unique index has no comma in its list, so "id" is offered and "a,b" is
    // skipped; an index with no column rows has an empty list and is skipped too.
    if (!columns.empty() && columns.find(',') == std::string::npos) keys.push_back(columns);
  }
  return keys;
}

std::string TDBDictionary::GetDropTableSql(const std::string& schema,
                                           const std::string& table) const {
  return "drop table " + GetQualifiedTableName(schema, table);
}

std::string TDBDictionary::GetSelectAllSql(const std::string& schema,
                                           const std::string& table) const {
  return "select * from " + GetQualifiedTableName(schema, table);
}

std::string TDBDictionary::GetCountSql(const std::string& schema, const std::string& table) const {
  return "select count(1) from " + GetQualifiedTableName(schema, table);
}

std::string TDBDictionary::GetQualifiedTableName(const std::string& schema,
                                                 const std::string& table) const {
  // Checks the helper rather than the connection, since the helper is what builds the name.
  if (!FDBHelper) throw std::logic_error("The dictionary has no connection");
  return FDBHelper->GetQualifiedTableName(schema, table);
}

std::vector<std::string> TDBDictionary::GetFieldNames(const std::string& schema,
                                                      const std::string& table) {
  std::vector<std::string> names;
  std::string sql;
  try {
    // where 1=0 returns no rows, so only the structure of the result is read.
    sql = GetSelectAllSql(schema, table) + " where 1=0";
    TUniQuery query(&Connection());
    query.SetParamCheck(false);
    // One-way, one-row fetching, no fetch-all and no record count keep the driver from reading
    // table data or running a count statement.
    query.SetUniDirectional(true);
    query.SetFetchRows(1);
    query.SpecificOptions().SetValue("FetchAll", "False");
    query.Options.QueryRecCount = false;
    query.SetSQL(sql);
    query.Open();
    // Names come in field order, which follows the column order of the select.
    for (int i = 0; i < query.FieldCount(); ++i) names.push_back(query.Fields(i).GetFieldName());
    query.Close();
  } catch (const std::exception&) {
    // The names gathered so far are the answer; callers offer what there is.
  }
  // Logged whether or not the query failed; sql is still empty when building the statement itself
  // raised.
  TLog::Global().Info("TDBDictionary.GetFieldNames: " + sql);
  return names;
}

std::string TDBDictionary::GetProviderName() const { return Connection().GetProviderName(); }

bool TDBDictionary::IsServerDatabase() const {
  // Lower-cased so that the comparison ignores the letter case of the provider name.
  std::string provider = LowerCase(GetProviderName());
  return provider != "access" && provider != "sqlite" && provider != "dbf";
}

std::string TDBDictionary::GetDatabaseName() const { return Connection().GetDatabase(); }

bool TDBDictionary::CanCountRecords(const std::string& table) const {
  // False when there is no helper, without calling Connection(), so an unbound dictionary answers
  // instead of raising.
  return FDBHelper && FDBHelper->CanCountRecords(FConnection, table);
}

// --- TUniDBDictionary ---

std::string TUniDBDictionary::GetConnectionName() const {
  // The name is built from the connection's current settings on each call, so it follows any
  // change to them.
  const TUniConnection& connection = Connection();
  return BuildConnectionName(connection.GetUsername(), connection.GetServer(), connection.GetPort(),
                             connection.GetDatabase());
}

std::vector<std::string> TUniDBDictionary::GetTables(const std::string& schema) {
  return GetTableNames(schema, "TABLE");
}

std::vector<std::string> TUniDBDictionary::GetViews(const std::string& schema) {
  return GetTableNames(schema, "VIEW");
}

std::unique_ptr<TUniQuery> TUniDBDictionary::NewQuery() const {
  auto query = std::make_unique<TUniQuery>(&Connection());
  query->SetParamCheck(false);
  return query;
}

std::vector<std::string> TUniDBDictionary::GetTableNames(const std::string& schema,
                                                         const std::string& tableType) {
  TUniMetaData tables(&Connection());
  tables.SetMetaDataKind("Tables");
  // The catalog restriction keeps the list to the connection's current database.
  tables.Restrictions().SetValue("TABLE_CATALOG", Connection().GetDatabase());
  tables.Restrictions().SetValue("TABLE_SCHEMA", GetMetaName(schema));
  tables.Restrictions().SetValue("TABLE_TYPE", tableType);
  tables.Open();
  std::vector<std::string> names;
  for (; !tables.Eof(); tables.Next()) names.push_back(tables.FieldByName("TABLE_NAME").AsString());
  return names;
}

int TUniDBDictionary::GetServerVersion() {
  auto query = NewQuery();
  query->SetSQL("select @@version");
  query->Open();
  // An empty result leaves the text empty, which the search below turns into 0.
  std::string text = query->Eof() ? std::string() : query->Fields(0).AsString();
  query->Close();
  size_t product = text.find("Microsoft SQL Server");
  if (product == std::string::npos) return 0;
  std::string rest = text.substr(product + std::string("Microsoft SQL Server").size());
  // Trace: "Microsoft SQL Server 2019 (RTM) - 15.0" leaves " 2019 (RTM) - 15.0"; the part before
  // "-", trimmed, is "2019 (RTM)", and its four leading digits give 2019.
  std::string year = TrimBlanks(TextBefore(rest, "-"));
  // The year leads; a release level in brackets may follow it ("2019 (RTM)").
  size_t digits = 0;
  while (digits < year.size() && year[digits] >= '0' && year[digits] <= '9') ++digits;
  // Only the leading digits are converted, so text after the year never reaches the conversion.
  return StrToIntDef(year.substr(0, digits), 0);
}

std::vector<std::string> TUniDBDictionary::ColumnValues(const std::string& sql,
                                                        const std::string& column) const {
  auto query = NewQuery();
  query->SetSQL(sql);
  query->Open();
  std::vector<std::string> values;
  // Values keep the statement's row order and repeat when rows repeat.
  for (; !query->Eof(); query->Next()) values.push_back(query->FieldByName(column).AsString());
  return values;
}

TNameValueList TUniDBDictionary::ReadFieldTypes(const std::string& sql) const {
  auto query = NewQuery();
  query->SetSQL(sql);
  query->Open();
  TNameValueList types;
  // FindField gives null when the statement has no such column, which lets kinds without fractions
  // of a second omit DATETIME_PRECISION; the type text then gets an empty precision.
  TUniField* datetimePrecision = query->FindField("DATETIME_PRECISION");
  // exactDecimal is true here and false in ReadColumns; the kind's CatalogTypeText decides what it
  // changes.
  for (; !query->Eof(); query->Next())
    types.Add(
        query->FieldByName("COLUMN_NAME").AsString(),
        CatalogTypeText(query->FieldByName("DATA_TYPE").AsString(),
                        query->FieldByName("NUMERIC_PRECISION").AsString(),
                        query->FieldByName("NUMERIC_SCALE").AsString(),
                        query->FieldByName("CHARACTER_MAXIMUM_LENGTH").AsString(),
                        datetimePrecision ? datetimePrecision->AsString() : std::string(), true));
  return types;
}

void TUniDBDictionary::ReadColumns(const std::string& sql, TTableInfo& info) const {
  auto columns = NewQuery();
  columns->SetSQL(sql);
  columns->Open();
  TUniField* datetimePrecision = columns->FindField("DATETIME_PRECISION");
  TUniField* collation = columns->FindField("COLLATION_NAME");
  for (; !columns->Eof(); columns->Next()) {
    std::string name = columns->FieldByName("COLUMN_NAME").AsString();
    // FieldNames keeps catalog order, while the keyed lists hold the facts of each column.
    info.FieldNames.push_back(name);
    info.FieldTypes.SetValue(
        name,
        CatalogTypeText(columns->FieldByName("DATA_TYPE").AsString(),
                        columns->FieldByName("NUMERIC_PRECISION").AsString(),
                        columns->FieldByName("NUMERIC_SCALE").AsString(),
                        columns->FieldByName("CHARACTER_MAXIMUM_LENGTH").AsString(),
                        datetimePrecision ? datetimePrecision->AsString() : std::string(), false));
    // Every column gets a NotNull entry; only IS_NULLABLE equal to "NO" sets it true.
    info.NotNull.SetBoolValue(name, columns->FieldByName("IS_NULLABLE").AsString() == "NO");
    TUniField& defaultValue = columns->FieldByName("COLUMN_DEFAULT");
    // A column without a default gets no Defaults entry rather than an empty one.
    if (!defaultValue.IsNull()) info.Defaults.SetValue(name, defaultValue.AsString());
    // Collations are recorded only when the statement reads COLLATION_NAME and the column has one.
    if (collation != nullptr && !collation->IsNull())
      info.Collations.SetValue(name, collation->AsString());
  }
  columns->Close();
}

void TUniDBDictionary::ReadIndexColumns(const std::string& sql, const std::string& indexField,
                                        const std::string& columnField,
                                        const std::string& uniqueField,
                                        const std::string& primaryField, TTableInfo& info) const {
  auto indexes = NewQuery();
  indexes->SetSQL(sql);
  indexes->Open();
  for (; !indexes->Eof(); indexes->Next()) {
    std::string column = indexes->FieldByName(columnField).AsString();
    // Primary-key rows go only to PrimaryKey, so here, unlike in ReadIndexes, the primary key's
    // index never appears in IndexKinds or IndexColumns.
    if (indexes->FieldByName(primaryField).AsBoolean()) {
      info.PrimaryKey.SetBoolValue(column, true);
      continue;
    }
    std::string index = indexes->FieldByName(indexField).AsString();
    std::string list = info.IndexColumns.Value(index);
    // Each index's rows must come in key order, since columns are appended as they are read.
    info.IndexColumns.SetValue(index, list.empty() ? column : list + "," + column);
    // Set on every row of the index; the flag of its last row is what remains.
    info.IndexKinds.SetValue(
        index, indexes->FieldByName(uniqueField).AsBoolean() ? "UNIQUE" : "NON_UNIQUE");
  }
  indexes->Close();
}

std::vector<std::string> TDBDictionary::GetRelationNames(const std::string& schema) {
  // Tables come first, then views; a name that is in both lists appears twice.
  std::vector<std::string> names = GetTables(schema);
  for (const std::string& view : GetViews(schema)) names.push_back(view);
  return names;
}
