// Saving sessions.
#include "engine/USessionManager.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/UTaskSession.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "platform/UUserFolders.h"
#include "sessions/UBatchFileCreator.h"

namespace {

// These are function-local statics, so each hook exists from its first use; there is one pair per
// process, shared by every manager.
TSessionManager::TConfirm& Confirm() {
  static TSessionManager::TConfirm confirm;
  return confirm;
}

TSessionManager::TSaveDialog& SaveDialog() {
  static TSessionManager::TSaveDialog dialog;
  return dialog;
}

}  // namespace

void TSessionManager::SetConfirm(TConfirm confirm) { Confirm() = std::move(confirm); }
void TSessionManager::SetSaveDialog(TSaveDialog dialog) { SaveDialog() = std::move(dialog); }

bool TSessionManager::AskToSave(TTaskSession& session) {
  if (session.IsBlank()) return false;
  if (!session.IsModified()) return false;
  // An empty hook counts as No, so without windows a changed session is never offered for saving.
  return Confirm() && Confirm()("Save changed session now?\r\n" + session.GetTitle());
}

bool TSessionManager::SaveAs(TTaskSession& session) {
  if (!SaveDialog()) return false;
  // The title's CR LF breaks become two blanks, so the dialog's description stays on one line.
  TSaveRequest request{session.FileName, session.FileFilter, session.DefaultExt(),
                       "Save Session (" + ReplaceAll(session.GetTitle(), "\r\n", "  ") + ")"};
  TSaveAnswer answer = SaveDialog()(request);
  if (!answer.Accepted) return false;
  session.SaveToFile(answer.FileName);
  // Success is judged by whether the file exists afterwards, and the batch file is made only in
  // that case.
  bool exists = std::filesystem::exists(answer.FileName);
  if (exists && answer.MakeBatchFile && BatchFileCreator != nullptr)
    BatchFileCreator->CreateBatchFileFor(answer.FileName);
  return exists;
}

bool TSessionManager::CheckSessionFileName(std::string& fileName, const std::string& defaultExt,
                                           std::string& message) {
  std::string name = TrimBlanks(fileName);
  if (name.empty()) {
    message = "Please choose/enter Sessoin file.";
    return false;
  }
  // A name without '/' counts as bare; for example "my job" with extension "ini" becomes
  // "my_job.ini" in the folder under the documents folder.
  if (name.find('/') == std::string::npos) {
    std::string folder = GetDocumentsFolder() + "Quillmoor";
    ForceFolder(folder);
    name = folder + "/" + ReplaceAll(name, " ", "_");
  }
  // Only the last part of the path is checked for a dot, so a dot in a folder name does not count
  // as an extension.
  std::string base = name.substr(name.find_last_of('/') + 1);
  if (base.find('.') == std::string::npos) name += "." + defaultExt;
  fileName = name;
  if (std::filesystem::exists(name)) return true;
  // A new file is created holding only CR LF, to prove that it can be written;
  // TTaskSession::SaveToFile treats a file of that size as nothing to back up.
  std::ofstream probe(name, std::ios::binary);
  if (probe) probe << "\r\n";
  // The stream is checked after the write, so a file that opened but could not be written also
  // fails; errno is read at once for the message.
  if (!probe) {
    message = "Can not create Session file \"" + name + "\": " + SystemErrorText(errno) +
              ", please select another file.";
    return false;
  }
  return true;
}
