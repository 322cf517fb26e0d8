// Session files, backups and recent-file lists.
#include "engine/UTaskSession.h"

#include <filesystem>

#include "sessions/USessionFileSetting.h"

namespace {

const char* const ProgramKey = "Software\\Brennick\\Quillmoor\\";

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

void TTaskSession::SaveToFile(const std::string& fileName) {
  FileName = fileName;
  std::error_code error;
  // A backup that cannot be made does not stop the save. The empty file left by the check that
  // a new name can be written is nothing to keep.
  if (std::filesystem::exists(fileName, error) &&
      std::filesystem::file_size(fileName, error) > std::string("\r\n").size())
    std::filesystem::copy_file(fileName, fileName + ".bak",
                               std::filesystem::copy_options::overwrite_existing, error);
  RememberFile(fileName);
  SaveContent(fileName);
}

bool TTaskSession::IsModified() {
  if (FileName.empty()) return true;
  std::unique_ptr<TTaskSession> saved = Clone();
  saved->LoadFromFile(FileName);
  return !saved->SameAs(*this);
}

std::string TTaskSession::GetTitle() { return FileName.empty() ? Describe() : FileName; }
