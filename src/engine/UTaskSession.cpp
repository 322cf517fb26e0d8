// Session files, backups and recent-file lists.
#include "engine/UTaskSession.h"

#include <filesystem>

#include "logging/ULogger.h"
#include "platform/UFileReplace.h"
#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"
#include "sessions/USessionFileSetting.h"

namespace {

const char* const ProgramKey = "Software\\Brennick\\Quillmoor\\";

EInOutError SaveError(const std::string& fileName, const EInOutError& cause) {
  std::string reason = cause.Code != 0 ? SystemErrorText(cause.Code) : std::string(cause.what());
  return EInOutError("Cannot save the session file \"" + fileName + "\": " + reason, cause.Code);
}

}  // namespace

TTaskSession::TTaskSession() : RecentFiles(std::make_unique<TRecentFileList>(ProgramKey)) {}

TTaskSession::~TTaskSession() = default;

void TTaskSession::ApplyFileSetting(const TSessionFileSetting& setting) {
  RecentFiles = std::make_unique<TRecentFileList>(ProgramKey + setting.RegistryListName);
  FileFilter = setting.FileFilter;
  FDefaultExt = setting.DefaultExt;
  SectionName = setting.SectionName;
}

void TTaskSession::RememberFile(const std::string& fileName) {
  FileName = fileName;
  RecentFiles->Add(fileName);
}

// The session is written into a scratch copy of the file (so the keys and sections it does not
// write, such as the logon sections of a batch file, stay) and the copy then replaces the file in
// one step: a save that fails leaves the previous session file whole.
void TTaskSession::SaveToFile(const std::string& fileName) {
  std::error_code error;
  bool exists = std::filesystem::is_regular_file(fileName, error);
  std::string previous;
  try {
    if (exists) previous = ReadFileBytes(fileName);
  } catch (const EInOutError& e) {
    throw SaveError(fileName, e);
  }
  // A backup that cannot be made does not stop the save. The empty file left by the check that
  // a new name can be written is nothing to keep. The backup is as private as the file (a
  // session file may hold logon sections).
  if (previous.size() > std::string("\r\n").size()) {
    auto permissions = std::filesystem::status(fileName, error).permissions();
    try {
      ReplaceFileBytes(fileName + ".bak", previous,
                       error ? -1 : static_cast<int>(permissions & std::filesystem::perms::mask));
    } catch (const EInOutError& e) {
      TLog::Global().Debug(std::string("TTaskSession.SaveToFile: no backup: ") + e.what());
    }
  }
  try {
    TScratchFile scratch(previous);
    SaveContent(scratch.FileName());
    ReplaceFileBytes(fileName, ReadFileBytes(scratch.FileName()));
  } catch (const EInOutError& e) {
    throw SaveError(fileName, e);
  }
  RememberFile(fileName);
}

bool TTaskSession::IsModified() {
  if (FileName.empty()) return true;
  std::unique_ptr<TTaskSession> saved = Clone();
  try {
    saved->LoadFromFile(FileName);
  } catch (const std::exception& e) {
    // A file that no longer loads (deleted, or naming a table that is gone) does not hold this
    // session any more: saving it again is what keeps the work.
    TLog::Global().Debug("TTaskSession.IsModified: " + FileName + ": " + e.what());
    return true;
  }
  return !saved->SameAs(*this);
}

std::string TTaskSession::GetTitle() { return FileName.empty() ? Describe() : FileName; }
