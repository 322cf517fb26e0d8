// Reading the "DBImport" section of config.ini.
#include "schema/UDBImportSettings.h"

#include <filesystem>
#include <optional>

#include "platform/UIniFile.h"
#include "platform/UUserFolders.h"

namespace {
// Holds the default field type once it has been read. It is empty until Load runs and stays set
// afterwards, so the settings file is read at most once unless Load is called again.
std::optional<std::string>& LoadedDefaultFieldType() {
  static std::optional<std::string> value;
  return value;
}
}  // namespace

void TDBImportSettings::Load() {
  std::string fileName = GetAppDataFolder("Quillmoor") + "config.ini";
  std::string value;
  if (std::filesystem::exists(fileName))
    value = TIniFile(fileName).ReadString("DBImport", "DefaultFieldType", "");
  // Assigned even when the file or key is missing, so an empty string still counts as loaded and
  // DefaultFieldType does not read the file again.
  LoadedDefaultFieldType() = value;
}

const std::string& TDBImportSettings::DefaultFieldType() {
  if (!LoadedDefaultFieldType()) Load();
  return *LoadedDefaultFieldType();
}
