// Locating and creating the user's folders.
#include "platform/UUserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// Removes every trailing "/" but keeps a lone "/", so the root folder stays "/".
std::string StripTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The XDG_DOCUMENTS_DIR line of ~/.config/user-dirs.dirs, with $HOME expanded.
std::string DocumentsFromUserDirs() {
  std::string text;
  try {
    // The file is looked for in the application data folder; when it cannot be read there is no
    // entry, and the caller falls back to the next choice.
    text = ReadTextFile(UserAppDataFolder() + "/user-dirs.dirs");
  } catch (const EInOutError&) {
    return {};
  }
  for (const auto& raw : SplitText(ReplaceAll(text, "\r", ""), "\n")) {
    std::string line = TrimBlanks(raw);
    if (!StartsText("XDG_DOCUMENTS_DIR=", line)) continue;
    // 18 is the length of "XDG_DOCUMENTS_DIR=". Surrounding double quotes are then removed, and
    // only the first matching line is used.
    std::string value = line.substr(18);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return ReplaceAll(value, "$HOME", UserHomeFolder());
  }
  return {};
}

}  // namespace

std::string UserHomeFolder() {
  std::string home = EnvOrEmpty("HOME");
  // HOME wins, then the password database entry of the real user id, and "/tmp" when neither gives
  // a folder.
  if (!home.empty()) return StripTrailingSlash(home);
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return StripTrailingSlash(pw->pw_dir);
  return "/tmp";
}

std::string UserLoginName() {
  // The password database comes first, then $USER, which gives an empty text when unset.
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr)
    return pw->pw_name;
  return EnvOrEmpty("USER");
}

std::string UserAppDataFolder() {
  std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
  if (!config.empty()) return StripTrailingSlash(config);
  return UserHomeFolder() + "/.config";
}

std::string UserDocumentsFolder() {
  std::string documents = EnvOrEmpty("XDG_DOCUMENTS_DIR");
  if (documents.empty()) documents = DocumentsFromUserDirs();
  if (documents.empty()) documents = UserHomeFolder() + "/Documents";
  return StripTrailingSlash(documents);
}

void ForceFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // create_directories reports no error for a folder that already exists, and its error_code form
  // does not throw. is_directory also rejects a path that exists as a file.
  if (error || !std::filesystem::is_directory(folder))
    throw EQuillmoorError("Cannot create \"" + folder + "\"");
}

std::string GetAppDataFolder(const std::string& name) {
  std::string folder = UserAppDataFolder() + "/" + name;
  ForceFolder(folder);
  return folder + "/";
}

std::string GetDocumentsFolder() { return UserDocumentsFolder() + "/"; }
