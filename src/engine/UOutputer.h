// Outputers: turn a run's texts and the converter's status events into log-file lines (the
// command-line run) or into the execution page's text box, progress bar and labels (the windowed
// run).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/UProgressMonitor.h"

class TConvertStatus;
class TRunningItemsBoard;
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
  // The executor names each item before its rows start, and gives its result when it ended
  // ("Success", "Partly", "Failed"; reason: what failed it, when the executor knows).
  virtual void DoItemStart(const std::string& name) {}
  virtual void DoItemResult(const std::string& name, const std::string& result,
                            const std::string& reason) {}
  // A notice of the run (Status->Notice): a line of the output.
  virtual void DoNotice();
  // An outputer of the same kind for one of several items that run at once beside this one's
  // (same log, its own status); nullptr when this outputer can only follow one item at a time.
  virtual std::unique_ptr<TConvertOutputer> NewItemOutputer() { return nullptr; }
  // The items running at once have all ended.
  virtual void ItemsAtOnceEnded() {}

  void SetStatus(TConvertStatus* status) { Status = status; }
  TConvertStatus* Status = nullptr;  // not owned
};

// The command-line run's outputer: everything goes to the log file. Besides, on stderr: the
// reason of every item that did not succeed, and on a terminal the progress of the running item
// (table, rows done of total, percent, rows/s, time to go) at most once a second with a closing
// line per item. Without a terminal the log gets a progress line every LogProgressInterval for
// an item that runs longer.
class TLogConvertOutputer : public TConvertOutputer {
 public:
  void DoError() override;
  void DoStop() override;
  void DoStart() override;
  void DoEnd() override;
  void DoProgress() override;
  void DoNotice() override;
  void DoItemStart(const std::string& name) override;
  void DoItemResult(const std::string& name, const std::string& result,
                    const std::string& reason) override;
  // Same log, stderr prefix and intervals; on a terminal the items share one progress line.
  std::unique_ptr<TConvertOutputer> NewItemOutputer() override;
  void ItemsAtOnceEnded() override;

  // What stderr lines start with; empty: nothing goes to stderr.
  std::string ConsolePrefix;
  // Progress on stderr, which is a terminal.
  bool TerminalProgress = false;
  double TerminalInterval = 1000;      // milliseconds between two progress displays
  double LogProgressInterval = 10000;  // milliseconds between two progress lines of the log
  std::function<double()> Clock;       // milliseconds; GetTickMs when not set
  std::FILE* Console = nullptr;        // stderr when not set
  // The line the items running at once share on the terminal (set on their outputers).
  std::shared_ptr<TRunningItemsBoard> Board;

  // "<item>: 1,234 of 10,000 rows  12%  2,345 rows/s  ETA 00:00:04" (no total, percent or time
  // to go while the total is unknown).
  std::string ProgressText(double now) const;

 private:
  double Now() const;
  void WriteConsole(const std::string& text);
  void ShowTerminalProgress(double now);

  std::string FItemName;
  std::string FFirstError;
  double FStartTime = 0;
  double FLastTerminal = 0;
  double FLastLog = 0;
  size_t FShownWidth = 0;  // characters of the progress line on the terminal, 0 when none
  // The rows' events may come from the reading and the writing thread at once: one at a time.
  std::mutex FLock;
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
