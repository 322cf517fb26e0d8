// Destination schema options.
#include "sessions/UDestSchemaOptions.h"

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "sessions/UDBSideAccess.h"

TDestSchemaOptions::TDestSchemaOptions() {
  // Without a logged-on target database, DestSchema stays empty.
  if (TDBDictionary* dictionary = ConnectedDictionary(TargetDBFactory()))
    DestSchema = dictionary->GetDefaultSchema();
}

void TDestSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  // Only the "DestSchema" key is written; "Schema" is only read, as a fallback.
  TIniFile(fileName).WriteString(section, "DestSchema", DestSchema);
}

void TDestSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(fileName);
  DestSchema = ini.ReadString(section, "DestSchema", "");
  // A missing or empty "DestSchema" falls back to the "Schema" key.
  if (DestSchema.empty()) DestSchema = ini.ReadString(section, "Schema", "");
}

bool TDestSchemaOptions::SameAs(const TDataConvertModel& other) const {
  return DestSchema == SameClass(*this, other).DestSchema;
}
