// The "Create Batch File" dialog: the source and target logons as command-line parameters
// (passwords masked), the session, log and batch file names, and OK / "Create && Schedule Task" /
// Cancel. Accepting validates the logons and the names, stores the logons in the session file and
// writes the batch file (an executable shell script) through the batch options; a failure is
// shown and the dialog stays open.
#pragma once

#include <QDialog>
#include <string>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDBLogonOption;
class TLogonBatchOptions;

class TLogonBatchFileCreateDlg : public QDialog {
 public:
  // The options are filled as far as known (the file names when opened for a session file) and
  // are not owned.
  explicit TLogonBatchFileCreateDlg(TLogonBatchOptions& options, QWidget* parent = nullptr);

  TLogonBatchOptions& Options() const { return FOptions; }
  // Copies the three file names into the options.
  void CollectOptions();
  // Collects, validates and writes; false (message shown) when the batch file was not written.
  bool CreateBatchFile();

 private:
  QGroupBox* NewLogonPanel(const char* name, const char* side, TDBLogonOption* logon,
                           QPlainTextEdit*& parameters);
  QLineEdit* NewFileEdit(const char* name, const std::string& text);
  void BrowseFile(QLineEdit* edit, const QString& filter, const QString& defaultExt, bool forSave);
  void CreateAndShow();
  void CreateAndSchedule();

  TLogonBatchOptions& FOptions;
  QPlainTextEdit* FSourceParameters = nullptr;
  QPlainTextEdit* FTargetParameters = nullptr;
  QLineEdit* FSessionFile;
  QLineEdit* FLogFile;
  QLineEdit* FBatchFile;
  QPushButton* FOk;
  QPushButton* FCreateAndSchedule;
  QPushButton* FCancel;
};

// Shows the dialog for the options over owner (the active window when none is given).
void ShowBatchFileDialog(QWidget* owner, TLogonBatchOptions& options);

// Makes the application's batch file creator open this dialog, and the main window's
// "Create Batch File" command open it without a session.
void InstallBatchFileDialog();
void RemoveBatchFileDialog();
