// Table source options.
#include "sessions/UTableSourceOptions.h"

#include <stdexcept>

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBHelper.h"
#include "database/UDBLogon.h"
#include "database/UDBObjectFactory.h"
#include "platform/UMyIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "readers/UTableStruct.h"
#include "readers/UUniDBReader.h"
#include "sessions/UDBSideAccess.h"
#include "sessions/USourceSchemaOptions.h"
#include "sessions/USourceTableOptions.h"
#include "writers/UConvertFactoryStore.h"
#include "writers/UDBConvertObjectFactory.h"

namespace {

// The description of the source database for log and summary texts.
std::string SourceDBDescription() {
  // Returns the source connection's name, or an empty string when no source factory exists.
  TDBObjectFactory* factory = SourceDBFactory();
  return factory != nullptr ? factory->GetDBLogon().GetConnectionName() : std::string();
}

// The INI reading already dropped the quotes around the whole value, so the first name may have
// lost its opening quote and the last its closing one: each side is unquoted on its own.
std::string Unquoted(const std::string& name) {
  std::string text = name;
  // For example, the INI value "A","B" reads as A","B and splits into A" and "B; these become A
  // and B.
  if (!text.empty() && text.front() == '"') text.erase(0, 1);
  if (!text.empty() && text.back() == '"') text.pop_back();
  return text;
}

}  // namespace

TTableSourceOptions::TTableSourceOptions()
    : FSchemaOptions(std::make_unique<TSourceSchemaOptions>()),
      FTableOptions(std::make_unique<TSourceTableOptions>()) {
  // The table options hold a copy of the schema; SetSchema and LoadFromFile keep this copy in step
  // with the schema options.
  FTableOptions->SourceSchema = FSchemaOptions->SourceSchema;
  CreateTableStruct();
}

TTableSourceOptions::~TTableSourceOptions() = default;

std::string TTableSourceOptions::GetDBType() const {
  TDBObjectFactory* factory = SourceDBFactory();
  // "MsSql" is the database type used when no source factory exists.
  return factory != nullptr ? factory->GetDBType() : "MsSql";
}

const TDBHelper& TTableSourceOptions::DBHelper() const {
  // The helper is made once, for the database type at first use, and then reused even if the
  // source factory changes later.
  if (!FDBHelper) FDBHelper = TDBObjectFactory::NewDBHelper(GetDBType());
  return *FDBHelper;
}

std::string TTableSourceOptions::GetSchema() const { return FSchemaOptions->SourceSchema; }

void TTableSourceOptions::SetSchema(const std::string& schema) {
  FSchemaOptions->SourceSchema = schema;
  FTableOptions->SourceSchema = schema;
}

std::string TTableSourceOptions::GetTable() const { return FTableOptions->SourceTable; }

void TTableSourceOptions::SetTable(const std::string& table) {
  FTableOptions->SourceTable = table;
  // The item name and title follow the table, so log and summary texts name the current table.
  ItemName = table;
  ItemTitle = table;
}

std::string TTableSourceOptions::QualifiedTableName() const {
  return DBHelper().GetQualifiedTableName(GetSchema(), GetTable());
}

void TTableSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::SaveToFile(fileName, section);
  FSchemaOptions->SaveToFile(fileName, section);
  FTableOptions->SaveToFile(fileName, section);
}

void TTableSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::LoadFromFile(fileName, section);
  FSchemaOptions->LoadFromFile(fileName, section);
  // Refreshing the schema options reloads their table list for the loaded schema.
  FSchemaOptions->AfterLoad();
  FTableOptions->LoadFromFile(fileName, section);
  FTableOptions->SourceSchema = FSchemaOptions->SourceSchema;
  // The table options get copies of the just-loaded schema and views switch.
  FTableOptions->ShowViews = FSchemaOptions->ShowViews;
  ItemName = ItemTitle = FTableOptions->SourceTable;
  // This runs after the base load, so SelectedColumnNames already holds any saved selection when
  // the legacy keys are checked.
  ReadLegacyColumnKeys(fileName, section);
}

void TTableSourceOptions::ReadLegacyColumnKeys(const std::string& fileName,
                                               const std::string& section) {
  FFromLegacyColumns = false;
  FLegacyColumnNames.clear();
  // Legacy keys are read only for a section named "unload" (in any letter case), and only when no
  // columns are selected yet.
  if (LowerCase(section) != "unload" || !SelectedColumnNames.empty()) return;
  TMyIniFile ini(fileName);
  std::string value = ini.ReadString(section, "SelectedFields", "");
  // "SelectedFields" takes priority. Falling back to "UnloadFields" sets the flag even when that
  // key is empty too.
  if (value.empty()) {
    value = ini.ReadString(section, "UnloadFields", "");
    FFromLegacyColumns = true;
  }
  for (const std::string& name : SplitText(value, ","))
    FLegacyColumnNames.push_back(Unquoted(name));
  // "SelectedFields" names become the selection; "UnloadFields" names are kept only in the legacy
  // list, which GetSelectedColumnNames returns.
  if (!FFromLegacyColumns) SelectedColumnNames = FLegacyColumnNames;
}

bool TTableSourceOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return FSchemaOptions->SameAs(*o.FSchemaOptions) && FTableOptions->SameAs(*o.FTableOptions) &&
         TSourceOptions::SameAs(other);
}

std::vector<std::string> TTableSourceOptions::GetSelectedColumnNames() const {
  if (FFromLegacyColumns) return FLegacyColumnNames;
  return TSourceOptions::GetSelectedColumnNames();
}

void TTableSourceOptions::AfterLoad() {
  // The sample reader leaves a sample of a missing table empty and the conversion would fail only
  // later with a database error; a session naming such a table cannot be loaded.
  if (TDBDictionary* dictionary = ConnectedDictionary(SourceDBFactory())) {
    // Both tables and views of the schema count, because a view is a valid source.
    std::vector<std::string> names = dictionary->GetTables(GetSchema());
    for (const std::string& view : dictionary->GetViews(GetSchema())) names.push_back(view);
    // A name absent from both lists raises; with no connected dictionary the check is skipped and
    // the sample is still read.
    if (IndexOfText(names, GetTable()) < 0)
      throw EQuillmoorError("Source table " + (GetSchema().empty() ? "" : GetSchema() + ".") +
                            GetTable() + " does not exist.");
  }
  ReadSample();
}

std::string TTableSourceOptions::BuildSelectSql() const {
  // For example, columns A and B of table T in schema dbo give "select " + the helper's quoted
  // list of A and B + " from " + the qualified name of dbo.T.
  return "select " + DBHelper().GetQuotedNameList(GetSelectedColumnNames()) + " from " +
         QualifiedTableName();
}

std::string TTableSourceOptions::DescribeSource() const {
  std::string schema = GetSchema();
  return "DB: " + SourceDBDescription() + ", Table: " + (schema.empty() ? "" : schema + ".") +
         GetTable();
}

std::string TTableSourceOptions::SourceName() const { return TrimBlanks(GetTable()); }

std::string TTableSourceOptions::Describe() const {
  std::string text = TSourceOptions::Describe() + "\r\n" + "Source:" + DescribeSource() + "\r\n" +
                     DescribeFieldTypes() + "\r\n" + "Source Field DB Type:";
  // The database field types are listed only when a table structure exists.
  if (TableStruct)
    for (const auto& [name, type] : TableStruct->DBFieldTypes) text += "\r\n" + name + "=" + type;
  return text;
}

void TTableSourceOptions::CreateTableStruct() { TableStruct = std::make_unique<TDBTableStruct>(); }

void TTableSourceOptions::CreateReader() {
  TDBConvertObjectFactory* factory = SourceConvertFactory();
  // Raises logic_error when no source convert factory exists.
  if (factory == nullptr) throw std::logic_error("TTableSourceOptions: no source database");
  FReader = factory->CreateReader();
  Reader = FReader.get();
}

void TTableSourceOptions::PrepareTableReader(const std::string& sql) {
  // The reader is created once and reused for later samples and conversions.
  if (!FReader) CreateReader();
  FReader->SourceStoreType = "Table";
  FReader->SetSchemaName(GetSchema());
  FReader->SetTableName(GetTable());
  // The item name and title are reset to the current table each time the reader is prepared.
  ItemName = ItemTitle = GetTable();
  FReader->SetSql(sql);
}

void TTableSourceOptions::PrepareSampleReader() {
  // The sample always reads every column, whatever the selection is.
  PrepareTableReader("select * from " + QualifiedTableName());
}

void TTableSourceOptions::PrepareReader() { PrepareTableReader(BuildSelectSql()); }

void TTableSourceOptions::RefreshStruct() {
  // This cast relies on CreateTableStruct having made a TDBTableStruct.
  auto& table = static_cast<TDBTableStruct&>(*TableStruct);
  table.Clear();
  table.SetFactory(SourceDBFactory());
  table.SchemaName = GetSchema();
  table.TableName = GetTable();
  table.FillStruct();
  // Write fields are set only when column names are known; otherwise the structure keeps every
  // column FillStruct read.
  if (!AllColumnNames.empty()) table.SetWriteFields(GetSelectedColumnNames());
}
