// The import settings of the settings file: "DefaultFieldType" of section "DBImport" in
// config.ini of the per-user "Quillmoor" folder, the type given to text columns of new tables.
#pragma once

#include <string>

class TDBImportSettings {
 public:
  // Reads the settings file again (start-up reads it once; a missing file or key leaves the
  // default field type empty).
  static void Load();
  // The program-wide default field type; read on first use when Load has not run yet.
  static const std::string& DefaultFieldType();
};
