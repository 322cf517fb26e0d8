// The error report window: an error's message and the system description, with a button that
// copies both (for a report to the maker).
#pragma once

#include <QDialog>

class QPlainTextEdit;

class TErrorReportDlg : public QDialog {
 public:
  TErrorReportDlg(const QString& title, const QString& message, const QString& systemInfo,
                  QWidget* parent = nullptr);
  // The message, an empty line and the system description.
  QString ReportText() const;
  void CopyReport();

 private:
  QString FMessage;
  QString FSystemInfo;
};

// Installs the window as the one the error statistics show (TExceptionStat).
void InstallErrorReportWindow();
