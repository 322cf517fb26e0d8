// The "Scheduled Tasks" window: the crontab lines that run batch files of this program (schedule
// and batch file), "Add" (the schedule dialog), "Remove" (after a Yes/No question) and "Close".
// Lines of the crontab it did not write are neither shown nor changed.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "ui/UCrontab.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class TScheduledTasksDlg : public QDialog {
 public:
  explicit TScheduledTasksDlg(std::unique_ptr<TCrontab> crontab, QWidget* parent = nullptr);
  ~TScheduledTasksDlg() override;

  // Opens the schedule dialog with the batch file filled in as soon as the window shows.
  void AddOnShow(const std::string& batchFile);
  // The schedule dialog with the batch file filled in; adds the task when it is accepted.
  void AddTask(const std::string& batchFile);
  void RemoveSelectedTask();
  // Reads the crontab again; a failure is shown in the window.
  void Refresh();

  const std::vector<TScheduledTask>& Tasks() const { return FTasks; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateButtons();

  std::unique_ptr<TCrontab> FCrontab;
  std::vector<TScheduledTask> FTasks;
  bool FCrontabReadable = false;
  bool FAddPending = false;
  std::string FPendingBatchFile;
  QTreeWidget* FList;
  QLabel* FStatus;
  QPushButton* FAdd;
  QPushButton* FRemove;
};

// Makes the main window's "Scheduled Tasks" command and the batch file dialog's
// "Create && Schedule Task" open this window.
void InstallScheduledTasksWindow();
