// Destination schema containers.
#include "sessions/UDestSetContainOptions.h"

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "sessions/UDBSideAccess.h"
#include "sessions/UDestSchemaOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/USessionValues.h"
#include "sessions/UTableDestOptions.h"

void TDestBatchDBOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  // LoadType is always written as its name, never in the "0"/"1" form.
  ini.WriteString(section, "LoadType", LoadType);
  ini.WriteString(section, "TableStyle", TableStyle);
}

void TDestBatchDBOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  // The current LoadType is passed as the default, and the accepted texts include "0" and "1" of
  // earlier files.
  std::string value =
      ReadCheckedChoice(TMyIniFile(fileName), section, "LoadType", LoadType,
                        {"0", "1", "Append", "Replace", "Update", "Upsert", "Struct Only"});
  // The numeric forms become names, so "0" is stored as "Replace" and "1" as "Append"; other
  // accepted texts are stored as read.
  if (value == "0")
    LoadType = "Replace";
  else if (value == "1")
    LoadType = "Append";
  else
    LoadType = value;
  // Empty: the style of config.ini; a style the program does not know is not guessed at.
  TableStyle =
      ReadCheckedChoice(TMyIniFile(fileName), section, "TableStyle", "", {"classic", "native"});
}

bool TDestBatchDBOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return LoadType == o.LoadType && TableStyle == o.TableStyle;
}

TSchemaContainOptions::TSchemaContainOptions()
    : FSchemaOptions(std::make_unique<TDestSchemaOptions>()),
      FBatchDBOptions(std::make_unique<TDestBatchDBOptions>()) {
  // Both inner objects exist before the body runs, so the table list is read for the schema that
  // TDestSchemaOptions starts with.
  RefreshTables();
}

TSchemaContainOptions::~TSchemaContainOptions() = default;

std::string TSchemaContainOptions::GetDestSchema() const { return FSchemaOptions->DestSchema; }
void TSchemaContainOptions::SetDestSchema(const std::string& schema) {
  FSchemaOptions->DestSchema = schema;
}
std::string TSchemaContainOptions::GetTableStyle() const { return FBatchDBOptions->TableStyle; }
void TSchemaContainOptions::SetTableStyle(const std::string& style) {
  FBatchDBOptions->TableStyle = style;
}
std::string TSchemaContainOptions::GetLoadType() const { return FBatchDBOptions->LoadType; }
void TSchemaContainOptions::SetLoadType(const std::string& loadType) {
  FBatchDBOptions->LoadType = loadType;
}

void TSchemaContainOptions::RefreshTables() {
  // The list is cleared first, so without a connection it is empty instead of keeping the tables
  // of an earlier schema.
  Tables.clear();
  if (TDBDictionary* dictionary = ConnectedDictionary(TargetDBFactory()))
    Tables = dictionary->GetTables(GetDestSchema());
}

bool TSchemaContainOptions::HasTable(const std::string& name) const {
  return IndexOfText(Tables, name) >= 0;
}

void TSchemaContainOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  // Both inner objects write into the same section.
  FSchemaOptions->SaveToFile(fileName, section);
  FBatchDBOptions->SaveToFile(fileName, section);
}

void TSchemaContainOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  FSchemaOptions->LoadFromFile(fileName, section);
  // Loading does not refresh Tables; AfterLoad does that afterwards.
  FBatchDBOptions->LoadFromFile(fileName, section);
}

bool TSchemaContainOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  // Each inner SameAs checks the class of its own counterpart as well.
  return FSchemaOptions->SameAs(*o.FSchemaOptions) && FBatchDBOptions->SameAs(*o.FBatchDBOptions);
}

std::string TSchemaContainOptions::Describe() const {
  // Each line is joined with "\r\n" after the base class line.
  return TDataConvertModel::Describe() + "\r\n" + "DestSchema: " + GetDestSchema() + "\r\n" +
         "LoadType: " + GetLoadType() + "\r\n" + "TableStyle: " + GetTableStyle();
}

std::string TSchemaContainOptions::DescribeDestSet() const {
  // The schema is used when set; otherwise the connected target database's name, and an empty text
  // when there is no connection.
  if (!GetDestSchema().empty()) return GetDestSchema();
  TDBDictionary* dictionary = ConnectedDictionary(TargetDBFactory());
  return dictionary != nullptr ? dictionary->GetDatabaseName() : std::string();
}

void TSchemaContainOptions::ApplyItem(TDestOptions& dest, const TReferableItems& item) {
  // Only table destinations can take an item; any other kind raises EInvalidCast naming its class.
  auto* table = dynamic_cast<TTableDestOptions*>(&dest);
  if (table == nullptr)
    throw EInvalidCast("TSchemaContainOptions.ApplyItem needs table destination options, not " +
                       dest.ClassName());
  table->SetSchema(GetDestSchema());
  // Example: the item name dir\sub/x becomes the table dir_sub_x.
  table->SetTable(ReplaceAll(ReplaceAll(item.Name, "\\", "_"), "/", "_"));
  table->SetLoadType(GetLoadType());
  // The fields are cleared so that the previous item's field map does not carry over to this
  // table.
  table->ClearFields();
}
