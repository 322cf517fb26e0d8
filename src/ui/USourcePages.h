// The source pages of the wizards: a table (TOpenTableDlg), a query (TOpenQueryDlg) or a set of
// tables of one schema (TSelectSourceDBSchemaDlg). They hold the named controls only; the
// controllers fill and read them.
#pragma once

#include "ui/UWizardDlg.h"

class TOpenTableDlg : public TWizardDlg {
 public:
  TOpenTableDlg();
};

class TOpenQueryDlg : public TWizardDlg {
 public:
  TOpenQueryDlg();
};

class TSelectSourceDBSchemaDlg : public TWizardDlg {
 public:
  TSelectSourceDBSchemaDlg();
};
