// Table destination options.
#include "sessions/UTableDestOptions.h"

#include <stdexcept>

#include "database/UDBFactoryStore.h"
#include "database/UDBLogon.h"
#include "database/UDBObjectFactory.h"
#include "parsing/UFieldTypes.h"
#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "platform/UStrings.h"
#include "readers/UDateFormatMatcher.h"
#include "readers/UTableStruct.h"
#include "sessions/UDestFieldsText.h"
#include "sessions/UDestSchemaOptions.h"
#include "sessions/UDestTableOptions.h"
#include "writers/UConvertFactoryStore.h"
#include "writers/UDBConvertObjectFactory.h"
#include "writers/UDBWriter.h"
#include "writers/USqlWriter.h"

namespace {

// Returns the target connection's name, or an empty string when no target factory exists.
std::string TargetDBDescription() {
  TDBObjectFactory* factory = TargetDBFactory();
  return factory != nullptr ? factory->GetDBLogon().GetConnectionName() : std::string();
}

}  // namespace

// The date matcher keeps a raw pointer to FTableStruct. FTableStruct is declared earlier, so it is
// built before the matcher and destroyed after it.
TTableDestOptions::TTableDestOptions()
    : FSchemaOptions(std::make_unique<TDestSchemaOptions>()),
      FTableOptions(std::make_unique<TDestTableOptions>()),
      FTableStruct(std::make_unique<TDBTableStruct>()),
      FDateFormatMatcher(std::make_unique<TTableDateFormatMatcher>(FTableStruct.get())) {
  // The table options hold a copy of the schema; SetSchema and LoadFromFile keep this copy equal
  // to the schema options' value.
  FTableOptions->DestSchema = FSchemaOptions->DestSchema;
}

TTableDestOptions::~TTableDestOptions() = default;

std::string TTableDestOptions::GetSchema() const { return FSchemaOptions->DestSchema; }

void TTableDestOptions::SetSchema(const std::string& schema) {
  FSchemaOptions->DestSchema = schema;
  FTableOptions->DestSchema = schema;
}

std::string TTableDestOptions::GetTable() const { return FTableOptions->DestTable; }
void TTableDestOptions::SetTable(const std::string& table) { FTableOptions->DestTable = table; }
std::string TTableDestOptions::GetLoadType() const { return FTableOptions->LoadType; }
void TTableDestOptions::SetLoadType(const std::string& loadType) {
  FTableOptions->LoadType = loadType;
}
std::string TTableDestOptions::GetUpdateKey() const { return FTableOptions->UpdateKey; }
void TTableDestOptions::SetUpdateKey(const std::string& key) { FTableOptions->UpdateKey = key; }
std::string TTableDestOptions::GetSaveToSqlFile() const { return FTableOptions->SaveToSqlFile; }
std::string TTableDestOptions::GetSqlToSqlEncoding() const {
  return FTableOptions->SqlToSqlEncoding;
}

void TTableDestOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  FSchemaOptions->SaveToFile(fileName, section);
  FTableOptions->SaveToFile(fileName, section);
  // Each destination field is written with its database type from the table structure. That
  // structure is filled only by RefreshTarget, so the types come from the last refresh.
  TNameValueList types = GetTableFieldDBTypes();
  TIniFile(fileName).WriteString(
      section, "DestFields",
      DestFieldsText(*this, [&](const std::string& name) { return types.Value(name); }));
}

void TTableDestOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  FSchemaOptions->LoadFromFile(fileName, section);
  FTableOptions->LoadFromFile(fileName, section);
  // The table options' schema copy is re-synced after both parts have loaded.
  FTableOptions->DestSchema = FSchemaOptions->DestSchema;
  TMyIniFile ini(fileName);
  std::string fields = ini.ReadString(section, "DestFields", "");
  if (fields.empty()) fields = ini.ReadString(section, "Fields", "");
  // A blank or missing field text leaves the current field lists untouched; only a non-blank text
  // replaces them.
  if (TrimBlanks(fields).empty()) return;
  // Parsing happens before ClearFields, so a text that fails to parse raises while the old lists
  // are still intact.
  std::vector<TDestItemInfo> infos = ParseDestFields(fields);
  ClearFields();
  for (const TDestItemInfo& info : infos) AddFieldAsIs(info);
}

bool TTableDestOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  // The own parts are compared first, then the base destination fields.
  return FSchemaOptions->SameAs(*o.FSchemaOptions) && FTableOptions->SameAs(*o.FTableOptions) &&
         TDestOptions::SameAs(other);
}

// Only the exact load type "Struct Only" counts as writing no data.
bool TTableDestOptions::WritesData() const { return FTableOptions->LoadType != "Struct Only"; }

std::string TTableDestOptions::DescribeTarget() const {
  std::string schema = GetSchema();
  // For example, schema "dbo" and table "T" give "DB: <connection>, Table: dbo.T"; an empty schema
  // gives "Table: T".
  return "DB: " + TargetDBDescription() + ", Table: " + (schema.empty() ? "" : schema + ".") +
         GetTable();
}

std::string TTableDestOptions::TargetName() const { return TrimBlanks(GetTable()); }

std::string TTableDestOptions::Describe() const {
  std::string text = TDestOptions::Describe() + "\r\n" + "Target:" + DescribeTarget() + "\r\n" +
                     "LoadType: " + GetLoadType() + "\r\n" + "UpdateKey: " + GetUpdateKey() +
                     "\r\n" + "Dest Field Type:";
  for (const std::string& line : FTableStruct->GetFieldTypeNames()) text += "\r\n" + line;
  text += "\r\nDest All Field DB Type:";
  for (const auto& [name, type] : FTableStruct->DBFieldTypes) text += "\r\n" + name + "=" + type;
  return text;
}

std::vector<std::string> TTableDestOptions::GetTableFieldNames() const {
  return FTableStruct->FieldNames;
}

TNameValueList TTableDestOptions::GetTableFieldDBTypes() const {
  return FTableStruct->DBFieldTypes;
}

bool TTableDestOptions::IsDateField(const std::string& name) const {
  return FDateFormatMatcher->IsDateField(name);
}

void TTableDestOptions::RefreshTarget() {
  // The structure is cleared first. A blank table name or a missing target factory leaves it
  // empty.
  FTableStruct->Clear();
  if (TrimBlanks(GetTable()).empty() || TargetDBFactory() == nullptr) return;
  FTableStruct->SetFactory(TargetDBFactory());
  FTableStruct->SchemaName = GetSchema();
  FTableStruct->TableName = GetTable();
  FTableStruct->LoadType = GetLoadType();
  FTableStruct->UpdateKey = GetUpdateKey();
  FTableStruct->FillStruct();
  // With no destination fields, the structure keeps only what FillStruct read; write fields, date
  // formats and NULLIF texts stay unset.
  if (DestFieldNames.empty()) return;
  FTableStruct->SetWriteFields(DestFieldNames);
  FTableStruct->DateFormats = DateFormats;
  FTableStruct->NullTexts = NullIfs;
}

void TTableDestOptions::CreateWriters() {
  // The database writer is made only when a target convert factory exists; the SQL writer is
  // always made.
  if (TDBConvertObjectFactory* factory = TargetConvertFactory())
    FDBWriter = factory->CreateWriter();
  FSqlWriter = std::make_unique<TSqlWriter>();
}

void TTableDestOptions::PrepareWriter() {
  // A missing SQL writer means CreateWriters has not run yet, because CreateWriters always makes
  // one.
  if (!FSqlWriter) CreateWriters();
  // A non-empty SQL file name sends rows to the script file, even when a target database is
  // connected.
  if (!GetSaveToSqlFile().empty()) {
    FSqlWriter->SetFileName(GetSaveToSqlFile());
    FSqlWriter->SetEncoding(GetSqlToSqlEncoding());
    FSqlWriter->SetTableStruct(FTableStruct.get());
    Writer = FSqlWriter.get();
    return;
  }
  // Without a database writer, this raises instead of leaving Writer unset.
  if (!FDBWriter) throw std::logic_error("TTableDestOptions: no target database");
  FDBWriter->SetTableStruct(FTableStruct.get());
  Writer = FDBWriter.get();
}

void TTableDestOptions::SelectAllFields() {
  // Every field of the destination table is added with AutoDetect, an empty third value and false.
  for (const std::string& name : GetTableFieldNames())
    AddField(TDestItemInfo{name, AutoDetect, "", false});
}
