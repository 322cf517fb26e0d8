// Outputers: turn a run's texts and the converter's status events into log-file lines (the
// command-line run) or into the execution page's text box, progress bar and labels (the windowed
// run).
#pragma once

#include <memory>
#include <string>

#include "engine/UProgressMonitor.h"

class TConvertStatus;
class TProgressBarControl;
class TLabelControl;
class TTextViewControl;

class TOutputer {
 public:
  virtual ~TOutputer() = default;
  virtual void Attach() = 0;
  virtual void Clear() {}
  // Appends the text to the log file (a timestamped line without level tag) when one is set.
  virtual void Output(const std::string& text);

  void SetLogFileName(const std::string& fileName) { LogFileName = fileName; }
  std::string LogFileName;
};

class TConvertOutputer : public TOutputer {
 public:
  // Binds the status events to the Do operations below.
  void Attach() override;
  virtual void DoError() = 0;
  virtual void DoStop() = 0;
  virtual void DoStart() = 0;
  virtual void DoEnd() = 0;
  virtual void DoProgress() = 0;
  // A notice of the run (Status->Notice): a line of the output.
  virtual void DoNotice();

  void SetStatus(TConvertStatus* status) { Status = status; }
  TConvertStatus* Status = nullptr;  // not owned
};

// The command-line run's outputer: everything goes to the log file.
class TLogConvertOutputer : public TConvertOutputer {
 public:
  void DoError() override;
  void DoStop() override;
  void DoStart() override {}
  void DoEnd() override;
  void DoProgress() override {}
};

// The windowed run's outputer: the execution page's text box, progress bar and labels.
class TProgressConvertOutputer : public TConvertOutputer {
 public:
  TProgressConvertOutputer();
  void Output(const std::string& text) override;
  void Clear() override;
  void DoError() override;
  void DoStop() override {}
  void DoStart() override;
  void DoEnd() override;
  void DoProgress() override;

  void BindControls(TProgressBarControl* progressBar, TLabelControl* messageLabel,
                    TTextViewControl* view, TLabelControl* percentLabel, TLabelControl* errorLabel);

  std::unique_ptr<TGUIProgressMonitor> Monitor;
  TTextViewControl* View = nullptr;  // not owned; may be absent
};
