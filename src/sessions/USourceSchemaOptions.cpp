// Source schema options.
#include "sessions/USourceSchemaOptions.h"

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "platform/UStrings.h"
#include "sessions/UDBSideAccess.h"

// The schema is set only when a connected source dictionary is found; otherwise it stays empty,
// and the RefreshTables call below then leaves the list empty as well.
TSourceSchemaOptions::TSourceSchemaOptions() {
  if (TDBDictionary* dictionary = ConnectedDictionary(SourceDBFactory()))
    SourceSchema = dictionary->GetDefaultSchema();
  RefreshTables();
}

void TSourceSchemaOptions::RefreshTables() {
  // The list is cleared first, so with no connected source dictionary it ends empty instead of
  // keeping names from an earlier schema.
  Tables.clear();
  TDBDictionary* dictionary = ConnectedDictionary(SourceDBFactory());
  if (dictionary == nullptr) return;
  Tables = dictionary->GetTables(SourceSchema);
  // Views are appended after all tables, so every table name comes before every view name in the
  // list.
  if (ShowViews)
    for (const std::string& view : dictionary->GetViews(SourceSchema)) Tables.push_back(view);
}

void TSourceSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.WriteString(section, "SourceSchema", SourceSchema);
  ini.WriteBool(section, "ShowViews", ShowViews);
}

void TSourceSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(fileName);
  SourceSchema = ini.ReadString(section, "SourceSchema", "");
  // An empty "SourceSchema" value falls back to the "Schema" key, so a schema saved as empty is
  // also replaced by any "Schema" value in the same section.
  if (SourceSchema.empty()) SourceSchema = ini.ReadString(section, "Schema", "");
  ShowViews = ini.ReadBool(section, "ShowViews", false);
}

bool TSourceSchemaOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return SourceSchema == o.SourceSchema && ShowViews == o.ShowViews;
}
