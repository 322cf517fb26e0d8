// Column options of the many-tables table map.
#include "sessions/UItemMapColumnOptions.h"

#include <stdexcept>

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBObjectFactory.h"
#include "logging/ULogger.h"
#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "platform/UStrings.h"
#include "schema/UCreateDestTableCommand.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableCreator.h"
#include "sessions/UDelimitedText.h"
#include "sessions/UDestOptions.h"
#include "sessions/UDestSetContainOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/USourceOptions.h"
#include "sessions/USourceSetOptions.h"
#include "sessions/UTableDestOptions.h"
#include "sessions/UTableSourceOptions.h"

namespace {

TDBObjectFactory& RequireFactory(TDBObjectFactory* factory, const char* side) {
  if (factory == nullptr) throw std::logic_error(std::string("No ") + side + " database");
  return *factory;
}

}  // namespace

void TItemMapColumnOptions::Bind(std::vector<TItemMapItem>* items, TSourceSetOptions* sourceSet,
                                 TDestSetOptions* destSet) {
  FItems = items;
  FSourceSet = sourceSet;
  FDestSet = destSet;
}

void TTableItemMapSourceColumnOptions::LoadFromFile(const std::string& fileName,
                                                    const std::string& section) {
  TMyIniFile ini(fileName);
  std::vector<std::string> names = ParseCommaText(ini.ReadString(section, "SelectedItems", ""));
  if (names.empty()) names = ParseCommaText(ini.ReadString(section, "SelectedTables", ""));
  if (names.empty()) names = ParseCommaText(ini.ReadString(section, "Tables", ""));
  FItems->clear();
  for (const std::string& name : names) FItems->push_back(TItemMapItem{true, name, ""});
}

bool TTableItemMapSourceColumnOptions::SameAs(const TDataConvertModel& other) const {
  SameClass(*this, other);
  return true;
}

TTableItemMapDestColumnOptions::TTableItemMapDestColumnOptions()
    : FCreateHelper(std::make_unique<TTableCreateHelper>()) {}

TTableItemMapDestColumnOptions::~TTableItemMapDestColumnOptions() = default;

void TTableItemMapDestColumnOptions::SaveToFile(const std::string& fileName,
                                                const std::string& section) {
  TIniFile ini(fileName);
  ini.WriteString(section, "TableMaps", TableMapsText(*FItems));
  ini.WriteString(section, "FieldsMaps", FieldsMapsText(FFieldsMaps));
}

void TTableItemMapDestColumnOptions::LoadFromFile(const std::string& fileName,
                                                  const std::string& section) {
  TMyIniFile ini(fileName);
  *FItems = ParseTableMaps(ini.ReadString(section, "TableMaps", ""));
  FFieldsMaps = ParseFieldsMaps(ini.ReadString(section, "FieldsMaps", ""));
}

bool TTableItemMapDestColumnOptions::SameAs(const TDataConvertModel& other) const {
  return FFieldsMaps == SameClass(*this, other).FFieldsMaps;
}

void TTableItemMapDestColumnOptions::SetFieldsMap(const std::string& sourceItem,
                                                  const std::string& text) {
  FFieldsMaps.SetValue(sourceItem, text);
}

TCreateDestTableCommand& TTableItemMapDestColumnOptions::Command() {
  if (!FCommand)
    FCommand = std::make_unique<TCreateDestTableCommand>(
        RequireFactory(TargetDBFactory(), "target"), &RequireFactory(SourceDBFactory(), "source"));
  return *FCommand;
}

std::string TTableItemMapDestColumnOptions::PrepareDestTable(const std::string& name) {
  FCreated = false;
  FCreatedFromSource = false;
  auto& container = dynamic_cast<TSchemaContainOptions&>(
      *dynamic_cast<TNItemDestSetOptions&>(*FDestSet).ContainOptions);
  container.RefreshTables();
  if (container.HasTable(name)) return name;
  FCreated = true;
  TSourceOptions& source = FSourceSet->Source();
  TDBObjectFactory& sourceFactory = RequireFactory(SourceDBFactory(), "source");
  TDBObjectFactory& targetFactory = RequireFactory(TargetDBFactory(), "target");
  if (auto* table = dynamic_cast<TTableSourceOptions*>(&source)) {
    FCreatedFromSource = true;
    return Command().CreateFromSource(
        sourceFactory.GetDBDictionary().GetProviderName(), table->GetSchema(), table->GetTable(),
        targetFactory.GetDBDictionary().GetProviderName(), container.GetDestSchema(), name);
  }
  source.UpdateStruct();
  FCreateHelper->MapFieldTypes(source.SourceFieldTypes(),
                               targetFactory.GetDBDictionary().GetProviderName());
  return Command().CreateFromColumns(
      container.GetDestSchema(), name,
      FCreateHelper->ProposedColumns(Command().TableCreator().GetDefaultFieldType()));
}

void TTableItemMapDestColumnOptions::ApplyFieldMap(const std::vector<TFieldMapRecord>& records) {
  TSourceOptions& source = FSourceSet->Source();
  TDestOptions& dest = FDestSet->Dest();
  source.ClearSelection();
  dest.ClearFields();
  for (size_t k = 0; k < records.size(); ++k) {
    const TFieldMapRecord& r = records[k];
    if (!r.Include) continue;
    source.SelectedColumns.push_back(static_cast<int>(k));
    source.SelectedColumnNames.push_back(r.SourceColumn);
    dest.AddField(TDestItemInfo{r.DestField, r.DateFormat, "", r.Flag});
  }
}

std::vector<TFieldMapRecord> TTableItemMapDestColumnOptions::FieldMapByNames() const {
  TSourceOptions& source = FSourceSet->Source();
  auto& dest = dynamic_cast<TTableDestOptions&>(FDestSet->Dest());
  std::vector<std::string> fields = dest.GetTableFieldNames();
  std::unique_ptr<TTableCreator> creator;
  if (TargetDBFactory() != nullptr)
    creator = TDBObjectFactory::NewTableCreator(TargetDBFactory()->GetDBType());
  std::vector<TFieldMapRecord> records;
  for (const std::string& column : source.AllColumnNames) {
    TFieldMapRecord r;
    r.SourceColumn = column;
    int found = IndexOfText(fields, column);
    if (found < 0 && creator) found = IndexOfText(fields, creator->CleanFieldName(column));
    if (found >= 0) {
      r.Include = true;
      r.DestField = fields[found];
      if (dest.IsDateField(r.DestField)) r.DateFormat = TDestOptions::AutoDetect;
    }
    records.push_back(r);
  }
  return records;
}

void TTableItemMapDestColumnOptions::ConfigFieldsFor(const std::string& sourceItem) {
  TSourceOptions& source = FSourceSet->Source();
  TDestOptions& dest = FDestSet->Dest();
  if (FCreated) {
    source.SelectAllColumns();
    dest.ClearFields();
    dest.SelectAllFields();
    std::vector<TFieldMapRecord> records;
    for (size_t k = 0; k < source.AllColumnNames.size(); ++k) {
      TFieldMapRecord r;
      r.SourceColumn = source.AllColumnNames[k];
      if (static_cast<int>(k) < dest.FieldCount()) {
        r.Include = true;
        r.DestField = dest.FieldName(static_cast<int>(k));
        r.DateFormat = dest.FieldDateFormat(static_cast<int>(k));
        r.Flag = dest.FieldFlag(static_cast<int>(k));
      }
      records.push_back(r);
    }
    FFieldsMaps.SetValue(sourceItem, FieldMapText(records));
    return;
  }
  std::string stored = FFieldsMaps.Value(sourceItem);
  // A table that exists but has no stored map (created by an earlier run of a "To Be Created"
  // session, which does not rewrite the session file) is mapped by column names.
  ApplyFieldMap(TrimBlanks(stored).empty() ? FieldMapByNames() : ParseFieldMap(stored));
}

void TTableItemMapDestColumnOptions::AfterConvertItem() {
  // Only a table created for this item has index statements kept for it.
  if (FCreated && FCreatedFromSource) Command().CreateIndexes();
}
