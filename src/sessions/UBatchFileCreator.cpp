// Batch file creators.
#include "sessions/UBatchFileCreator.h"

namespace {

// One dialog is shared by every creator. It stays empty until SetDialog installs one.
TLogonBatchFileCreator::TDialog& Dialog() {
  static TLogonBatchFileCreator::TDialog dialog;
  return dialog;
}

}  // namespace

void TBatchFileCreator::CreateBatchFile() {
  std::unique_ptr<TLogonBatchOptions> options = NewBatchOptions();
  ShowBatchFileDialog(*options);
}

void TBatchFileCreator::CreateBatchFileFor(const std::string& sessionFile) {
  std::unique_ptr<TLogonBatchOptions> options = NewBatchOptions();
  options->SessionFile = sessionFile;
  // Worked example: "/data/run.ini" proposes "/data/run.log" and "/data/run.sh".
  options->LogFile = ChangeFileExt(sessionFile, ".log");
  options->BatchFile = ChangeFileExt(sessionFile, ".sh");
  ShowBatchFileDialog(*options);
}

void TLogonBatchFileCreator::SetDialog(TDialog dialog) { Dialog() = std::move(dialog); }

void TLogonBatchFileCreator::ShowBatchFileDialog(TLogonBatchOptions& options) {
  // With no dialog installed, nothing is shown and the options are dropped on return.
  if (Dialog()) Dialog()(options);
}

std::unique_ptr<TLogonBatchOptions> TLogonBatchFileCreator::NewBatchOptions() {
  return std::make_unique<TLogonBatchOptions>(SourceLogon, TargetLogon);
}
