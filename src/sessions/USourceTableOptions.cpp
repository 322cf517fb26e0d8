// Source table options.
#include "sessions/USourceTableOptions.h"

#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"

// Only the table name is written; the schema and views copies are saved by the schema options.
void TSourceTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile(fileName).WriteString(section, "SourceTable", SourceTable);
}

void TSourceTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(fileName);
  SourceTable = ini.ReadString(section, "SourceTable", "");
  // An empty "SourceTable" falls back to the "Table" key.
  if (SourceTable.empty()) SourceTable = ini.ReadString(section, "Table", "");
}

bool TSourceTableOptions::SameAs(const TDataConvertModel& other) const {
  return SourceTable == SameClass(*this, other).SourceTable;
}
