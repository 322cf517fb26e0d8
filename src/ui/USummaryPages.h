// The summary pages: what the session will do, which rows, the error limit and the log file;
// TPreviewSummaryDlg also previews the sample rows under their destination field names.
#pragma once

#include "ui/UWizardDlg.h"

class TSimpleSummaryDlg : public TWizardDlg {
 public:
  TSimpleSummaryDlg() : TSimpleSummaryDlg("SimpleSummaryDlg", false) {}

 protected:
  TSimpleSummaryDlg(const QString& windowName, bool withPreview);
};

class TPreviewSummaryDlg : public TSimpleSummaryDlg {
 public:
  TPreviewSummaryDlg() : TSimpleSummaryDlg("PreviewSummaryDlg", true) {}
};
