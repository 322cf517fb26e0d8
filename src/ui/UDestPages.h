// The destination pages: one table with its load type and the field map (TSetTableDlg), or a
// schema that receives many tables (TSelectDestDBSchemaDlg).
#pragma once

#include "ui/UWizardDlg.h"

class QVBoxLayout;

class TSetTableDlg : public TWizardDlg {
 public:
  TSetTableDlg();
};

class TSelectDestDBSchemaDlg : public TWizardDlg {
 public:
  TSelectDestDBSchemaDlg();
};

// The field-map grid "grdFields" with "Select All" and "Select None"; the "Map Fields" dialog
// names the source and destination columns differently from the destination page.
void AddFieldMapControls(QWidget& owner, QVBoxLayout& layout, bool mapFieldsCaptions);
