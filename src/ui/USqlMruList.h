// The SQL files most recently loaded or saved in a query window, kept in the per-user store under
// Software\Brennick\Quillmoor\SqlFileList.
#pragma once

#include <string>
#include <vector>

#include "platform/URecentFileList.h"

class TSqlMruList {
 public:
  static constexpr const char* RegistryKey = "Software\\Brennick\\Quillmoor\\SqlFileList";

  TSqlMruList() : FList(RegistryKey) {}
  void Add(const std::string& fileName) { FList.Add(fileName); }
  std::vector<std::string> Items() const { return FList.Items(); }

 private:
  TRecentFileList FList;
};
