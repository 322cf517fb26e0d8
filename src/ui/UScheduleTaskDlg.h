// The "Add Scheduled Task" dialog: the five cron time fields (daily at 02:00 unless changed) and
// the batch file with a browse button. OK checks the fields and the file and names the first
// one that is wrong; the dialog then stays open.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "ui/UCronSchedule.h"

class QLineEdit;

class TScheduleTaskDlg : public QDialog {
 public:
  explicit TScheduleTaskDlg(const std::string& batchFile, QWidget* parent = nullptr);

  TCronSchedule Schedule() const;
  // The batch file as a full path.
  std::string BatchFile() const;

 private:
  void BrowseBatchFile();
  void CheckAndAccept();

  std::array<QLineEdit*, TCronSchedule::FieldCount> FFields{};
  QLineEdit* FBatchFile;
};
