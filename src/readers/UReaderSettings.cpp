// Loading the reader settings.
#include "readers/UReaderSettings.h"

#include <atomic>
#include <filesystem>
#include <optional>

#include "platform/UIniFile.h"
#include "platform/UUserFolders.h"

namespace {

// Function-local static, so the cached value exists on first call whatever the static
// initialisation order; it stays empty until LoadReadBuffer stores a value.
std::optional<int>& LoadedReadBuffer() {
  static std::optional<int> value;
  return value;
}

std::atomic<bool>& StandardDateTimeText() {
  // Starts true, so readers give standard date/time texts unless it is switched off.
  static std::atomic<bool> value{true};
  return value;
}

}  // namespace

void TReaderSettings::LoadReadBuffer() {
  std::string fileName = GetAppDataFolder("Quillmoor") + "config.ini";
  int value = 50;
  if (std::filesystem::exists(fileName)) {
    TIniFile ini(fileName);
    value = ini.ReadInteger("DBRead", "ReadBuffer", 50);
    // A 50 may only be the default for a missing key, so the Unload section is tried next; an
    // explicit 50 in DBRead also falls through to it.
    if (value == 50) value = ini.ReadInteger("Unload", "ReadBuffer", 50);
  }
  LoadedReadBuffer() = value;
}

int TReaderSettings::ReadBuffer() {
  // The first call reads the file and later calls reuse the cached number.
  if (!LoadedReadBuffer()) LoadReadBuffer();
  return *LoadedReadBuffer();
}

bool TReaderSettings::UseStandardDateTimeText() { return StandardDateTimeText(); }

void TReaderSettings::SetUseStandardDateTimeText(bool value) { StandardDateTimeText() = value; }
