// Source query options.
#include "sessions/USourceQueryOptions.h"

#include "platform/UIniFile.h"
#include "platform/UStrings.h"
#include "sessions/UMyIniFile.h"

void TSourceQueryOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile(fileName).WriteString(section, "Sql", EncodeLineBreaks(Sql));
}

void TSourceQueryOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  Sql = DecodeLineBreaks(TMyIniFile(fileName).ReadString(section, "Sql", ""));
}

bool TSourceQueryOptions::SameAs(const TDataConvertModel& other) const {
  return TrimBlanks(Sql) == TrimBlanks(SameClass(*this, other).Sql);
}
