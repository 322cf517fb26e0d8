// The rename dialog of the child-window tabs.
#include "ui/URenameTabDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TRenameTabDlg::TRenameTabDlg(const QString& current, QWidget* parent) : QDialog(parent) {
  setObjectName("RenameTabDlg");
  setWindowTitle("Rename Tab Name");
  auto* currentLabel = new QLabel("Current Tab name: ", this);
  FCurrent = new QLabel(current, this);
  FCurrent->setObjectName("lblCurrentName");
  auto* newLabel = new QLabel("&New Tab name: ", this);
  FNewName = new QLineEdit(current, this);
  FNewName->setObjectName("edtNewName");
  FNewName->setMinimumWidth(320);
  // Making the edit the label's buddy lets Alt+N move the focus to it.
  newLabel->setBuddy(FNewName);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOk");
  // Both button captions are set explicitly instead of relying on the platform's defaults.
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
  buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
  // accept and reject set the result of exec(), which tells the caller whether to read NewName.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QGridLayout(this);
  layout->addWidget(currentLabel, 0, 0);
  layout->addWidget(FCurrent, 0, 1);
  layout->addWidget(newLabel, 1, 0);
  layout->addWidget(FNewName, 1, 1);
  // The button box spans both grid columns.
  layout->addWidget(buttons, 2, 0, 1, 2);
  // The whole current name is selected, so typing replaces it.
  FNewName->selectAll();
}

// The text is returned exactly as typed, untrimmed; it may be empty or equal to the current name.
QString TRenameTabDlg::NewName() const { return FNewName->text(); }
