// "Rename Tab Name": shows a child window's current tab caption and asks for a new one.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

class TRenameTabDlg : public QDialog {
 public:
  explicit TRenameTabDlg(const QString& current, QWidget* parent = nullptr);
  QString NewName() const;
  QLineEdit* NameEdit() const { return FNewName; }

 private:
  QLabel* FCurrent;
  QLineEdit* FNewName;
};
