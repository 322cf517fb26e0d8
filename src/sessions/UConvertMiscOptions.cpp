// Error limit and log file of a session.
#include "sessions/UConvertMiscOptions.h"

#include <climits>

#include "platform/UMyIniFile.h"
#include "sessions/USessionValues.h"

void TConvertMiscOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
  ini.WriteString(section, "LogFile", LogFile);
}

void TConvertMiscOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(fileName);
  // Any whole number is a limit (0 or less: none); a text that is none is refused, not guessed.
  ErrorsToAllow =
      ReadCheckedInteger(ini, section, "ErrorsToAllow", DefaultErrorsToAllow, INT_MIN, INT_MAX);
  LogFile = ini.ReadString(section, "LogFile", "");
}

bool TConvertMiscOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return ErrorsToAllow == o.ErrorsToAllow && LogFile == o.LogFile;
}
