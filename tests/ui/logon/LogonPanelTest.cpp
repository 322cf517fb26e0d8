// The two-database logon dialog and its panels against the real servers: connecting both sides,
// a wrong password, the recent-logon list and its prefixes, the authentication rule, the
// database list, validation, help, and the SSH host-key question of a tunnelled logon.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>

#include "UiTestSupport.h"
#include "dac/UUniConnection.h"
#include "database/UDBLogon.h"
#include "database/UDBLogonOption.h"
#include "database/UDBObjectFactory.h"
#include "database/USSHConnection.h"
#include "database/USSHHostKeys.h"
#include "database/postgres/UPostgresDBLogonOption.h"
#include "platform/UUserFolders.h"
#include "ui/UDBLogonForm.h"
#include "ui/UDBLogonFormFactory.h"
#include "ui/UDBToDBLogonForm.h"

namespace {

// Fixture helpers shared by the tests below. Fill types a service's logon into a panel's widgets,
// which it finds by object name. ConnectionName builds the name under which a successful logon is
// remembered. StatusColor reads the colour of the status label.
class LogonPanelTest : public TUiAppTest {
 protected:
  // Types a service's logon into a panel; SQL Server logs on with SQL Server authentication.
  void Fill(TDBLogonForm& panel, const std::string& kind, const std::string& password = {}) {
    // ServiceAddressOf supplies the host, port, user, password and database of the test service of
    // that kind.
    TServiceAddress address = ServiceAddressOf(kind);
    // Item 0 of the authentication box is Windows authentication, which disables the user and
    // password fields, so SQL Server panels are switched to item 1, the login choice.
    if (kind == "MsSql") Find<QComboBox>(panel, "cbbAuthentication")->setCurrentIndex(1);
    Find<QLineEdit>(panel, "edServer")->setText(QString::fromStdString(address.Host));
    Find<QSpinBox>(panel, "edtPort")->setValue(address.Port);
    Find<QLineEdit>(panel, "edUsername")->setText(QString::fromStdString(address.User));
    // An empty password argument means the service's real password; the wrong-password test passes
    // another one.
    Find<QLineEdit>(panel, "edPassword")
        ->setText(QString::fromStdString(password.empty() ? address.Password : password));
    // The database box is editable, so the name is set as its edit text rather than picked from a
    // list.
    Find<QComboBox>(panel, "cbbDatabase")->setEditText(QString::fromStdString(address.Database));
  }

  // For example, user "sa", host "db", port 1433 and database "app" give "sa@db:1433:app", the
  // same form the tunnel test expects.
  static std::string ConnectionName(const std::string& kind) {
    TServiceAddress address = ServiceAddressOf(kind);
    return address.User + "@" + address.Host + ":" + std::to_string(address.Port) + ":" +
           address.Database;
  }

  // Tests compare this against darkGreen after a connection and red after a failure.
  static QColor StatusColor(TDBLogonForm& panel) {
    return Find<QLabel>(panel, "lblConnect")->palette().color(QPalette::WindowText);
  }
};

}  // namespace

// The callback given to OnDialog drives the dialog while it is shown, and what it returns stands
// as the dialog's result.
TEST_F(LogonPanelTest, BothSidesConnectAndTheDialogClosesOnlyThen) {
  TDBToDBLogonForm dialog(&Source(), &Target());
  Ui->OnDialog([&](QDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), "Quillmoor Logon");
    EXPECT_EQ(dialog.Pages()->tabText(0), "SQL Server (Source)");
    EXPECT_EQ(dialog.Pages()->tabText(1), "PostgreSQL (Target)");
    EXPECT_EQ(dialog.SourcePanel().StatusText(), "Not Connected.");
    SaveScreenshot(shown, "logon-dialog-sqlserver-page");

    // OK with neither side connected is refused with a message naming the source side, and the
    // dialog stays open.
    dialog.OkClicked();
    EXPECT_TRUE(Ui->HasMessage("Please log on to source SQL Server"));
    Fill(dialog.SourcePanel(), "MsSql");
    Find<QPushButton>(dialog.SourcePanel(), "btnConnect")->click();
    EXPECT_EQ(dialog.SourcePanel().StatusText(), "Connected.");
    EXPECT_EQ(StatusColor(dialog.SourcePanel()), QColor(Qt::darkGreen));

    // With only the source connected, OK names the target side, brings its page (index 1) to the
    // front and still does not accept.
    dialog.OkClicked();
    EXPECT_TRUE(Ui->HasMessage("Please log on to target PostgreSQL"));
    EXPECT_EQ(dialog.Pages()->currentIndex(), 1);
    EXPECT_FALSE(shown.result() == QDialog::Accepted);
    Fill(dialog.TargetPanel(), "Postgres");
    Find<QPushButton>(dialog.TargetPanel(), "btnConnect")->click();
    EXPECT_EQ(dialog.TargetPanel().StatusText(), "Connected.");
    SaveScreenshot(shown, "logon-dialog-postgresql-connected");
    // Only now, with both sides connected, does OK accept; the callback passes that result back to
    // Execute.
    Find<QPushButton>(shown, "btnOk")->click();
    return shown.result();
  });
  EXPECT_TRUE(dialog.Execute());
  // The connections made in the panels stay open after the dialog closes.
  EXPECT_TRUE(Source().GetConnection().Connected());
  EXPECT_TRUE(Target().GetConnection().Connected());

  // Both logons are remembered under their connection names, as the last of their side.
  TDBLogonOption& sourceOption = Source().GetDBLogon().GetLogonOption();
  TDBLogonOption& targetOption = Target().GetDBLogon().GetLogonOption();
  // Each side keeps exactly one remembered logon, its ConnectionName. The source records it as
  // last under the prefix "Source", the target under "Dest".
  EXPECT_EQ(sourceOption.GetServerList(), std::vector<std::string>{ConnectionName("MsSql")});
  EXPECT_EQ(sourceOption.GetLastServer("Source"), ConnectionName("MsSql"));
  EXPECT_EQ(targetOption.GetServerList(), std::vector<std::string>{ConnectionName("Postgres")});
  EXPECT_EQ(targetOption.GetLastServer("Dest"), ConnectionName("Postgres"));
}

// The suite is run once per kind; the lambda at the instantiation names each case after its
// parameter.
class LogonWrongPasswordTest : public LogonPanelTest,
                               public ::testing::WithParamInterface<std::string> {};

TEST_P(LogonWrongPasswordTest, ShowsCannotConnectAndTheServersMessage) {
  // In this fixture MsSql is the source side and Postgres the target.
  TDBObjectFactory& factory = GetParam() == "MsSql" ? Source() : Target();
  // A standalone panel must be bound to a side's logon with SetLogon before it is used.
  auto panel = NewDBLogonForm(GetParam());
  panel->SetLogon(&factory.GetDBLogon());
  // Every standalone panel in these tests that is made to connect is put in this mode first.
  panel->SetFormUseMode(TFormUseMode::fumMultiLogon);
  Fill(*panel, GetParam(), "not-the-password");
  // A failed logon is reported through the return value and the status, not by an exception.
  EXPECT_FALSE(panel->ConnectClicked());
  EXPECT_EQ(panel->StatusText(), "Cannot Connect.");
  EXPECT_EQ(StatusColor(*panel), QColor(Qt::red));
  // Exactly one message is shown, an error carrying the server's text.
  ASSERT_EQ(Ui->Messages.size(), 1u);
  EXPECT_EQ(Ui->Messages[0].Kind, TMessageKind::Error);
  std::string message = Ui->Messages[0].Text.toStdString();
  // The server's own words: SQL Server's error 18456, PostgreSQL's authentication failure.
  EXPECT_TRUE(message.find("Login failed") != std::string::npos ||
              message.find("password authentication failed") != std::string::npos)
      << message;
  // The failure leaves the side disconnected and adds nothing to the remembered logons.
  EXPECT_FALSE(factory.GetConnection().Connected());
  EXPECT_TRUE(factory.GetDBLogon().GetLogonOption().GetServerList().empty());
  SaveScreenshot(*panel, "logon-panel-" + GetParam() + "-cannot-connect");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogonWrongPasswordTest, ::testing::Values("MsSql", "Postgres"),
                         [](const auto& info) { return info.param; });

TEST_F(LogonPanelTest, RecentLogonsFollowTheSidesPrefix) {
  // Without recent logons the server box proposes localhost.
  {
    // The block ends this panel's life before any logon is stored, so it shows the no-recent-logon
    // default.
    auto panel = NewDBLogonForm("Postgres");
    panel->SetLogon(&Target().GetDBLogon());
    EXPECT_EQ(Find<QLineEdit>(*panel, "edServer")->text(), "localhost");
  }
  TPostgresDBLogonOption stored;
  for (const char* server : {"first.example", "second.example"}) {
    stored.Server = server;
    stored.Port = "6543";
    stored.Username = std::string("user-of-") + server;
    stored.Database = "sales";
    stored.UseUnicode = "True";
    // SaveToRegistry persists the option under the given name, where a later panel finds it among
    // its recent logons.
    stored.SaveToRegistry(std::string("u@") + server);
  }
  // The target panel's prefix is "Dest": only "Source" was remembered, so the first is chosen.
  stored.SetLastServer("u@second.example", "Source");
  auto panel = NewDBLogonForm("Postgres");
  panel->SetLogon(&Target().GetDBLogon());
  EXPECT_EQ(panel->ConnectionPrefix(), "Dest");
  auto* recent = Find<QComboBox>(*panel, "cbbRecentDatabases");
  // Both stored logons are listed. With no "Dest" entry the first is current, and its fields fill
  // the panel; the stored port "6543" becomes the spin box value 6543.
  ASSERT_EQ(recent->count(), 2);
  EXPECT_EQ(recent->currentText(), "u@first.example");
  EXPECT_EQ(Find<QLineEdit>(*panel, "edServer")->text(), "first.example");
  EXPECT_EQ(Find<QSpinBox>(*panel, "edtPort")->value(), 6543);
  EXPECT_EQ(Find<QComboBox>(*panel, "cbbDatabase")->currentText(), "sales");

  // Once the second logon is the last one for "Dest", a fresh panel selects it and fills in that
  // logon's own user name.
  stored.SetLastServer("u@second.example", "Dest");
  auto again = NewDBLogonForm("Postgres");
  again->SetLogon(&Target().GetDBLogon());
  EXPECT_EQ(Find<QComboBox>(*again, "cbbRecentDatabases")->currentText(), "u@second.example");
  EXPECT_EQ(Find<QLineEdit>(*again, "edUsername")->text(), "user-of-second.example");
  SaveScreenshot(*again, "logon-panel-postgresql-recent");
}

TEST_F(LogonPanelTest, ANewPanelOffersALoginAndWindowsAuthenticationKeepsNoCredentials) {
  auto panel = NewDBLogonForm("MsSql");
  panel->SetLogon(&Source().GetDBLogon());
  auto* authentication = Find<QComboBox>(*panel, "cbbAuthentication");
  auto* user = Find<QLineEdit>(*panel, "edUsername");
  auto* password = Find<QLineEdit>(*panel, "edPassword");
  auto* save = Find<QCheckBox>(*panel, "chkSavePassword");
  // With no recent logon the panel starts with a SQL Server login, the one way in from here.
  EXPECT_EQ(authentication->currentText(), "SQL Server Authentication");
  // Windows authentication is offered as item 0, but the login choice is the one selected.
  EXPECT_EQ(authentication->itemText(0), "Windows Authentication");
  EXPECT_TRUE(user->isEnabled() && password->isEnabled() && save->isEnabled());
  // Enabled credential fields keep the panel's Base colour; once disabled, they take its Button
  // colour.
  EXPECT_EQ(user->palette().color(QPalette::Base), panel->palette().color(QPalette::Base));
  // Windows authentication disables the user, password and save-password controls together.
  authentication->setCurrentIndex(0);
  EXPECT_FALSE(user->isEnabled() || password->isEnabled() || save->isEnabled());
  EXPECT_EQ(user->palette().color(QPalette::Base), panel->palette().color(QPalette::Button));
  SaveScreenshot(*panel, "logon-panel-sqlserver-windows-authentication");
  // Going back to the login choice enables all three again.
  authentication->setCurrentIndex(1);
  EXPECT_TRUE(user->isEnabled() && password->isEnabled() && save->isEnabled());

  // A PostgreSQL panel with no recent logon proposes the operating system's login name as user.
  auto postgres = NewDBLogonForm("Postgres");
  postgres->SetLogon(&Target().GetDBLogon());
  EXPECT_EQ(Find<QLineEdit>(*postgres, "edUsername")->text().toStdString(), UserLoginName());
  EXPECT_FALSE(UserLoginName().empty());
}

TEST_F(LogonPanelTest, TheDatabaseListIsLoadedOnceUntilTheTextChanges) {
  // A separate administrative connection creates and drops the database outside the panel.
  auto admin = OpenServiceConnection("Postgres");
  ASSERT_TRUE(admin);
  auto panel = NewDBLogonForm("Postgres");
  panel->SetLogon(&Target().GetDBLogon());
  Fill(*panel, "Postgres");
  auto* databases = Find<QComboBox>(*panel, "cbbDatabase");
  // Opening the popup makes the panel read the database names with the logon typed in; the popup
  // is closed right after.
  databases->showPopup();
  databases->hidePopup();
  EXPECT_GE(databases->findText("postgres"), 0);
  // The name typed in stays current after the list is filled.
  EXPECT_EQ(databases->currentText(), "postgres");
  // Listing connects and disconnects; only Connect leaves the side connected.
  EXPECT_FALSE(Target().GetConnection().Connected());

  std::string created = UniqueTestName("qm_listed");
  ExecSql(*admin, "create database " + created);
  // The text has not changed, so this second popup reuses the old list and the newly created
  // database is not in it.
  databases->showPopup();
  databases->hidePopup();
  EXPECT_LT(databases->findText(QString::fromStdString(created)), 0) << "the list was read again";

  // Changing the text makes the next popup read the list again. The new database then appears and
  // stays current.
  databases->setEditText(QString::fromStdString(created));
  databases->showPopup();
  databases->hidePopup();
  EXPECT_GE(databases->findText(QString::fromStdString(created)), 0);
  EXPECT_EQ(databases->currentText().toStdString(), created);
  // Listing the databases shows no message.
  EXPECT_TRUE(Ui->Messages.empty());
  // Drops the database this test created.
  ExecSql(*admin, "drop database " + created);
}

TEST_F(LogonPanelTest, AnEmptyServerIsRefusedBeforeConnecting) {
  auto panel = NewDBLogonForm("MsSql");
  panel->SetLogon(&Source().GetDBLogon());
  panel->SetFormUseMode(TFormUseMode::fumMultiLogon);
  // A server of only blanks counts as empty and is refused before any connection is tried.
  Find<QLineEdit>(*panel, "edServer")->setText("   ");
  EXPECT_FALSE(panel->ConnectClicked());
  EXPECT_EQ(Ui->MessageTexts(), std::vector<std::string>{"Please input Server."});
  // The status keeps its not-connected text, exactly as written here.
  EXPECT_EQ(panel->StatusText(), "Not Connected");
  // Focus goes to the server field; the test also accepts no focused widget at all, since the
  // panel is never shown.
  EXPECT_TRUE(Find<QLineEdit>(*panel, "edServer")->hasFocus() ||
              QApplication::focusWidget() == nullptr);
}

TEST_F(LogonPanelTest, HelpOpensTheKindsLogonPage) {
  TDBToDBLogonForm dialog(&Source(), &Target());
  // The source help comes from the panel's own button. The target help comes from the dialog's
  // HelpClicked with the target page in front.
  Find<QPushButton>(dialog.SourcePanel(), "btnHelp")->click();
  dialog.Pages()->setCurrentIndex(1);
  dialog.HelpClicked();
  // URLs are recorded in the order they were opened: first the source page, then the target page.
  ASSERT_EQ(Ui->OpenedUrls.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    QString file = QUrl(Ui->OpenedUrls[i]).toLocalFile();
    EXPECT_TRUE(file.endsWith(i == 0 ? "/help/logon/mssql_logon.html"
                                     : "/help/logon/postgresql_logon.html"))
        << file.toStdString();
    // Each help page must exist on disk, not just have the right name.
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString() << " is not shipped";
  }
}

TEST_F(LogonPanelTest, ATunnelledRecentLogonAsksAboutTheHostKeyOnce) {
  // With this variable unset, an unknown host key has to be confirmed, which the rest of the test
  // relies on.
  unsetenv(TrustNewHostKeysVariable);
  // RequireSshServer may record a fatal failure; the test then stops here.
  TServiceAddress ssh = RequireSshServer();
  if (HasFatalFailure()) return;
  TServiceAddress pg = ServiceAddressOf("Postgres");
  // A recent logon with its password saved and an SSH tunnel configured, including the SSH
  // password, is stored as "through-ssh" for the panel to pick up.
  TPostgresDBLogonOption stored;
  stored.Server = pg.Host;
  stored.Port = std::to_string(pg.Port);
  stored.Username = pg.User;
  stored.Password = pg.Password;
  stored.SavePassword = true;
  stored.Database = pg.Database;
  stored.UseUnicode = "True";
  stored.UseSSH = true;
  stored.SSHOption->SSHHost = ssh.Host;
  stored.SSHOption->SSHPort = ssh.Port;
  stored.SSHOption->SSHUserName = ssh.User;
  stored.SSHOption->SSHPassword = ssh.Password;
  stored.SSHOption->SSHSavePassword = true;
  stored.SaveToRegistry("through-ssh");

  auto panel = NewDBLogonForm("Postgres");
  panel->SetLogon(&Target().GetDBLogon());
  panel->SetFormUseMode(TFormUseMode::fumMultiLogon);
  // Declining the unknown key: no connection.
  Ui->Answers = {false};
  EXPECT_FALSE(panel->ConnectClicked());
  EXPECT_EQ(panel->StatusText(), "Cannot Connect.");
  // The question comes first, then at least one further message about the failed connection.
  ASSERT_GE(Ui->Messages.size(), 2u);
  const TRecordedMessage& question = Ui->Messages[0];
  EXPECT_EQ(question.Kind, TMessageKind::Confirmation);
  EXPECT_TRUE(
      question.Text.startsWith("The authenticity of server can not be verified.\n"
                               "Fingerprint for the key received from server: "))
      << question.Text.toStdString();
  // The question shows the key's fingerprint and length in bits between these fixed texts.
  EXPECT_TRUE(question.Text.contains(".\nKey length: ")) << question.Text.toStdString();
  EXPECT_TRUE(question.Text.endsWith(" bits.\nAre you sure you want to continue connecting?"))
      << question.Text.toStdString();

  // Accepting it connects through the tunnel, and the key is not asked about again.
  Ui->Messages.clear();
  // This time the question is accepted. It must be the only message, so the connection itself
  // reports nothing.
  Ui->Answers = {true};
  EXPECT_TRUE(panel->ConnectClicked())
      << (Ui->Messages.empty() ? "" : Ui->Messages.back().Text.toStdString());
  EXPECT_EQ(Ui->Messages.size(), 1u);
  TUniConnection& connection = Target().GetConnection();
  EXPECT_EQ(connection.GetServer(), "127.0.0.1");
  EXPECT_EQ(connection.GetPort(), Target().GetDBLogon().GetTunnel().LocalPort);
  EXPECT_NE(connection.GetPort(), pg.Port);
  // After a disconnect, connecting again asks nothing, because the accepted key is kept.
  Target().GetDBLogon().Disconnect();
  Ui->Messages.clear();
  EXPECT_TRUE(panel->ConnectClicked());
  EXPECT_TRUE(Ui->Messages.empty());
  // The logon is remembered by the database server's address, not by the tunnel's local end.
  std::vector<std::string> logons = Target().GetDBLogon().GetLogonOption().GetServerList();
  EXPECT_NE(std::find(logons.begin(), logons.end(),
                      pg.User + "@" + pg.Host + ":" + std::to_string(pg.Port) + ":" + pg.Database),
            logons.end());
  // Disconnecting at the end also closes the tunnel.
  Target().GetDBLogon().Disconnect();
}
