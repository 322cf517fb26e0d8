// The "Save Session" dialog: the session file name (typed or chosen), OK, "Save && Make Batch File"
// and Cancel. Both accepting buttons first settle the file name by the session manager's rules
// (bare names go to the documents folder's "Quillmoor" folder, the kind's extension is added, the
// file must be writable) and keep the dialog open with a message when it fails.
//
// The wizards save through ShowSaveSessionDialog; the windowed run installs the dialog and the
// "Save changed session now?" question into the session manager with InstallSaveSessionDialog.
#pragma once

#include <QDialog>
#include <string>

#include "engine/USessionManager.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TTaskSession;

class TSessionSaveDlg : public QDialog {
 public:
  explicit TSessionSaveDlg(const TSessionManager::TSaveRequest& request, QWidget* parent = nullptr);

  // What the user chose; Accepted only after a valid OK or "Save && Make Batch File".
  TSessionManager::TSaveAnswer Answer() const;
  // Settles the file name in the field; false (message shown, field focused) when it is unusable.
  bool ValidateFileName();

 private:
  void Accept(bool makeBatchFile);
  void Browse();

  TSessionManager::TSaveRequest FRequest;
  bool FMakeBatchFile = false;
  QLabel* FDescription;
  QLineEdit* FFileName;
  QPushButton* FBrowse;
  QPushButton* FOk;
  QPushButton* FSaveAndMakeBatch;
  QPushButton* FCancel;
};

// Shows the "Save Session" dialog for the session over owner, saves the session to the chosen
// file and, when the user pressed "Save && Make Batch File", opens the "Create Batch File" dialog
// for it. True when the session file exists afterwards; fileName then holds its path. Uses the
// application's session manager (and with it its batch file creator).
bool ShowSaveSessionDialog(QWidget* owner, TTaskSession& session, std::string& fileName);

// Makes the session manager ask with the windows: the save dialog and the Yes/No question.
void InstallSaveSessionDialog();
void RemoveSaveSessionDialog();
