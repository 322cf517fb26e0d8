// Row selection of a session.
#include "sessions/UConvertRowsSelectOptions.h"

#include <climits>

#include "platform/UIniFile.h"
#include "platform/UStrings.h"
#include "sessions/USessionValues.h"

void TConvertRowsSelectOptions::SaveToFile(const std::string& fileName,
                                           const std::string& section) {
  TIniFile ini(fileName);
  ini.WriteString(section, "LoadRowsType", LoadRowsType);
  ini.WriteInteger(section, "LoadRows", IsPart() ? LoadRows : 0);
  ini.WriteInteger(section, "SkipRows", SkipRows);
}

void TConvertRowsSelectOptions::LoadFromFile(const std::string& fileName,
                                             const std::string& section) {
  TIniFile ini(fileName);
  LoadRowsType = ini.ReadString(section, "LoadRowsType", "");
  // Counts of rows are whole numbers from 0: a part of the rows with any other count would be
  // guessed at (and a Replace would empty the table for it).
  if (IsPart()) {
    LoadRows = ReadCheckedInteger(ini, section, "LoadRows", 0, 0, INT_MAX);
    SkipRows = ReadCheckedInteger(ini, section, "SkipRows", 0, 0, INT_MAX);
  } else {
    LoadRows = ini.ReadInteger(section, "LoadRows", 0);
    SkipRows = ini.ReadInteger(section, "SkipRows", 0);
  }
}

bool TConvertRowsSelectOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return LoadRowsType == o.LoadRowsType && LoadRows == o.LoadRows && SkipRows == o.SkipRows;
}

bool TConvertRowsSelectOptions::IsPart() const { return SameText(LoadRowsType, "part"); }
