// Reading the number of items that may run at once.
#include "engine/UWorkersSetting.h"

#include <filesystem>

#include "platform/UIniFile.h"
#include "platform/UStrings.h"
#include "platform/UUserFolders.h"

int TWorkersSetting::Parse(const std::string& text, std::string& error) {
  std::string value = TrimBlanks(text);
  // At most three digits are allowed, so stoi cannot overflow, and signs, inner blanks or decimals
  // fail here.
  bool digits = !value.empty() && value.size() <= 3;
  for (char c : value) digits = digits && c >= '0' && c <= '9';
  int number = digits ? std::stoi(value) : 0;
  // Example: " 8 " gives 8; "065" gives 65, which is above MaxWorkers, so it fails like "0" does.
  if (number >= 1 && number <= MaxWorkers) return number;
  error =
      "must be a whole number from 1 to " + std::to_string(MaxWorkers) + ", not \"" + text + "\"";
  return 0;
}

int TWorkersSetting::Configured(std::string& warning) {
  warning.clear();
  std::string fileName = GetAppDataFolder("Quillmoor") + "config.ini";
  // A missing file or a blank key gives 1 with no warning; only a value that is present but
  // invalid gives a warning.
  if (!std::filesystem::exists(fileName)) return 1;
  std::string text = TIniFile(fileName).ReadString("DBImport", "Workers", "");
  if (TrimBlanks(text).empty()) return 1;
  std::string error;
  int workers = Parse(text, error);
  if (workers > 0) return workers;
  warning = "[DBImport] Workers of " + fileName + " " + error + "; items run one after another";
  return 1;
}
