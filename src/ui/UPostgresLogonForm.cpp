// The PostgreSQL logon panel's controls and their copying to and from the logon options.
#include "ui/UPostgresLogonForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "database/postgres/UPostgresDBLogonOption.h"
#include "platform/UStrings.h"
#include "platform/UUserFolders.h"
#include "ui/UDropDownComboBox.h"

namespace {

// A Boolean held as text: "True", "-1" and "1" read as true, anything else as false.
bool BooleanText(const std::string& text) {
  // Blanks are trimmed first, so " 1 " and "True " count as true; the comparison with "True" goes
  // through SameText, while "-1" and "1" must match exactly.
  std::string value = TrimBlanks(text);
  return SameText(value, "True") || value == "-1" || value == "1";
}

}  // namespace

TPostgresLogonForm::TPostgresLogonForm(QWidget* parent) : TDBLogonForm(parent) {
  setObjectName("PostgresLogonForm");
  // These are defaults for a blank form; ShowOption overwrites every one of them when an option is
  // loaded.
  edtPort->setValue(5432);
  cbbDatabase->setEditText("postgres");
  // PostgreSQL's own default user is the login name.
  edUsername->setText(QString::fromStdString(UserLoginName()));
  // The checkbox is created here rather than in the base form and starts checked, so a new logon
  // asks for Unicode unless the user clears it.
  chkUseUnicode = new QCheckBox("Use U&nicode", this);
  chkUseUnicode->setObjectName("chkUseUnicode");
  chkUseUnicode->setChecked(true);

  // Rows are added in display order, with the Unicode checkbox directly under the save-password
  // box; FinishLayout is called only after the last row.
  AddRow(Label1, cbbRecentDatabases);
  AddRow(lbServer, edServer);
  AddRow(lblPort, edtPort);
  AddRow(lbUsername, edUsername);
  AddRow(lbPassword, edPassword);
  AddRow(nullptr, chkSavePassword);
  AddRow(nullptr, chkUseUnicode);
  AddRow(lbDatabase, cbbDatabase);
  FinishLayout();
  // The tab chain follows the visual order of the rows and ends on the Connect and Help buttons.
  setTabOrder(cbbRecentDatabases, edServer);
  setTabOrder(edServer, edtPort);
  setTabOrder(edtPort, edUsername);
  setTabOrder(edUsername, edPassword);
  setTabOrder(edPassword, chkSavePassword);
  setTabOrder(chkSavePassword, chkUseUnicode);
  setTabOrder(chkUseUnicode, cbbDatabase);
  setTabOrder(cbbDatabase, btnConnect);
  setTabOrder(btnConnect, btnHelp);
}

void TPostgresLogonForm::ShowOption(TDBLogonOption& option) {
  auto& postgres = dynamic_cast<TPostgresDBLogonOption&>(option);
  edUsername->setText(QString::fromStdString(postgres.Username));
  edPassword->setText(QString::fromStdString(postgres.Password));
  chkSavePassword->setChecked(postgres.SavePassword);
  edServer->setText(QString::fromStdString(postgres.Server));
  int port = 0;
  // A blank or non-numeric stored port falls back to 5432: " 5433 " shows 5433, while "" or "54x"
  // shows 5432.
  edtPort->setValue(TryStrToInt(TrimBlanks(postgres.Port), port) ? port : 5432);
  cbbDatabase->setEditText(QString::fromStdString(postgres.Database));
  chkUseUnicode->setChecked(BooleanText(postgres.UseUnicode));
}

void TPostgresLogonForm::StoreOption(TDBLogonOption& option) {
  auto& postgres = dynamic_cast<TPostgresDBLogonOption&>(option);
  postgres.Username = TrimBlanks(edUsername->text().toStdString());
  postgres.Password = edPassword->text().toStdString();  // blanks may belong to a password
  postgres.Server = TrimBlanks(edServer->text().toStdString());
  postgres.Database = TrimBlanks(cbbDatabase->currentText().toStdString());
  postgres.SavePassword = chkSavePassword->isChecked();
  // The port is stored as the spin box's text, not its integer value; ShowOption trims and parses
  // it back.
  postgres.Port = edtPort->text().toStdString();
  // Written as "True" or "False"; BooleanText reads "True" back as true and "False" as false.
  postgres.UseUnicode = chkUseUnicode->isChecked() ? "True" : "False";
}
