// The conversion pages: progress of the current item (TOutputDlg) and, for sessions of several
// items, of the items as well (TOutputAllDlg), the output text and the buttons Stop, Save
// Session, View and Close. A page is idle (Stop disabled) or running (only Stop enabled).
#pragma once

#include <functional>

#include "ui/UWizardDlg.h"

class TOutputDlg : public TWizardDlg {
 public:
  TOutputDlg() : TOutputDlg("OutputDlg", false) {}

  void RunStarted();
  void RunEnded();
  bool Running() const { return FRunning; }

  std::function<void()> OnStop;
  std::function<void()> OnSave;
  // Asked by "Close": may the wizard close?
  std::function<bool()> OnCanClose;
  std::function<void()> OnView;

 protected:
  TOutputDlg(const QString& windowName, bool withBatch);

 private:
  bool FRunning = false;
};

class TOutputAllDlg : public TOutputDlg {
 public:
  TOutputAllDlg() : TOutputDlg("OutputAllDlg", true) {}
};
