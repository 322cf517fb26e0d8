// The program file and its help pages.
#include "platform/UProgramFiles.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

std::string RunningProgramFile() {
  char path[PATH_MAX];
  // readlink adds no terminating NUL, so the text is built from the returned length; one byte of
  // the buffer is held back.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "quillmoor";
  return std::string(path, static_cast<size_t>(length));
}

std::string ProgramHelpFolder() {
  if (const char* folder = std::getenv("QUILLMOOR_HELP_DIR"); folder != nullptr && *folder != 0)
    return folder;
  namespace fs = std::filesystem;
  fs::path programFolder = fs::path(RunningProgramFile()).parent_path();
  fs::path beside = programFolder / "help";
  // With an error_code, a path that is missing or cannot be examined counts as "not a folder"
  // instead of raising.
  std::error_code error;
  if (fs::is_directory(beside, error)) return beside.string();
  // For /usr/local/bin/quillmoor the installed pages are looked for in
  // /usr/local/share/quillmoor/help.
  if (programFolder.filename() == "bin") {
    fs::path installed = programFolder.parent_path() / "share" / "quillmoor" / "help";
    if (fs::is_directory(installed, error)) return installed.string();
  }
  return beside.string();
}
