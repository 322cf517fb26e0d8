// The scheduled tasks window and its place among the session commands.
#include "ui/UScheduledTasksDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/UPlatformError.h"
#include "ui/UScheduleTaskDlg.h"
#include "ui/USessionCommands.h"
#include "ui/UUserInteraction.h"

// The window takes ownership of the crontab and reads it at once, so the list is filled before it
// is shown.
TScheduledTasksDlg::TScheduledTasksDlg(std::unique_ptr<TCrontab> crontab, QWidget* parent)
    : QDialog(parent), FCrontab(std::move(crontab)) {
  setObjectName("ScheduledTasksDlg");
  setWindowTitle("Scheduled Tasks");
  FList = new QTreeWidget(this);
  FList->setObjectName("lvTasks");
  FList->setHeaderLabels({"Schedule", "Batch File"});
  FList->setRootIsDecorated(false);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->header()->setStretchLastSection(true);
  FList->setColumnWidth(0, 140);
  // Long paths lose their middle, so both the start and the file name stay visible.
  FList->setTextElideMode(Qt::ElideMiddle);  // the file name at the end stays readable
  connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  FStatus = new QLabel(this);
  FStatus->setObjectName("lblStatus");
  FStatus->setWordWrap(true);
  // The status label is shown only while the crontab cannot be read.
  FStatus->hide();

  FAdd = new QPushButton("&Add...", this);
  FAdd->setObjectName("btnAdd");
  FRemove = new QPushButton("&Remove", this);
  FRemove->setObjectName("btnRemove");
  auto* close = new QPushButton("Close", this);
  close->setObjectName("btnClose");
  connect(FAdd, &QPushButton::clicked, this, [this] { AddTask(""); });
  connect(FRemove, &QPushButton::clicked, this, [this] { RemoveSelectedTask(); });
  // Close just accepts; nothing is pending, because Add and Remove write the crontab straight
  // away.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FAdd);
  buttons->addWidget(FRemove);
  buttons->addStretch(1);
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FList, 1);
  layout->addWidget(FStatus);
  layout->addLayout(buttons);
  resize(640, 320);
  Refresh();
}

TScheduledTasksDlg::~TScheduledTasksDlg() = default;

void TScheduledTasksDlg::Refresh() {
  // The list and FTasks are both cleared first, so a failed read leaves both empty.
  FList->clear();
  FTasks.clear();
  try {
    FTasks = FCrontab->Tasks();
    FCrontabReadable = true;
    FStatus->clear();
    FStatus->hide();
  } catch (const std::exception& e) {
    // The error text stays in the status label; AddTask later shows it again as the reason it
    // cannot add.
    FCrontabReadable = false;
    FStatus->setText(e.what());
    FStatus->show();
  }
  // Rows are created in FTasks order, and RemoveSelectedTask relies on this to map a row index to
  // its task.
  for (const TScheduledTask& task : FTasks) {
    auto* item = new QTreeWidgetItem(
        FList, {QString::fromStdString(task.Schedule), QString::fromStdString(task.BatchFile)});
    item->setToolTip(1, QString::fromStdString(task.BatchFile));
  }
  UpdateButtons();
}

void TScheduledTasksDlg::UpdateButtons() {
  FAdd->setEnabled(FCrontabReadable);
  // Remove needs a current item that is also selected, since the current item can remain after the
  // selection is cleared.
  FRemove->setEnabled(FCrontabReadable && FList->currentItem() != nullptr &&
                      FList->currentItem()->isSelected());
}

// This only sets a flag; the add runs from showEvent, because the window is not on the screen
// until the modal run starts.
void TScheduledTasksDlg::AddOnShow(const std::string& batchFile) {
  FAddPending = true;
  FPendingBatchFile = batchFile;
}

void TScheduledTasksDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!FAddPending) return;
  // The flag is reset first, so a later show of the same window does not open the schedule dialog
  // again.
  FAddPending = false;
  // After the window is on the screen, so that the schedule dialog opens over it.
  QMetaObject::invokeMethod(
      this, [this] { AddTask(FPendingBatchFile); }, Qt::QueuedConnection);
}

void TScheduledTasksDlg::AddTask(const std::string& batchFile) {
  // With the crontab unreadable, the stored read error is shown instead of the schedule dialog.
  if (!FCrontabReadable) {
    ShowError(this, FStatus->text().toStdString());
    return;
  }
  TScheduleTaskDlg dialog(batchFile, this);
  if (ExecModal(dialog) != QDialog::Accepted) return;
  try {
    FCrontab->AddTask(dialog.Schedule(), dialog.BatchFile());
  } catch (const std::exception& e) {
    ShowError(this, e.what());
  }
  // The list is read again even after a failed add, so it always shows what the crontab holds.
  Refresh();
  // The new line is the crontab's last.
  if (FList->topLevelItemCount() > 0)
    FList->setCurrentItem(FList->topLevelItem(FList->topLevelItemCount() - 1));
}

void TScheduledTasksDlg::RemoveSelectedTask() {
  // indexOfTopLevelItem gives -1 when there is no current item, and the range check covers that
  // case.
  int row = FList->indexOfTopLevelItem(FList->currentItem());
  if (row < 0 || row >= static_cast<int>(FTasks.size())) return;
  // The task is copied because Refresh at the end rebuilds FTasks.
  const TScheduledTask task = FTasks[static_cast<size_t>(row)];
  if (!UserInteraction().Message(
          this, TMessageKind::Question, ApplicationTitle,
          QString::fromStdString("Remove the scheduled task \"" + task.Schedule + "\" running \"" +
                                 task.BatchFile + "\"?")))
    return;
  try {
    FCrontab->RemoveTask(task);
  } catch (const std::exception& e) {
    ShowError(this, e.what());
  }
  Refresh();
}

void InstallScheduledTasksWindow() {
  // Each opening builds a fresh TCrontab, so every window reads the crontab anew. An empty
  // batchFile opens the list without an add.
  auto open = [](QWidget* owner, const std::string& batchFile) {
    TScheduledTasksDlg window(std::make_unique<TCrontab>(),
                              owner != nullptr ? owner : QApplication::activeWindow());
    if (!batchFile.empty()) window.AddOnShow(batchFile);
    ExecModal(window);
  };
  // The plain command reuses the same window with no batch file.
  SessionCommands().ScheduledTasks = [open](QWidget* owner) { open(owner, ""); };
  SessionCommands().ScheduleBatchFile = open;
}
