// Destination table options.
#include "sessions/UDestTableOptions.h"

#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "platform/UStrings.h"
#include "sessions/USessionValues.h"

namespace {

// Position is meaning here: the index of each name is the integer stored under "LoadType", and
// LoadFromFile indexes this array with the number it reads.
const char* const LoadTypeNames[] = {"Append", "Replace", "Update", "Upsert"};

}  // namespace

// Case-insensitive search over the four names, e.g. "upsert" gives 3, while "Struct Only" or any
// other text gives -1.
int TDestTableOptions::LoadTypeNumber(const std::string& loadType) {
  for (int i = 0; i < 4; ++i)
    if (SameText(loadType, LoadTypeNames[i])) return i;
  return -1;
}

bool TDestTableOptions::UsesUpdateKey() const {
  return SameText(LoadType, "Update") || SameText(LoadType, "Upsert");
}

void TDestTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.WriteString(section, "DestTable", DestTable);
  // An empty load type is written back into the member as "Replace" before saving, so saving
  // changes the object as well as the file.
  if (LoadType.empty()) LoadType = "Replace";
  // "Struct Only" has no number, so no LoadType key is written for it.
  if (LoadType != "Struct Only") {
    int number = LoadTypeNumber(LoadType);
    // A name with no number, e.g. "Merge", is stored as 1, which LoadFromFile reads back as
    // "Replace".
    ini.WriteInteger(section, "LoadType", number < 0 ? 1 : number);
  }
  if (UsesUpdateKey()) ini.WriteString(section, "UpdateKey", UpdateKey);
  ini.WriteString(section, "SaveToSqlFile", SaveToSqlFile);
  ini.WriteString(section, "SqlToSqlEncoding", SqlToSqlEncoding);
}

void TDestTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(fileName);
  DestTable = ini.ReadString(section, "DestTable", "");
  // "Table" is read only when "DestTable" is missing or empty.
  if (DestTable.empty()) DestTable = ini.ReadString(section, "Table", "");
  // 0 Append, 1 Replace, 2 Update, 3 Upsert; any other value is refused rather than appended.
  // A missing key means Append; a key written without a value names no load type at all.
  LoadType = LoadTypeNames[ReadCheckedInteger(ini, section, "LoadType", 0, 0, 3, false)];
  UpdateKey = ini.ReadString(section, "UpdateKey", "");
  SaveToSqlFile = ini.ReadString(section, "SaveToSqlFile", "");
  SqlToSqlEncoding = ini.ReadString(section, "SqlToSqlEncoding", "");
}

bool TDestTableOptions::SameAs(const TDataConvertModel& other) const {
  // SameClass gives other viewed as this class; DestSchema is left out of the comparison.
  const auto& o = SameClass(*this, other);
  return DestTable == o.DestTable && LoadType == o.LoadType && UpdateKey == o.UpdateKey &&
         SaveToSqlFile == o.SaveToSqlFile && SqlToSqlEncoding == o.SqlToSqlEncoding;
}
