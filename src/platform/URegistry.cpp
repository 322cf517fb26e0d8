// The per-user store over one INI file (see URegistry.h).
#include "platform/URegistry.h"

#include <filesystem>

#include "platform/UStrings.h"
#include "platform/UUserFolders.h"

namespace {

// Only "\" separates key names, as in the registry: "/" is an ordinary character of a name (the
// recent-logon list writes "\" of instance names as "//").
std::string NormalizeKey(const std::string& key) {
  // Leading and trailing backslashes are dropped, so "\Software\Q\" and "Software\Q" name the same
  // section.
  std::string k = key;
  while (!k.empty() && k.back() == '\\') k.pop_back();
  while (!k.empty() && k.front() == '\\') k.erase(0, 1);
  return k;
}

std::string EnsureStoreFolder(const std::string& file) {
  std::filesystem::path folder = std::filesystem::path(file).parent_path();
  // The store file's folder is passed to ForceFolder before FStore, the only member, is built from
  // the returned path.
  if (!folder.empty()) ForceFolder(folder.string());
  return file;
}

}  // namespace

// The store file sits in a fixed subfolder of UserAppDataFolder.
std::string TRegistry::DefaultStoreFile() { return UserAppDataFolder() + "/Brennick/registry.ini"; }

TRegistry::TRegistry() : TRegistry(DefaultStoreFile()) {}

TRegistry::TRegistry(const std::string& storeFile) : FStore(EnsureStoreFolder(storeFile)) {}

bool TRegistry::KeyExists(const std::string& key) const {
  return FStore.SectionExists(NormalizeKey(key));
}

void TRegistry::CreateKey(const std::string& key) {
  // Every ancestor exists as well, so that enumerating sub-keys finds the new key.
  std::string path;
  // For "A\B\C" this creates the sections "A", "A\B" and "A\B\C", in that order.
  for (const auto& part : SplitText(NormalizeKey(key), "\\")) {
    path += (path.empty() ? "" : "\\") + part;
    FStore.CreateSection(path);
  }
}

void TRegistry::DeleteKey(const std::string& key) {
  std::string k = NormalizeKey(key);
  // Matches ignore case; "A\B" removes "A\B" and "A\B\C" but not "A\BC", because a sub-key must
  // begin with the key plus a backslash.
  for (const auto& section : FStore.ReadSections())
    if (SameText(section, k) || StartsText(k + "\\", section)) FStore.EraseSection(section);
}

std::vector<std::string> TRegistry::GetKeyNames(const std::string& key) const {
  std::string prefix = NormalizeKey(key) + "\\";
  std::vector<std::string> names;
  for (const auto& section : FStore.ReadSections()) {
    if (!StartsText(prefix, section)) continue;
    std::string rest = section.substr(prefix.size());
    // Only a name one level down counts: under "A" the section "A\B\C" is skipped, so "B" is
    // listed only when the section "A\B" itself exists.
    if (rest.empty() || rest.find('\\') != std::string::npos) continue;
    // A name already listed, in any case, is not added again.
    if (IndexOfText(names, rest) < 0) names.push_back(rest);
  }
  return names;
}

std::vector<std::string> TRegistry::GetValueNames(const std::string& key) const {
  return FStore.ReadSectionKeys(NormalizeKey(key));
}

bool TRegistry::ValueExists(const std::string& key, const std::string& name) const {
  return FStore.ValueExists(NormalizeKey(key), name);
}

std::string TRegistry::ReadString(const std::string& key, const std::string& name) const {
  return FStore.ReadString(NormalizeKey(key), name, "");
}

void TRegistry::WriteString(const std::string& key, const std::string& name,
                            const std::string& value) {
  // Creating the key with its ancestors first lets GetKeyNames find it from each parent.
  CreateKey(key);
  // The store quotes what its reading rules would otherwise change.
  FStore.WriteString(NormalizeKey(key), name, value);
}

void TRegistry::DeleteValue(const std::string& key, const std::string& name) {
  FStore.DeleteKey(NormalizeKey(key), name);
}

std::string ReadRegString(const std::string& key, const std::string& name) {
  TRegistry registry;
  // A missing value is written empty, which also creates its key, so the next read finds it.
  if (!registry.ValueExists(key, name)) {
    registry.WriteString(key, name, "");
    return "";
  }
  return registry.ReadString(key, name);
}

void WriteRegString(const std::string& key, const std::string& name, const std::string& value) {
  TRegistry registry;
  registry.WriteString(key, name, value);
}
