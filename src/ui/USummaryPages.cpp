// The controls of the summary pages.
#include "ui/USummaryPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <climits>

namespace {

// Sets the Qt object name and returns the same pointer, so a control can be created, named and
// laid out in one expression; the UI packages find the controls by these names.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// The row counts and the error limit are whole numbers from 0 up to INT_MAX, so the boxes never
// offer a negative value.
QSpinBox* WholeNumberBox(QWidget* parent, const char* name) {
  auto* box = Named(new QSpinBox(parent), name);
  box->setRange(0, INT_MAX);
  return box;
}

}  // namespace

// Top to bottom the page holds the read-only summary, the preview grid (only when withPreview is
// set) and a grid of the row, error and log controls.
TSimpleSummaryDlg::TSimpleSummaryDlg(const QString& windowName, bool withPreview)
    : TWizardDlg(windowName) {
  WorkArea()->addWidget(Named(new QLabel("Summary", this), "lbl1"));
  auto* summary = Named(new QPlainTextEdit(this), "memSummary");
  summary->setReadOnly(true);
  WorkArea()->addWidget(summary, 1);
  if (withPreview) {
    WorkArea()->addWidget(Named(new QLabel("Preview", this), "Label2"));
    auto* preview = Named(new QTableWidget(2, 2, this), "grdPreview");
    // Sections of 16 pixels keep the sample rows and columns compact; the row numbers are hidden
    // and the cells cannot be edited.
    preview->horizontalHeader()->setDefaultSectionSize(16);
    preview->verticalHeader()->setDefaultSectionSize(16);
    preview->verticalHeader()->hide();
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    WorkArea()->addWidget(preview, 1);
  }
  auto* grid = new QGridLayout;
  // Row 0 of the grid is the rows choice ("All" or "Part"), the count to convert and the rows to
  // skip, in columns 0 to 4.
  grid->addWidget(Named(new QLabel("Convert Rows ", this), "lbl2"), 0, 0);
  auto* rows = Named(new QComboBox(this), "cbbConvertRows");
  rows->addItems({"All", "Part"});
  grid->addWidget(rows, 0, 1);
  grid->addWidget(WholeNumberBox(this, "edtConvertRows"), 0, 2);
  grid->addWidget(Named(new QLabel("Skip Rows", this), "lblSkipRows"), 0, 3);
  grid->addWidget(WholeNumberBox(this, "edtSkipRows"), 0, 4);
  grid->addWidget(Named(new QLabel("Errors to allow", this), "lblErrorsToAllow"), 1, 0);
  grid->addWidget(WholeNumberBox(this, "edtErrorsToAllow"), 1, 1);
  grid->addWidget(Named(new QLabel("Log File", this), "Label1"), 2, 0);
  auto* logRow = new QHBoxLayout;
  auto* logFile = Named(new QLineEdit(this), "edtLogFile");
  logRow->addWidget(logFile, 1);
  auto* choose = Named(new QToolButton(this), "btnLogFile");
  choose->setText("...");
  logRow->addWidget(choose);
  // The log file edit and its "..." button share one cell spanning columns 1 to 4, and the edit
  // takes the spare width.
  grid->addLayout(logRow, 2, 1, 1, 4);
  // After each item the copy is compared with its source, row counts and every value.
  grid->addWidget(Named(new QCheckBox("Verify the copy", this), "chkVerify"), 3, 1, 1, 4);
  // The empty column 5 takes all extra width, so columns 0 to 4 keep their natural sizes.
  grid->setColumnStretch(5, 1);
  WorkArea()->addLayout(grid);
}
