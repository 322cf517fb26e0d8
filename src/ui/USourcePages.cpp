// The controls of the source pages.
#include "ui/USourcePages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "ui/USqlHighlighter.h"

namespace {

// Sets the Qt object name and hands back the same widget, so a control can be created, named and
// placed in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// The sample grid under a source and its note.
void AddDataGrid(TWizardDlg& page) {
  // The grid starts at two rows and two columns and cannot be edited, because it only shows a
  // sample of the source.
  auto* grid = Named(new QTableWidget(2, 2, &page), "grdData");
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  // Stretch factor 1 gives the grid the page's spare height, while the note under it keeps its
  // natural size.
  page.WorkArea()->addWidget(grid, 1);
  page.WorkArea()->addWidget(new QLabel("Max show 10 records in this grid", &page));
}

// "Schema" with its list and "Show Views".
void AddSourceSchemaRow(TWizardDlg& page) {
  auto* row = new QHBoxLayout;
  row->addWidget(Named(new QLabel("Schema", &page), "lblSourceSchema"));
  auto* schemas = Named(new QComboBox(&page), "cbbSourceSchema");
  // The minimum width keeps long schema names readable; the stretch added after the check box
  // pushes the row to the left.
  schemas->setMinimumWidth(200);
  row->addWidget(schemas);
  row->addWidget(Named(new QCheckBox("Show Views", &page), "chkShowViews"));
  row->addStretch(1);
  page.WorkArea()->addLayout(row);
}

}  // namespace

// The table page is laid out top to bottom: the schema row, the table row, then the sample grid
// and its note.
TOpenTableDlg::TOpenTableDlg() : TWizardDlg("OpenTableDlg") {
  AddSourceSchemaRow(*this);
  auto* row = new QHBoxLayout;
  row->addWidget(Named(new QLabel("Table", this), "lblSourceTable"));
  auto* tables = Named(new QComboBox(this), "cbbSourceTable");
  tables->setMinimumWidth(300);
  row->addWidget(tables);
  row->addStretch(1);
  WorkArea()->addLayout(row);
  AddDataGrid(*this);
}

// The query page has a caption row with the wrap toggle and "Show Data", then the SQL editor,
// which takes the spare height, and then the sample grid.
TOpenQueryDlg::TOpenQueryDlg() : TWizardDlg("OpenQueryDlg") {
  auto* row = new QHBoxLayout;
  row->addWidget(Named(new QLabel("Query", this), "lblQuery"));
  row->addStretch(1);
  auto* wrap = Named(new QToolButton(this), "btnWordWrap");
  wrap->setText("Word Wrap");
  wrap->setCheckable(true);
  row->addWidget(wrap);
  row->addWidget(Named(new QPushButton("Show Data", this), "btnGetFields"));
  WorkArea()->addLayout(row);
  auto* editor = Named(new QPlainTextEdit(this), "edtSql");
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  // No pointer to the highlighter is kept; it is handed the editor's document and colours its text
  // from then on.
  new TSqlHighlighter(editor->document());
  // With ActionsContextMenu the right-click menu lists the editor's own actions, which the loop
  // below adds.
  editor->setContextMenuPolicy(Qt::ActionsContextMenu);
  struct TEditAction {
    const char* Caption;
    void (QPlainTextEdit::*Slot)();
  };
  // Each entry pairs a caption with a QPlainTextEdit slot; the loop makes an action owned by the
  // editor, wires its trigger to that slot and adds it to the menu, in the order Cut, Copy, Paste,
  // Select All.
  for (TEditAction action : {TEditAction{"Cut", &QPlainTextEdit::cut},
                             {"Copy", &QPlainTextEdit::copy},
                             {"Paste", &QPlainTextEdit::paste},
                             {"Select All", &QPlainTextEdit::selectAll}}) {
    auto* item = new QAction(action.Caption, editor);
    connect(item, &QAction::triggered, editor, action.Slot);
    editor->addAction(item);
  }
  // The editor starts unwrapped, which matches the unchecked toggle; checking it wraps at the
  // widget's width and unchecking it returns to no wrap.
  connect(wrap, &QToolButton::toggled, editor, [editor](bool on) {
    editor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  });
  WorkArea()->addWidget(editor, 1);
  AddDataGrid(*this);
}

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg() : TWizardDlg("SelectSourceDBSchemaDlg") {
  AddSourceSchemaRow(*this);
  // The list starts with no rows; its two columns are headed "Include" and "Table", and the last
  // column stretches to the grid's width.
  auto* grid = Named(new QTableWidget(0, 2, this), "grdTableList");
  grid->setHorizontalHeaderLabels({"Include", "Table"});
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  WorkArea()->addWidget(grid, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(Named(new QPushButton("Select All", this), "btnSelectAll"));
  row->addWidget(Named(new QPushButton("Select None", this), "btnSelectNone"));
  row->addStretch(1);
  WorkArea()->addLayout(row);
  // This page is shown with FBack hidden.
  FBack->hide();
}
