// Opens the batch file dialog: from the main window (no session yet) or for a saved session file,
// whose log and batch file names are then proposed next to it. The dialog belongs to the windows,
// which install it; a run without windows has none and creates nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sessions/UBatchOptions.h"

class TDBLogonOption;

class TBatchFileCreator {
 public:
  virtual ~TBatchFileCreator() = default;
  // Shows the batch file dialog for the options (filled as far as known).
  virtual void ShowBatchFileDialog(TLogonBatchOptions& options) = 0;

  void CreateBatchFile();
  void CreateBatchFileFor(const std::string& sessionFile);

 protected:
  virtual std::unique_ptr<TLogonBatchOptions> NewBatchOptions() = 0;
};

class TLogonBatchFileCreator : public TBatchFileCreator {
 public:
  using TDialog = std::function<void(TLogonBatchOptions& options)>;

  TLogonBatchFileCreator(TDBLogonOption* sourceLogon, TDBLogonOption* targetLogon)
      : SourceLogon(sourceLogon), TargetLogon(targetLogon) {}

  void ShowBatchFileDialog(TLogonBatchOptions& options) override;
  // Installed by the windows.
  static void SetDialog(TDialog dialog);

  TDBLogonOption* SourceLogon;  // not owned; may be absent
  TDBLogonOption* TargetLogon;  // not owned; may be absent

 protected:
  std::unique_ptr<TLogonBatchOptions> NewBatchOptions() override;
};
