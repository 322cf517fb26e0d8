// The "Create Batch File" dialog and its place in the batch file creator and the main window.
#include "ui/UBatchFileDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "app/UConvertApp.h"
#include "database/UDBLogonOption.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "sessions/UBatchFileCreator.h"
#include "sessions/UBatchOptions.h"
#include "ui/USessionCommands.h"
#include "ui/UTextViewerForm.h"
#include "ui/UUserInteraction.h"

namespace {

// The window the dialog belongs to while the main window's command runs.
QWidget*& BatchDialogOwner() {
  // A function-local static, created on first use. It is null except while the main window's
  // Create Batch File command runs, and ShowBatchFileDialog then falls back to the active window.
  static QWidget* owner = nullptr;
  return owner;
}

// Joins the open filter of every session kind with "|", with no separator before the first one:
// kinds with filters A and B give "A|B", and no kinds give an empty filter.
QString SessionFileFilter() {
  std::string filter;
  for (const TSessionKind& kind : SessionKinds())
    filter += (filter.empty() ? "" : "|") + kind.OpenFilter;
  return QString::fromStdString(filter);
}

// A file name as the batch file must hold it: a relative name would be looked up in whatever
// folder the script happens to run from (a scheduled run starts in the home folder).
std::string AbsoluteFileName(const QString& text) {
  // Blanks around the typed name are dropped first. An empty name stays empty, so Validate can
  // report it instead of the current folder being taken as the name.
  std::string name = TrimBlanks(text.toStdString());
  if (name.empty()) return name;
  std::error_code error;
  // The error_code overload does not throw, and a name that cannot be made absolute is kept as
  // typed. lexically_normal works on the text only: "./run/../a.sh" typed while the current folder
  // is /home/u becomes "/home/u/a.sh".
  std::filesystem::path absolute = std::filesystem::absolute(name, error);
  return error ? name : absolute.lexically_normal().string();
}

}  // namespace

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(TLogonBatchOptions& options, QWidget* parent)
    : QDialog(parent), FOptions(options) {
  setObjectName("LogonBatchFileCreateDlg");
  setWindowTitle("Create Batch File");
  // NewLogonPanel fills FSourceParameters and FTargetParameters through its reference argument.
  QGroupBox* source =
      NewLogonPanel("grpSourceDB", " (Source DB)", options.SourceLogon, FSourceParameters);
  QGroupBox* target =
      NewLogonPanel("grpTargetDB", " (Target DB)", options.TargetLogon, FTargetParameters);

  FSessionFile = NewFileEdit("edtSessionFile", options.SessionFile);
  FLogFile = NewFileEdit("edtLogFile", options.LogFile);
  FBatchFile = NewFileEdit("edtBatchFile", options.BatchFile);
  auto* files = new QGridLayout;
  struct TFileRow {
    const char* Caption;
    const char* ButtonName;
    QLineEdit* Edit;
    QString Filter;
    QString DefaultExt;
    bool ForSave;
  };
  // The session file uses an open dialog because it must already exist; the log and batch files
  // use a save dialog.
  const TFileRow rows[] = {
      {"&Session File:", "btnBrowseSessionFile", FSessionFile, SessionFileFilter(), "uld", false},
      {"&Log File:", "btnBrowseLogFile", FLogFile, "Log File (*.log)|*.log", "log", true},
      {"&Batch File:", "btnBrowseBatchFile", FBatchFile, "Batch File (*.sh)|*.sh", "sh", true},
  };
  int row = 0;
  for (const TFileRow& file : rows) {
    auto* label = new QLabel(file.Caption, this);
    label->setBuddy(file.Edit);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName(file.ButtonName);
    // Three times the width of "...", so the button stays narrow in any font.
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance("...") * 3);
    // The row is captured by value, so each button keeps its own edit, filter and extension after
    // the loop variable is gone.
    connect(browse, &QPushButton::clicked, this,
            [this, file] { BrowseFile(file.Edit, file.Filter, file.DefaultExt, file.ForSave); });
    files->addWidget(label, row, 0);
    files->addWidget(file.Edit, row, 1);
    files->addWidget(browse, row, 2);
    ++row;
  }
  // Only the edit column grows when the dialog is widened.
  files->setColumnStretch(1, 1);

  FOk = new QPushButton("OK", this);
  FOk->setObjectName("btnOK");
  FOk->setDefault(true);
  // "&&" shows one "&" in the caption instead of marking a shortcut key.
  FCreateAndSchedule = new QPushButton("Create && Schedule Task", this);
  FCreateAndSchedule->setObjectName("btnCreateAndSchedule");
  FCancel = new QPushButton("Cancel", this);
  FCancel->setObjectName("btnCancel");
  connect(FOk, &QPushButton::clicked, this, [this] { CreateAndShow(); });
  connect(FCreateAndSchedule, &QPushButton::clicked, this, [this] { CreateAndSchedule(); });
  // Cancel only rejects. File names already copied by an OK or Schedule attempt that failed stay
  // in the options.
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FOk);
  buttons->addWidget(FCreateAndSchedule);
  buttons->addWidget(FCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source);
  layout->addWidget(target);
  layout->addLayout(files);
  layout->addLayout(buttons);
  // The width is 640; the height is whatever the layout asks for.
  resize(640, sizeHint().height());
}

QGroupBox* TLogonBatchFileCreateDlg::NewLogonPanel(const char* name, const char* side,
                                                   TDBLogonOption* logon,
                                                   QPlainTextEdit*& parameters) {
  auto* panel = new QGroupBox(this);
  panel->setObjectName(name);
  parameters = new QPlainTextEdit(panel);
  // "grpSourceDB" gives "memSourceParams"; any other panel name gives "memTargetParams".
  parameters->setObjectName(std::string(name) == "grpSourceDB" ? "memSourceParams"
                                                               : "memTargetParams");
  parameters->setReadOnly(true);
  // Fixed at four text lines.
  parameters->setFixedHeight(parameters->fontMetrics().lineSpacing() * 4);
  auto* layout = new QVBoxLayout(panel);
  layout->addWidget(parameters);
  // With no logon, the panel has no title and the parameter box stays empty.
  if (logon != nullptr) {
    panel->setTitle(QString::fromStdString(logon->GetDisplayName() + side));
    parameters->setPlainText(QString::fromStdString(TrimBlanks(MaskedLogonParameterText(*logon))));
  }
  return panel;
}

QLineEdit* TLogonBatchFileCreateDlg::NewFileEdit(const char* name, const std::string& text) {
  auto* edit = new QLineEdit(QString::fromStdString(text), this);
  edit->setObjectName(name);
  edit->setMinimumWidth(460);
  return edit;
}

void TLogonBatchFileCreateDlg::BrowseFile(QLineEdit* edit, const QString& filter,
                                          const QString& defaultExt, bool forSave) {
  // An empty result leaves the edit's text as it was.
  QString chosen = forSave ? UserInteraction().SaveFileName(this, filter, defaultExt)
                           : UserInteraction().OpenFileName(this, filter, defaultExt);
  if (!chosen.isEmpty()) edit->setText(chosen);
}

// The absolute names are written back into the edits, so the user sees the exact names the batch
// file will hold, even when validation then fails.
void TLogonBatchFileCreateDlg::CollectOptions() {
  FOptions.SessionFile = AbsoluteFileName(FSessionFile->text());
  FOptions.LogFile = AbsoluteFileName(FLogFile->text());
  FOptions.BatchFile = AbsoluteFileName(FBatchFile->text());
  FSessionFile->setText(QString::fromStdString(FOptions.SessionFile));
  FLogFile->setText(QString::fromStdString(FOptions.LogFile));
  FBatchFile->setText(QString::fromStdString(FOptions.BatchFile));
}

bool TLogonBatchFileCreateDlg::CreateBatchFile() {
  CollectOptions();
  // Runs after CollectOptions, so Validate sees the absolute names. On failure it supplies
  // ErrorMessage and the dialog stays open.
  if (!FOptions.Validate()) {
    ShowMessage(this, FOptions.ErrorMessage);
    return false;
  }
  // Storing the logons into a file that is not there would make a "session" of logons only and a
  // batch file that fails at every run.
  std::error_code error;
  // The error_code overload does not throw. A missing file, a folder and an unreadable path are
  // all treated as not found.
  if (!std::filesystem::is_regular_file(FOptions.SessionFile, error)) {
    ShowMessage(this, "Can not find Session file \"" + FOptions.SessionFile +
                          "\", please save the session first.");
    FSessionFile->setFocus();
    return false;
  }
  // A write error is shown and the dialog stays open, so the names can be changed and tried again.
  try {
    FOptions.WriteBatchFile();
  } catch (const std::exception& e) {
    ShowError(this, e.what());
    return false;
  }
  return true;
}

void TLogonBatchFileCreateDlg::CreateAndShow() {
  if (!CreateBatchFile()) return;
  ShowMessage(this, "File " + FOptions.BatchFile + " Created.");
  // Shown in the program's own viewer: handing an executable script to the desktop may run it.
  TTextViewerForm viewer(this);
  viewer.setWindowTitle(QString::fromStdString(FOptions.BatchFile));
  viewer.SetText(QString::fromStdString(ReadTextFile(FOptions.BatchFile)));
  // The dialog is accepted only after the viewer has been closed.
  ExecModal(viewer);
  accept();
}

void TLogonBatchFileCreateDlg::CreateAndSchedule() {
  if (!CreateBatchFile()) return;
  // The name is taken before accept, and scheduling runs over the dialog's parent once the dialog
  // is closed.
  std::string batchFile = FOptions.BatchFile;
  accept();
  SessionCommands().ScheduleBatchFile(parentWidget(), batchFile);
}

void ShowBatchFileDialog(QWidget* owner, TLogonBatchOptions& options) {
  // A null owner falls back to the active window, which may itself be null.
  TLogonBatchFileCreateDlg dialog(options, owner != nullptr ? owner : QApplication::activeWindow());
  // The dialog lives on the stack, so it is destroyed when the modal run returns.
  ExecModal(dialog);
}

void InstallBatchFileDialog() {
  // The creator's callback passes whatever owner the command has set; outside the command it
  // passes null.
  TLogonBatchFileCreator::SetDialog(
      [](TLogonBatchOptions& options) { ShowBatchFileDialog(BatchDialogOwner(), options); });
  SessionCommands().CreateBatchFile = [](QWidget* owner) {
    TConvertApp& app = TConvertApp::ConvertInstance();
    // Without a batch file creator, the command does nothing.
    if (!app.LogonBatchFileCreator) return;
    QWidget* previous = BatchDialogOwner();
    BatchDialogOwner() = owner;
    // The guard restores the previous owner on every exit, including an exception from
    // CreateBatchFile, so a nested call hands its caller's owner back.
    struct TRestoreOwner {
      QWidget* Previous;
      ~TRestoreOwner() { BatchDialogOwner() = Previous; }
    } restore{previous};
    app.LogonBatchFileCreator->CreateBatchFile();
  };
}

// Clears only the creator's dialog callback; the main window's command stays installed.
void RemoveBatchFileDialog() { TLogonBatchFileCreator::SetDialog({}); }
