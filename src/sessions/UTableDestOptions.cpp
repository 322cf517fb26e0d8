// Table destination options.
#include "sessions/UTableDestOptions.h"

#include "database/UDBFactoryStore.h"
#include "database/UDBLogon.h"
#include "database/UDBObjectFactory.h"
#include "platform/UIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "sessions/UDestFieldsText.h"
#include "sessions/UDestSchemaOptions.h"
#include "sessions/UDestTableOptions.h"
#include "sessions/UMyIniFile.h"

namespace {

std::string TargetDBDescription() {
  TDBObjectFactory* factory = TargetDBFactory();
  return factory != nullptr ? factory->GetDBLogon().GetConnectionName() : std::string();
}

}  // namespace

TTableDestOptions::TTableDestOptions()
    : FSchemaOptions(std::make_unique<TDestSchemaOptions>()),
      FTableOptions(std::make_unique<TDestTableOptions>()) {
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
  TNameValueList types = GetTableFieldDBTypes();
  TIniFile(fileName).WriteString(
      section, "DestFields",
      DestFieldsText(*this, [&](const std::string& name) { return types.Value(name); }));
}

void TTableDestOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  FSchemaOptions->LoadFromFile(fileName, section);
  FTableOptions->LoadFromFile(fileName, section);
  FTableOptions->DestSchema = FSchemaOptions->DestSchema;
  TMyIniFile ini(fileName);
  std::string fields = ini.ReadString(section, "DestFields", "");
  if (fields.empty()) fields = ini.ReadString(section, "Fields", "");
  if (TrimBlanks(fields).empty()) return;
  std::vector<TDestItemInfo> infos = ParseDestFields(fields);
  ClearFields();
  for (const TDestItemInfo& info : infos) AddFieldAsIs(info);
}

bool TTableDestOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return FSchemaOptions->SameAs(*o.FSchemaOptions) && FTableOptions->SameAs(*o.FTableOptions) &&
         TDestOptions::SameAs(other);
}

bool TTableDestOptions::WritesData() const { return FTableOptions->LoadType != "Struct Only"; }

std::string TTableDestOptions::DescribeTarget() const {
  std::string schema = GetSchema();
  return "DB: " + TargetDBDescription() + ", Table: " + (schema.empty() ? "" : schema + ".") +
         GetTable();
}

std::string TTableDestOptions::TargetName() const { return TrimBlanks(GetTable()); }

std::string TTableDestOptions::Describe() const {
  return TDestOptions::Describe() + "\r\n" + "Target:" + DescribeTarget() + "\r\n" +
         "LoadType: " + GetLoadType() + "\r\n" + "UpdateKey: " + GetUpdateKey();
}

std::vector<std::string> TTableDestOptions::GetTableFieldNames() const { return {}; }

TNameValueList TTableDestOptions::GetTableFieldDBTypes() const { return {}; }

bool TTableDestOptions::IsDateField(const std::string&) const { return false; }

void TTableDestOptions::RefreshTarget() {}

void TTableDestOptions::CreateWriters() {}

void TTableDestOptions::PrepareWriter() {
  throw EQuillmoorError("TTableDestOptions.PrepareWriter: no database writer");
}

void TTableDestOptions::SelectAllFields() {
  for (const std::string& name : GetTableFieldNames())
    AddField(TDestItemInfo{name, AutoDetect, "", false});
}
