// The "Save Session" dialog and its place in the session manager.
#include "ui/USaveSessionDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "app/UConvertApp.h"
#include "engine/UTaskSession.h"
#include "ui/UBatchFileDlg.h"
#include "ui/UUserInteraction.h"

namespace {

// The window the save dialog belongs to while ShowSaveSessionDialog runs.
QWidget*& SaveDialogOwner() {
  // A function-local static so that ShowSaveSessionDialog can set it and restore it through the
  // returned reference; it is nullptr whenever no ShowSaveSessionDialog call is running.
  static QWidget* owner = nullptr;
  return owner;
}

// The parent for both the save dialog and the Yes/No question. It is the owner that
// ShowSaveSessionDialog set, or else the application's active window, which is null when no window
// of the application is active.
QWidget* CurrentOwner() {
  return SaveDialogOwner() != nullptr ? SaveDialogOwner() : QApplication::activeWindow();
}

// The save callback handed to the session manager. It builds the dialog for the request, runs it
// modally and returns the user's choice; closing or cancelling gives an answer with Accepted
// false.
TSessionManager::TSaveAnswer RunSaveDialog(const TSessionManager::TSaveRequest& request) {
  TSessionSaveDlg dialog(request, CurrentOwner());
  ExecModal(dialog);
  return dialog.Answer();
}

}  // namespace

// The request is kept as a copy so that Browse and ValidateFileName can still read its extension
// and filter after the constructor returns.
TSessionSaveDlg::TSessionSaveDlg(const TSessionManager::TSaveRequest& request, QWidget* parent)
    : QDialog(parent), FRequest(request) {
  setObjectName("SessionSaveDlg");
  setWindowTitle("Save Session");
  FDescription = new QLabel(QString::fromStdString(request.Description), this);
  FDescription->setObjectName("lblDescription");
  FDescription->setWordWrap(true);
  auto* fileLabel = new QLabel("Session &File:", this);
  FFileName = new QLineEdit(QString::fromStdString(request.FileName), this);
  FFileName->setObjectName("edtFileName");
  FFileName->setMinimumWidth(420);
  fileLabel->setBuddy(FFileName);
  FBrowse = new QPushButton("...", this);
  FBrowse->setObjectName("btnBrowse");
  FBrowse->setToolTip("Choose the session file");
  // The browse button is three times the width of its own "..." text, so it stays narrow in any
  // font.
  FBrowse->setFixedWidth(FBrowse->fontMetrics().horizontalAdvance("...") * 3);
  FOk = new QPushButton("OK", this);
  FOk->setObjectName("btnOK");
  // OK is the default button, so Enter in the file field takes the plain save path and not the
  // batch file one.
  FOk->setDefault(true);
  FSaveAndMakeBatch = new QPushButton("Save && Make Batch File", this);
  FSaveAndMakeBatch->setObjectName("btnSaveAndMakeBatch");
  FCancel = new QPushButton("Cancel", this);
  FCancel->setObjectName("btnCancel");

  // Both accepting buttons go through Accept, which checks the name before closing; Cancel rejects
  // at once without any check.
  connect(FBrowse, &QPushButton::clicked, this, [this] { Browse(); });
  connect(FOk, &QPushButton::clicked, this, [this] { Accept(false); });
  connect(FSaveAndMakeBatch, &QPushButton::clicked, this, [this] { Accept(true); });
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FOk);
  buttons->addWidget(FSaveAndMakeBatch);
  buttons->addWidget(FCancel);
  auto* layout = new QGridLayout(this);
  // Row 0 is the description across all three columns, row 1 holds label, field and browse button,
  // and row 2 the buttons. Column 1 stretches, so the file field takes any spare width.
  layout->addWidget(FDescription, 0, 0, 1, 3);
  layout->addWidget(fileLabel, 1, 0);
  layout->addWidget(FFileName, 1, 1);
  layout->addWidget(FBrowse, 1, 2);
  layout->addLayout(buttons, 2, 0, 1, 3);
  layout->setColumnStretch(1, 1);
}

// Read after the modal run. MakeBatchFile can only be true on an accepted run, and FileName is the
// field's text even when the dialog was cancelled.
TSessionManager::TSaveAnswer TSessionSaveDlg::Answer() const {
  TSessionManager::TSaveAnswer answer;
  answer.Accepted = result() == QDialog::Accepted;
  answer.MakeBatchFile = answer.Accepted && FMakeBatchFile;
  answer.FileName = FFileName->text().toStdString();
  return answer;
}

bool TSessionSaveDlg::ValidateFileName() {
  std::string fileName = FFileName->text().toStdString();
  std::string message;
  bool valid = TSessionManager::CheckSessionFileName(fileName, FRequest.DefaultExt, message);
  if (!valid) {
    ShowMessage(this, message);
    FFileName->setFocus();
    return false;
  }
  // The field is set to whatever fileName holds after the check, so Answer reports the settled
  // name rather than the typed one.
  FFileName->setText(QString::fromStdString(fileName));
  return true;
}

// On a failed check the dialog stays open and the flag keeps its old value. The flag is set before
// accept() so that Answer sees it.
void TSessionSaveDlg::Accept(bool makeBatchFile) {
  if (!ValidateFileName()) return;
  FMakeBatchFile = makeBatchFile;
  accept();
}

void TSessionSaveDlg::Browse() {
  QString chosen = UserInteraction().SaveFileName(this, QString::fromStdString(FRequest.FileFilter),
                                                  QString::fromStdString(FRequest.DefaultExt));
  // An empty result leaves the typed name as it is.
  if (!chosen.isEmpty()) FFileName->setText(chosen);
}

bool ShowSaveSessionDialog(QWidget* owner, TTaskSession& session, std::string& fileName) {
  // Without the application (a window shown on its own) there is no batch file creator: the
  // session is still saved, only the batch file step has nothing to open.
  TSessionManager fallback(nullptr);
  // A manager on the stack, used when there is no application or the application has no session
  // manager.
  TSessionManager* manager = &fallback;
  if (TApp::Exists()) {
    TConvertApp& app = TConvertApp::ConvertInstance();
    if (app.SessionManager) manager = app.SessionManager.get();
  }
  // The manager asks through the installed dialog; make sure it is ours even when the windowed
  // run did not install it (a wizard opened by a test).
  InstallSaveSessionDialog();
  InstallBatchFileDialog();
  // The owner is saved and then restored by the guard's destructor, so the previous owner comes
  // back even if SaveAs throws, and nested calls unwind in order.
  QWidget* previousOwner = SaveDialogOwner();
  SaveDialogOwner() = owner;
  struct TRestoreOwner {
    QWidget* Previous;
    ~TRestoreOwner() { SaveDialogOwner() = Previous; }
  } restore{previousOwner};
  // SaveAs asks through the installed callbacks, which parent their windows to CurrentOwner, that
  // is, to owner. On false, fileName is left as the caller passed it.
  bool exists = manager->SaveAs(session);
  if (exists) fileName = session.FileName;
  return exists;
}

void InstallSaveSessionDialog() {
  TSessionManager::SetSaveDialog(RunSaveDialog);
  // The question is shown over CurrentOwner too, so during ShowSaveSessionDialog it appears over
  // the same window as the save dialog.
  TSessionManager::SetConfirm([](const std::string& question) {
    return UserInteraction().Message(CurrentOwner(), TMessageKind::Question, ApplicationTitle,
                                     DisplayText(question));
  });
}

void RemoveSaveSessionDialog() {
  // Empty std::function values clear both callbacks from the session manager.
  TSessionManager::SetSaveDialog({});
  TSessionManager::SetConfirm({});
}
