// The controls of the table map page and of the "Map Fields" dialog.
#include "ui/UItemMapDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/UDestPages.h"

// The seven columns follow the order of TNToNItemMapController's column enum, colInclude through
// colSql, so the controller's column numbers index these headers directly.
TItemMapDlg::TItemMapDlg() : TWizardDlg("ItemMapDlg") {
  // The grid starts with no rows; the SQL column, last, is stretched to take the spare width.
  auto* grid = new QTableWidget(0, 7, this);
  grid->setObjectName("grdTables");
  // The last column: "View SQL" of a table "To Be Created".
  grid->setHorizontalHeaderLabels(
      {"Include", "Source Item", "Destination Item", "Fields", "Result", "Rows", "SQL"});
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  WorkArea()->addWidget(grid, 1);
  auto* row = new QHBoxLayout;
  // Each pair gives a button's caption and object name; both buttons are created hidden, and
  // nothing in this constructor shows them.
  for (auto [caption, name] :
       {std::pair{"Select All", "btnSelectAll"}, {"Select None", "btnSelectNone"}}) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->hide();
    row->addWidget(button);
  }
  row->addStretch(1);
  WorkArea()->addLayout(row);
}

TMapFieldsDlg::TMapFieldsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("MapFieldsDlg");
  setWindowTitle("Map Fields");
  auto* layout = new QVBoxLayout(this);
  AddFieldMapControls(*this, *layout, true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("btnOK");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("btnCancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  // OK and Cancel end the dialog's modal run as accepted or rejected, the result a caller of exec
  // sees.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(700, 450);
}
