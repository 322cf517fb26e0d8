// The per-user store that stands in for the registry's current-user root: key paths such as
// "Software\Brennick\Quillmoor" with named text values. It lives in one INI file,
// $XDG_CONFIG_HOME/Brennick/registry.ini (default ~/.config), one section per key path. Values are
// stored quoted, and line breaks as markers, so that any text reads back exactly.
#pragma once

#include <string>
#include <vector>

#include "platform/UIniFile.h"

class TRegistry {
 public:
  TRegistry();                                       // the current user's store
  explicit TRegistry(const std::string& storeFile);  // a store in another file (tests)

  static std::string DefaultStoreFile();

  bool KeyExists(const std::string& key) const;
  void CreateKey(const std::string& key);
  // Deletes the key with its values and every sub-key.
  void DeleteKey(const std::string& key);
  // Names of the direct sub-keys, in the order they were created.
  std::vector<std::string> GetKeyNames(const std::string& key) const;
  std::vector<std::string> GetValueNames(const std::string& key) const;

  bool ValueExists(const std::string& key, const std::string& name) const;
  // The empty text when the value does not exist.
  std::string ReadString(const std::string& key, const std::string& name) const;
  // Creates the key when it is missing.
  void WriteString(const std::string& key, const std::string& name, const std::string& value);
  void DeleteValue(const std::string& key, const std::string& name);

 private:
  TIniFile FStore;
};

// Read a value under the current user's root, creating the key; a missing value is created empty.
std::string ReadRegString(const std::string& key, const std::string& name);
void WriteRegString(const std::string& key, const std::string& name, const std::string& value);
