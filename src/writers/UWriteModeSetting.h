// The write mode the PostgreSQL writer uses for Append and Replace loads: key "WriteMode" of
// section "DBImport" in config.ini of the user's Quillmoor folder. "values_array" (multi-row
// inserts, the default) or "loader" (COPY); any other value means the default.
#pragma once

#include <string>

class TWriteModeSetting {
 public:
  // "values_array" or "loader"; the settings file is read once, on first use.
  static const std::string& AppendWriteMode();
  // Reads the settings file again.
  static void Load();
  // Overrides the setting for this process (benchmarks, tests); an empty text restores the file's.
  static void Override(const std::string& mode);
};
