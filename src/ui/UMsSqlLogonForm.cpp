// The SQL Server logon panel's controls and their copying to and from the logon options.
#include "ui/UMsSqlLogonForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "database/mssql/UMsSqlDBLogonOption.h"
#include "platform/UStrings.h"
#include "ui/UDropDownComboBox.h"

// Sets up the panel in three steps: first it adds the authentication choice to the base panel's
// controls, then it lays out the rows and tab order, and last it ties the enabled state of the
// user fields to the authentication entry.
TMsSqlLogonForm::TMsSqlLogonForm(QWidget* parent) : TDBLogonForm(parent) {
  setObjectName("MsSqlLogonForm");
  // 1433 is what the panel shows until ShowOption fills it from an option. ShowOption also falls
  // back to it when the stored port is not a number.
  edtPort->setValue(1433);
  cbbDatabase->setEditText("master");
  lblAuthentication = new QLabel("&Authentication", this);
  lblAuthentication->setObjectName("lblAuthentication");
  cbbAuthentication = new QComboBox(this);
  cbbAuthentication->setObjectName("cbbAuthentication");
  // The order of the two entries matters: ApplyAuthenticationRule treats index 0 as Windows
  // authentication, and StoreOption saves the entry's text, which ShowOption later looks up again.
  cbbAuthentication->addItem(TMsSqlDBLogonOption::WindowsAuthentication);
  cbbAuthentication->addItem(TMsSqlDBLogonOption::ServerAuthentication);
  // A SQL Server login is what reaches a server from here; Windows authentication is chosen.
  cbbAuthentication->setCurrentIndex(1);
  lblAuthentication->setBuddy(cbbAuthentication);

  AddRow(Label1, cbbRecentDatabases);
  AddRow(lbServer, edServer);
  AddRow(lblPort, edtPort);
  AddRow(lblAuthentication, cbbAuthentication);
  AddRow(lbUsername, edUsername);
  AddRow(lbPassword, edPassword);
  AddRow(nullptr, chkSavePassword);
  AddRow(lbDatabase, cbbDatabase);
  FinishLayout();
  // The tab order repeats the top-to-bottom sequence of the rows above, ending at the base panel's
  // Connect and Help buttons.
  setTabOrder(cbbRecentDatabases, edServer);
  setTabOrder(edServer, edtPort);
  setTabOrder(edtPort, cbbAuthentication);
  setTabOrder(cbbAuthentication, edUsername);
  setTabOrder(edUsername, edPassword);
  setTabOrder(edPassword, chkSavePassword);
  setTabOrder(chkSavePassword, cbbDatabase);
  setTabOrder(cbbDatabase, btnConnect);
  setTabOrder(btnConnect, btnHelp);

  // The rule runs again on each change of the authentication entry, including changes made by
  // ShowOption. The direct call after it sets the first state, because index 1 was chosen before
  // this connection existed.
  connect(cbbAuthentication, &QComboBox::currentIndexChanged, this,
          [this] { ApplyAuthenticationRule(); });
  ApplyAuthenticationRule();
}

void TMsSqlLogonForm::ApplyAuthenticationRule() {
  // Only index 0 counts as Windows authentication. Any other index, including -1 when nothing is
  // selected, leaves user, password and save-password enabled.
  bool windows = cbbAuthentication->currentIndex() == 0;
  for (QWidget* control : {static_cast<QWidget*>(edUsername), static_cast<QWidget*>(edPassword),
                           static_cast<QWidget*>(chkSavePassword)})
    control->setEnabled(!windows);
  // A disabled user or password box gets the panel's button colour as its background. An enabled
  // one gets the normal base colour back, which undoes an earlier switch.
  for (QLineEdit* box : {edUsername, edPassword}) {
    QPalette boxPalette = box->palette();
    boxPalette.setColor(QPalette::Base,
                        palette().color(windows ? QPalette::Button : QPalette::Base));
    box->setPalette(boxPalette);
  }
}

void TMsSqlLogonForm::ShowOption(TDBLogonOption& option) {
  auto& mssql = dynamic_cast<TMsSqlDBLogonOption&>(option);
  edUsername->setText(QString::fromStdString(mssql.Username));
  edPassword->setText(QString::fromStdString(mssql.Password));
  chkSavePassword->setChecked(mssql.SavePassword);
  edServer->setText(QString::fromStdString(mssql.Server));
  int port = 0;
  // The port is trimmed and parsed as an integer. For example " 1500 " shows 1500, while "abc" or
  // an empty port shows 1433.
  edtPort->setValue(TryStrToInt(TrimBlanks(mssql.Port), port) ? port : 1433);
  cbbDatabase->setEditText(QString::fromStdString(mssql.Database));
  // The stored authentication must match an entry's text exactly, case included. If none matches,
  // findText gives -1 and no entry is selected, which ApplyAuthenticationRule treats like server
  // authentication.
  cbbAuthentication->setCurrentIndex(cbbAuthentication->findText(
      QString::fromStdString(mssql.Authentication), Qt::MatchFixedString | Qt::MatchCaseSensitive));
  // This direct call is needed because setCurrentIndex emits no change signal when the index stays
  // the same.
  ApplyAuthenticationRule();
}

void TMsSqlLogonForm::StoreOption(TDBLogonOption& option) {
  auto& mssql = dynamic_cast<TMsSqlDBLogonOption&>(option);
  mssql.Username = TrimBlanks(edUsername->text().toStdString());
  mssql.Password = edPassword->text().toStdString();  // blanks may belong to a password
  mssql.Server = TrimBlanks(edServer->text().toStdString());
  mssql.Database = TrimBlanks(cbbDatabase->currentText().toStdString());
  mssql.SavePassword = chkSavePassword->isChecked();
  // The port is stored as text, so a value read back by ShowOption goes through the same integer
  // parse.
  mssql.Port = std::to_string(edtPort->value());
  // This saves the entry's display text, which is the same text ShowOption searches for.
  mssql.Authentication = cbbAuthentication->currentText().toStdString();
}
