// The file settings of a session kind: its recent-files list, dialog filter, extension and the
// INI section that holds the session.
#pragma once

#include <string>
#include <vector>

struct TSessionFileSetting {
  std::string ConvertType;
  std::string RegistryListName;
  std::string FileFilter;
  std::string DefaultExt;
  std::string SectionName;
};

// The four session kinds of this program.
const std::vector<TSessionFileSetting>& BuiltInSessionFileSettings();
