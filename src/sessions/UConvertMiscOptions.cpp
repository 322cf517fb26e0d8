// Error limit and log file of a session.
#include "sessions/UConvertMiscOptions.h"

#include <climits>
#include <filesystem>

#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "platform/UUserFolders.h"
#include "sessions/USessionValues.h"

bool TConvertMiscOptions::VerifyByDefault() {
  std::string fileName = UserAppDataFolder() + "/Quillmoor/config.ini";
  std::error_code error;
  if (!std::filesystem::exists(fileName, error)) return false;
  return TIniFile(fileName).ReadBool("DBImport", "Verify", false);
}

void TConvertMiscOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
  ini.WriteString(section, "LogFile", LogFile);
  // A session without the key takes config.ini's choice: the key is written only when that
  // would not give the session's own (sessions that never verify stay as they were).
  if (Verify || VerifyByDefault())
    ini.WriteBool(section, "Verify", Verify);
  else if (ini.ValueExists(section, "Verify"))
    ini.DeleteKey(section, "Verify");
}

void TConvertMiscOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(fileName);
  // Any whole number is a limit (0 or less: none); a text that is none is refused, not guessed.
  ErrorsToAllow =
      ReadCheckedInteger(ini, section, "ErrorsToAllow", DefaultErrorsToAllow, INT_MIN, INT_MAX);
  LogFile = ini.ReadString(section, "LogFile", "");
  Verify = ini.ReadBool(section, "Verify", VerifyByDefault());
}

bool TConvertMiscOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return ErrorsToAllow == o.ErrorsToAllow && LogFile == o.LogFile && Verify == o.Verify;
}
