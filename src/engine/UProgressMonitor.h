// Progress monitors: drive a progress bar and labels with position, percentage, elapsed and
// remaining time, thinning display updates to every Step units.
#pragma once

#include <string>

class TProgressBarControl;
class TLabelControl;

class TProgressMonitor {
 public:
  virtual ~TProgressMonitor() = default;
  virtual void SetTotal(int total) = 0;
  virtual void Progress(int done) = 0;
  virtual void Finish(int done) = 0;
  virtual void Reset() = 0;
  virtual void ShowError(const std::string& text) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
};

// For work that reports to no window.
class TMockProgressMonitor : public TProgressMonitor {
 public:
  void SetTotal(int) override {}
  void Progress(int) override {}
  void Finish(int) override {}
  void Reset() override {}
  void ShowError(const std::string&) override {}
  void ShowMessage(const std::string&) override {}
};

class TGUIProgressMonitor : public TProgressMonitor {
 public:
  void SetTotal(int total) override;
  void Progress(int done) override;
  void Finish(int done) override;
  void Reset() override;
  void ShowError(const std::string& text) override;
  void ShowMessage(const std::string& text) override;

  // The controls are not owned; any of them may be absent.
  void Bind(TProgressBarControl* progressBar, TLabelControl* messageLabel,
            TLabelControl* percentLabel, TLabelControl* errorLabel);
  void SetStep(int step) { Step = step == 0 ? 1 : step; }
  void SetPosition(int position);
  void AppendMessage(const std::string& text);

  double StartTick = 0;
  int Step = 1;
  std::string UnitWord = "records";
  TProgressBarControl* ProgressBar = nullptr;
  TLabelControl* MessageLabel = nullptr;
  TLabelControl* PercentLabel = nullptr;
  TLabelControl* ErrorLabel = nullptr;
  int Total = 0;
  bool TotalUnknown = false;

 private:
  void ShowPercent(int done);
};

// "hh:mm:ss" of a number of milliseconds; seconds rounded half to even, so 59.5 s shows as 60.
std::string FormatElapsed(double milliseconds);
// Time still to go when done of total took elapsed: elapsed / (done / total) - elapsed, or 0.
double EstimateRemaining(int done, int total, double elapsed);
