// Reading the write mode of the settings file.
#include "writers/UWriteModeSetting.h"

#include <filesystem>
#include <optional>

#include "platform/UIniFile.h"
#include "platform/UStrings.h"
#include "platform/UUserFolders.h"

namespace {

// A function-local static that stays empty until Load runs, so AppendWriteMode reads the settings
// file only on its first use.
std::optional<std::string>& LoadedMode() {
  static std::optional<std::string> mode;
  return mode;
}

// An empty text means no override is in force, and the setting read from the file applies.
std::string& OverriddenMode() {
  static std::string mode;
  return mode;
}

// Any text other than "loader", after trimming and lowercasing, gives the default: " Loader "
// becomes "loader", while "copy" or "" becomes "values_array".
std::string Normalized(const std::string& text) {
  return LowerCase(TrimBlanks(text)) == "loader" ? "loader" : "values_array";
}

}  // namespace

void TWriteModeSetting::Load() {
  std::string fileName = GetAppDataFolder("Quillmoor") + "config.ini";
  std::string value;
  // A missing file leaves the value empty, which Normalized turns into "values_array".
  if (std::filesystem::exists(fileName))
    value = TIniFile(fileName).ReadString("DBImport", "WriteMode", "values_array");
  LoadedMode() = Normalized(value);
}

void TWriteModeSetting::Override(const std::string& mode) {
  OverriddenMode() = mode.empty() ? std::string() : Normalized(mode);
}

const std::string& TWriteModeSetting::AppendWriteMode() {
  if (!OverriddenMode().empty()) return OverriddenMode();
  if (!LoadedMode()) Load();
  return *LoadedMode();
}
