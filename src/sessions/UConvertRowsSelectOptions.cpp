// Row selection of a session.
#include "sessions/UConvertRowsSelectOptions.h"

#include "platform/UIniFile.h"
#include "platform/UStrings.h"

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
  LoadRows = ini.ReadInteger(section, "LoadRows", 0);
  SkipRows = ini.ReadInteger(section, "SkipRows", 0);
}

bool TConvertRowsSelectOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return LoadRowsType == o.LoadRowsType && LoadRows == o.LoadRows && SkipRows == o.SkipRows;
}

bool TConvertRowsSelectOptions::IsPart() const { return SameText(LoadRowsType, "part"); }
