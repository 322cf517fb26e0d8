// The table map page of many-tables sessions (TItemMapDlg) and the "Map Fields" dialog that edits
// the field map of one table pair (TMapFieldsDlg).
#pragma once

#include <QDialog>

#include "ui/UWizardDlg.h"

class TItemMapDlg : public TWizardDlg {
 public:
  TItemMapDlg();
};

class TMapFieldsDlg : public QDialog {
 public:
  explicit TMapFieldsDlg(QWidget* parent = nullptr);
};
