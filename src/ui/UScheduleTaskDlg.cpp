// The dialog that adds a scheduled batch file run.
#include "ui/UScheduleTaskDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/UStrings.h"
#include "ui/UScheduledTaskLine.h"
#include "ui/UUserInteraction.h"

namespace {

// These are the editor object names, indexed like TCronSchedule::Fields, so entry i names the
// editor of field i.
const char* const FieldEditNames[TCronSchedule::FieldCount] = {
    "edtMinute", "edtHour", "edtDayOfMonth", "edtMonth", "edtDayOfWeek"};

}  // namespace

TScheduleTaskDlg::TScheduleTaskDlg(const std::string& batchFile, QWidget* parent)
    : QDialog(parent) {
  setObjectName("ScheduleTaskDlg");
  setWindowTitle("Add Scheduled Task");
  // A default-constructed schedule gives each editor its starting text.
  TCronSchedule defaults;
  auto* fields = new QGridLayout;
  // Labels go in grid row 0 and editors in row 1, one column per field, so each field's name sits
  // above its editor.
  for (int i = 0; i < TCronSchedule::FieldCount; ++i) {
    auto* label = new QLabel(TCronSchedule::FieldNames()[i], this);
    FFields[i] = new QLineEdit(QString::fromStdString(defaults.Fields[i]), this);
    FFields[i]->setObjectName(FieldEditNames[i]);
    label->setBuddy(FFields[i]);
    fields->addWidget(label, 0, i);
    fields->addWidget(FFields[i], 1, i);
  }
  auto* hint = new QLabel(
      "Cron fields: * for every value, lists (1,15), ranges (1-5), steps (*/10).\n"
      "0 2 * * * runs daily at 02:00; 30 6 * * 1-5 runs on weekdays at 06:30.",
      this);

  FBatchFile = new QLineEdit(QString::fromStdString(batchFile), this);
  FBatchFile->setObjectName("edtBatchFile");
  FBatchFile->setMinimumWidth(420);
  auto* fileLabel = new QLabel("&Batch File:", this);
  fileLabel->setBuddy(FBatchFile);
  auto* browse = new QPushButton("...", this);
  browse->setObjectName("btnBrowseBatchFile");
  browse->setFixedWidth(browse->fontMetrics().horizontalAdvance("...") * 3);
  connect(browse, &QPushButton::clicked, this, [this] { BrowseBatchFile(); });
  auto* file = new QHBoxLayout;
  file->addWidget(fileLabel);
  file->addWidget(FBatchFile, 1);
  file->addWidget(browse);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("btnCancel");
  connect(ok, &QPushButton::clicked, this, [this] { CheckAndAccept(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(hint);
  layout->addLayout(file);
  layout->addLayout(buttons);
}

// Only blanks are trimmed here; whether the fields are valid is decided in CheckAndAccept.
TCronSchedule TScheduleTaskDlg::Schedule() const {
  TCronSchedule schedule;
  for (int i = 0; i < TCronSchedule::FieldCount; ++i)
    schedule.Fields[i] = TrimBlanks(FFields[i]->text().toStdString());
  return schedule;
}

std::string TScheduleTaskDlg::BatchFile() const {
  std::string name = TrimBlanks(FBatchFile->text().toStdString());
  // An empty name stays empty so that BatchFileProblem reports the missing name.
  if (name.empty()) return name;
  // cron starts in the home folder: a relative name would mean another file there.
  std::error_code error;
  // A relative name is resolved against the process's current folder and normalised:
  // "jobs/../run.sh" with the current folder /home/u gives "/home/u/run.sh". If absolute fails,
  // the trimmed text comes back unchanged, and BatchFileProblem then turns it down as not a full
  // path.
  std::filesystem::path absolute = std::filesystem::absolute(name, error);
  return error ? name : absolute.lexically_normal().string();
}

void TScheduleTaskDlg::BrowseBatchFile() {
  // The filter is written as "description|pattern", the same form as the session file filters.
  QString chosen = UserInteraction().OpenFileName(this, "Batch File (*.sh)|*.sh", "sh");
  if (!chosen.isEmpty()) FBatchFile->setText(chosen);
}

// The time fields are checked before the file, and only the first problem is reported. Focus moves
// to the editor at fault, and the dialog stays open until both checks pass.
void TScheduleTaskDlg::CheckAndAccept() {
  std::string message;
  // InvalidField returns the index of the first wrong field with its message, or a negative value
  // when every field is valid.
  int field = Schedule().InvalidField(message);
  if (field >= 0) {
    ShowMessage(this, message);
    FFields[field]->setFocus();
    return;
  }
  message = BatchFileProblem(BatchFile());
  if (!message.empty()) {
    ShowMessage(this, message);
    FBatchFile->setFocus();
    return;
  }
  accept();
}
