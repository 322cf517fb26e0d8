// The controls of the destination pages.
#include "ui/UDestPages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Sets the object name and hands back the same widget, so a control can be created, named and
// placed in a layout in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// Builds the schema label and combo box that both destination pages share. Both pages get the same
// names, "lblDestSchema" and "cbbDestSchema", and the row goes into the page's work area in the
// order of the call.
void AddDestSchemaRow(TWizardDlg& page) {
  auto* row = new QHBoxLayout;
  row->addWidget(Named(new QLabel("Schema", &page), "lblDestSchema"));
  auto* schemas = Named(new QComboBox(&page), "cbbDestSchema");
  schemas->setMinimumWidth(200);
  row->addWidget(schemas);
  // The stretch keeps the combo box at its own width on the left instead of spreading it over the
  // row.
  row->addStretch(1);
  page.WorkArea()->addLayout(row);
}

}  // namespace

// The grid starts with no rows and five columns. mapFieldsCaptions changes only the header
// captions: false gives "File Column" and "Table Field" as on the destination page, and true gives
// "Source Field" and "Destination Field". The grid gets stretch factor 1, so it takes the spare
// height and the button row below keeps its size.
void AddFieldMapControls(QWidget& owner, QVBoxLayout& layout, bool mapFieldsCaptions) {
  auto* grid = Named(new QTableWidget(0, 5, &owner), "grdFields");
  grid->setHorizontalHeaderLabels(
      mapFieldsCaptions
          ? QStringList{"Include", "Source Field", "Destination Field", "Date Format", "NULLIF"}
          : QStringList{"Include", "File Column", "Table Field", "Date/Number Format", "NULLIF"});
  // Row numbers are hidden, and the last column fills the remaining width.
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  layout.addWidget(grid, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(Named(new QPushButton("Select All", &owner), "btnSelectAll"));
  row->addWidget(Named(new QPushButton("Select None", &owner), "btnSelectNone"));
  row->addStretch(1);
  layout.addLayout(row);
}

// Builds the single-table page from the top down: schema row, table row with the create and
// refresh buttons, load type row, then the columns map.
TSetTableDlg::TSetTableDlg() : TWizardDlg("SetTableDlg") {
  AddDestSchemaRow(*this);
  auto* tableRow = new QHBoxLayout;
  tableRow->addWidget(new QLabel("Table", this));
  auto* tables = Named(new QComboBox(this), "cbbDestTable");
  tables->setMinimumWidth(300);
  tableRow->addWidget(tables);
  auto* newTable = Named(new QToolButton(this), "btnNewTable");
  // The tool buttons show only a symbol; the tooltip carries the action's name.
  newTable->setText("+");
  newTable->setToolTip("Create New Table");
  tableRow->addWidget(newTable);
  auto* refresh = Named(new QToolButton(this), "btnRefreshTables");
  refresh->setText("\u21bb");
  refresh->setToolTip("Refresh Tables");
  tableRow->addWidget(refresh);
  tableRow->addStretch(1);
  WorkArea()->addLayout(tableRow);

  auto* loadRow = new QHBoxLayout;
  loadRow->addWidget(new QLabel("Load Type ", this));
  auto* loadTypes = Named(new QComboBox(this), "cbbLoadType");
  loadTypes->addItems({"Append", "Replace", "Update", "Upsert"});
  loadRow->addWidget(loadTypes);
  auto* keyLabel = Named(new QLabel("Update Key", this), "lblUpdateKey");
  auto* keys = Named(new QComboBox(this), "cbbUpdateKey");
  keys->setMinimumWidth(150);
  // The update key label and box start hidden. They are still added to the load row, so showing
  // them later puts them right after the load type.
  keyLabel->hide();
  keys->hide();
  loadRow->addWidget(keyLabel);
  loadRow->addWidget(keys);
  loadRow->addStretch(1);
  WorkArea()->addLayout(loadRow);

  WorkArea()->addWidget(new QLabel("Columns Map", this));
  // false selects the destination page's captions for the field-map headers.
  AddFieldMapControls(*this, *WorkArea(), false);
}

// Builds the many-tables page: schema row, a one-column table list that takes the spare height,
// the import type radio group, and the table style row.
TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg() : TWizardDlg("SelectDestDBSchemaDlg") {
  AddDestSchemaRow(*this);
  auto* grid = Named(new QTableWidget(0, 1, this), "grdTableList");
  grid->setHorizontalHeaderLabels({"Table"});
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->verticalHeader()->hide();
  // NoEditTriggers keeps the listed table names from being edited in place.
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  WorkArea()->addWidget(grid, 1);
  WorkArea()->addWidget(Named(new QLabel("Import Type", this), "lblSaveType"));
  auto* group = Named(new QGroupBox(this), "rgConvertType");
  auto* row = new QHBoxLayout(group);
  for (const char* caption : {"Replace", "Append", "Struct Only"}) {
    auto* radio = new QRadioButton(caption, group);
    // Each radio button is named "rb" plus its caption without spaces, so "Struct Only" becomes
    // "rbStructOnly". The lookup of "rbReplace" below depends on this naming.
    radio->setObjectName(QString("rb") + QString(caption).remove(' '));
    row->addWidget(radio);
  }
  // Replace is checked at start, so the group opens with a selection.
  group->findChild<QRadioButton*>("rbReplace")->setChecked(true);
  WorkArea()->addWidget(group);
  // The style of the tables "To Be Created" (PostgreSQL targets).
  auto* styleRow = new QHBoxLayout;
  auto* styleLabel = Named(new QLabel("Table Style", this), "lblTableStyle");
  auto* style = Named(new QComboBox(this), "cbbTableStyle");
  style->addItems({"classic", "native"});
  style->setToolTip(
      "classic: the program's type map and names; native: PostgreSQL's names and exact types, "
      "NOT NULL, identity columns, indexes and foreign keys");
  // The label is made the style box's buddy, so the two belong together for focus.
  styleLabel->setBuddy(style);
  styleRow->addWidget(styleLabel);
  styleRow->addWidget(style);
  styleRow->addStretch(1);
  WorkArea()->addLayout(styleRow);
}
