// The logon panel's shared behaviour: recent logons, connecting, the database list, help.
#include "ui/UDBLogonForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <stdexcept>

#include "dac/UUniConnection.h"
#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBLogon.h"
#include "database/UDBLogonOption.h"
#include "database/UDBObjectFactory.h"
#include "database/USSHConnection.h"
#include "logging/ULogger.h"
#include "platform/UScopeGuard.h"
#include "platform/UStrings.h"
#include "ui/UDropDownComboBox.h"
#include "ui/UHelp.h"
#include "ui/UUserInteraction.h"

namespace {

// Restores the panel's cursor however the attempt ends.
class TBusyCursor {
 public:
  // The wait cursor is set on this widget only, not application-wide. unsetCursor falls back to
  // the parent's cursor rather than to one the widget may have had before.
  explicit TBusyCursor(QWidget* widget) : FWidget(widget) { FWidget->setCursor(Qt::WaitCursor); }
  ~TBusyCursor() { FWidget->unsetCursor(); }

 private:
  QWidget* FWidget;
};

// Asks the person in front of the screen about an SSH host key never seen before.
bool AskAboutHostKey(QWidget* parent, const std::string& text) { return Confirm(parent, text); }

}  // namespace

// Only creates the shared controls and their buddies; nothing is placed in the grid here, so a
// derived panel calls AddRow for each of its rows in order and then FinishLayout.
TDBLogonForm::TDBLogonForm(QWidget* parent) : QWidget(parent) {
  Label1 = new QLabel("&Recent Databases", this);
  Label1->setObjectName("Label1");
  cbbRecentDatabases = new QComboBox(this);
  cbbRecentDatabases->setObjectName("cbbRecentDatabases");
  cbbRecentDatabases->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbbRecentDatabases->setMinimumContentsLength(28);
  lbServer = new QLabel("&Server", this);
  lbServer->setObjectName("lbServer");
  // AfterSetConnection replaces this default with "localhost" when there are no recent logons.
  edServer = new QLineEdit("127.0.0.1", this);
  edServer->setObjectName("edServer");
  lblPort = new QLabel("P&ort", this);
  lblPort->setObjectName("lblPort");
  edtPort = new QSpinBox(this);
  edtPort->setObjectName("edtPort");
  // The whole port range including 0 is accepted, and without arrow buttons the port is typed.
  edtPort->setRange(0, 65535);
  edtPort->setButtonSymbols(QAbstractSpinBox::NoButtons);
  lbUsername = new QLabel("&Username", this);
  lbUsername->setObjectName("lbUsername");
  edUsername = new QLineEdit(this);
  edUsername->setObjectName("edUsername");
  lbPassword = new QLabel("Pass&word", this);
  lbPassword->setObjectName("lbPassword");
  edPassword = new QLineEdit(this);
  edPassword->setObjectName("edPassword");
  edPassword->setEchoMode(QLineEdit::Password);
  chkSavePassword = new QCheckBox("Save P&assword", this);
  chkSavePassword->setObjectName("chkSavePassword");
  lbDatabase = new QLabel("&Database", this);
  lbDatabase->setObjectName("lbDatabase");
  cbbDatabase = new TDropDownComboBox(this);
  cbbDatabase->setObjectName("cbbDatabase");
  // Editable so a name the server list has not supplied can be typed; NoInsert keeps typed names
  // out of the item list.
  cbbDatabase->setEditable(true);
  cbbDatabase->setInsertPolicy(QComboBox::NoInsert);
  btnConnect = new QPushButton("&Connect", this);
  btnConnect->setObjectName("btnConnect");
  btnHelp = new QPushButton("&Help", this);
  btnHelp->setObjectName("btnHelp");
  lblConnect = new QLabel("Not Connected", this);
  lblConnect->setObjectName("lblConnect");

  Label1->setBuddy(cbbRecentDatabases);
  lbServer->setBuddy(edServer);
  lblPort->setBuddy(edtPort);
  lbUsername->setBuddy(edUsername);
  lbPassword->setBuddy(edPassword);
  lbDatabase->setBuddy(cbbDatabase);

  FLayout = new QGridLayout(this);
  // Column 1 holds the controls and takes all extra width; column 0 holds the labels.
  FLayout->setColumnStretch(1, 1);
  FLayout->setColumnMinimumWidth(0, 110);

  connect(cbbRecentDatabases, &QComboBox::activated, this, [this](int index) {
    // Choosing a recent logon loads its stored options into the controls; FFillingRecentList skips
    // this while the list is rebuilt or reselected in code, and a negative index means nothing was
    // chosen.
    if (!FFillingRecentList && index >= 0)
      LoadRecentLogon(cbbRecentDatabases->itemText(index).toStdString());
  });
  // The list is fetched each time the drop-down is about to open, unless LoadDatabaseList finds it
  // already loaded for the same text.
  cbbDatabase->BeforeDropDown = [this] { LoadDatabaseList(); };
}

TDBLogonForm::~TDBLogonForm() {
  // Removes the host-key callback that captures this panel, since the panel does not own the logon
  // and its tunnel may outlive the widget.
  if (FLogon != nullptr) FLogon->GetTunnel().SetHostKeyQuestion({});
}

void TDBLogonForm::AddRow(QLabel* label, QWidget* control) {
  // Either cell may stay empty, but the row counter advances anyway, so a null label still takes a
  // row.
  if (label != nullptr) FLayout->addWidget(label, FRows, 0);
  if (control != nullptr) FLayout->addWidget(control, FRows, 1);
  ++FRows;
}

// Meant to follow the last AddRow: buttons and status line take the next two rows, and the row
// after them absorbs spare height so the rows stay at the top.
void TDBLogonForm::FinishLayout() {
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnConnect);
  buttons->addWidget(btnHelp);
  buttons->addStretch(1);
  FLayout->addLayout(buttons, FRows++, 1);
  FLayout->addWidget(lblConnect, FRows++, 1);
  FLayout->setRowStretch(FRows, 1);
}

TDBLogonOption& TDBLogonForm::Option() const {
  // Without SetLogon there is nothing to return, so this throws instead of dereferencing null.
  if (FLogon == nullptr) throw std::logic_error("The logon panel has no database logon");
  return FLogon->GetLogonOption();
}

TUniConnection& TDBLogonForm::Connection() const {
  if (FLogon == nullptr) throw std::logic_error("The logon panel has no database logon");
  return FLogon->GetConnection();
}

void TDBLogonForm::SetLogon(TDBLogon* logon) {
  // The logon being replaced stops asking its host-key questions through this panel.
  if (FLogon != nullptr) FLogon->GetTunnel().SetHostKeyQuestion({});
  FLogon = logon;
  if (FLogon != nullptr)
    FLogon->GetTunnel().SetHostKeyQuestion([this](const std::string&, const std::string& text) {
      return AskAboutHostKey(this, text);
    });
  // The base AfterSetConnection reads the options, so SetLogon(nullptr) ends in a logic_error
  // there unless a derived panel overrides it.
  AfterSetConnection();
}

void TDBLogonForm::SetFormUseMode(TFormUseMode mode) {
  // Both modes connect with the button and open help with the other one; the single-logon mode
  // of sibling programs also closes its window, which this panel does not have.
  btnConnect->disconnect(this);
  btnHelp->disconnect(this);
  // The two disconnects above drop this panel's earlier handlers, so calling SetFormUseMode again
  // does not make one click connect or open help twice.
  connect(btnConnect, &QPushButton::clicked, this, [this] { ConnectClicked(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelp(); });
  btnConnect->setText("&Connect");
  btnConnect->setDefault(true);
  btnConnect->setAutoDefault(true);
  SetStatus("Not Connected", palette().color(QPalette::WindowText));
  (void)mode;
}

void TDBLogonForm::RefreshStatus() {
  // The null check comes first so Connection() is never reached, and cannot throw, without a
  // logon.
  bool connected = FLogon != nullptr && Connection().Connected();
  SetStatus(connected ? "Connected." : "Not Connected.", palette().color(QPalette::WindowText));
}

QString TDBLogonForm::StatusText() const { return lblConnect->text(); }

void TDBLogonForm::SetStatus(const QString& text, const QColor& color) {
  lblConnect->setText(text);
  QPalette labelPalette = lblConnect->palette();
  labelPalette.setColor(QPalette::WindowText, color);
  lblConnect->setPalette(labelPalette);
}

std::string TDBLogonForm::ConnectionPrefix() const {
  TDBObjectFactory* source = SourceDBFactory();
  TDBObjectFactory* target = TargetDBFactory();
  // Empty when a factory is missing or both are the same factory, so one unprefixed last-server
  // value is used; otherwise the connection's address decides, e.g. the target panel's connection
  // is not the source's, giving "Dest".
  if (source == nullptr || target == nullptr || source == target) return {};
  return &source->GetConnection() == &Connection() ? "Source" : "Dest";
}

void TDBLogonForm::AfterSetConnection() {
  FillRecentList();
  if (cbbRecentDatabases->count() == 0) edServer->setText("localhost");
}

void TDBLogonForm::FillRecentList() {
  // The flag brackets only the list changes, and is lowered before LoadRecentLogon runs.
  FFillingRecentList = true;
  cbbRecentDatabases->clear();
  std::vector<std::string> logons = Option().GetServerList();
  for (const std::string& name : logons) cbbRecentDatabases->addItem(QString::fromStdString(name));
  FFillingRecentList = false;
  if (logons.empty()) return;
  // Selects the entry saved as last for this side's prefix; with no match index 0 stays, and with
  // duplicate names the later match wins.
  std::string last = Option().GetLastServer(ConnectionPrefix());
  int index = 0;
  for (size_t i = 0; i < logons.size(); ++i)
    if (logons[i] == last) index = static_cast<int>(i);
  FFillingRecentList = true;
  cbbRecentDatabases->setCurrentIndex(index);
  FFillingRecentList = false;
  // Loaded explicitly, because setting the index in code does not emit activated.
  LoadRecentLogon(logons[index]);
}

void TDBLogonForm::LoadRecentLogon(const std::string& name) {
  // The stored values of the named logon go into the option object first, then the derived panel
  // copies them into its controls.
  Option().LoadFromRegistry(name);
  ShowOption(Option());
}

bool TDBLogonForm::ValidateInput() {
  // Only the server is required here, and blanks alone count as empty; derived panels may add
  // checks by overriding.
  if (TrimBlanks(edServer->text().toStdString()).empty()) {
    ShowWarning(this, "Please input Server.");
    edServer->setFocus();
    return false;
  }
  return true;
}

std::string TDBLogonForm::GetErrorSuffix() const {
  // Beside the database client's own words, what the tunnel met says where the way was cut.
  if (FLogon == nullptr || !Option().UseSSH) return {};
  // The suffix begins with CR LF so it stands on its own line under the client's message; empty
  // when no forwarding error was recorded.
  std::string tunnelError = FLogon->GetTunnel().LastForwardingError();
  return tunnelError.empty() ? std::string() : "\r\nSSH tunnel: " + tunnelError;
}

bool TDBLogonForm::Connect() {
  // Assumes a logon is bound: Connection() throws otherwise, and FLogon is dereferenced directly
  // below.
  TUniConnection& connection = Connection();
  // A new logon replaces the previous session and tunnel of this side.
  connection.Close();
  FLogon->GetTunnel().Disconnect();
  {
    // The cleanup closes both the session and the tunnel, so a tunnel that opened before a refused
    // logon is not left running.
    auto closeOnFailure = OnScopeFailure([&] {
      connection.Close();
      FLogon->GetTunnel().Disconnect();
    });
    if (Option().UseSSH) FLogon->ConnectTunnel();
    connection.Open();
  }
  // Reached only when opening did not throw; the result still comes from Connected() rather than
  // from Open.
  Option().AfterConnect(connection);
  return connection.Connected();
}

std::string TDBLogonForm::RecentLogonName() const {
  // Named after the database server itself, not after the local end of a tunnel, so that logons
  // through different SSH servers do not overwrite each other in the list.
  TUniConnection named(Connection().GetProviderName());
  Option().WriteToConnection(named);
  return Option().GetConnectionName(named);
}

bool TDBLogonForm::ConnectClicked() {
  // Without a logon or with rejected input, neither the status nor the cursor changes.
  if (FLogon == nullptr || !ValidateInput()) return false;
  SetStatus("Connecting ...", palette().color(QPalette::WindowText));
  // Repaints at once so "Connecting ..." is visible while the blocking connect below runs.
  lblConnect->repaint();
  TBusyCursor busy(this);
  try {
    BeforeConnect();
    // The on-screen values are copied into the options, then into the connection and tunnel, so
    // the attempt uses what the user sees.
    StoreOption(Option());
    Option().WriteTo(Connection(), FLogon->GetTunnel());
    if (Connect()) {
      std::string name = RecentLogonName();
      // Saving and marking the last server happen only after a successful connect; a failed
      // attempt leaves the stored list as it was.
      Option().SaveToRegistry(name);
      Option().SetLastServer(name, ConnectionPrefix());
      TLog::Global().Debug(Option().GetLogText());
      FFillingRecentList = true;
      // A name already listed is not added again; either way it becomes the current entry, with
      // the flag set around the change.
      if (cbbRecentDatabases->findText(QString::fromStdString(name)) < 0)
        cbbRecentDatabases->addItem(QString::fromStdString(name));
      cbbRecentDatabases->setCurrentIndex(
          cbbRecentDatabases->findText(QString::fromStdString(name)));
      FFillingRecentList = false;
      SetStatus("Connected.", QColor(Qt::darkGreen));
      return true;
    }
    // Connect returned false without throwing, so there is only the red status and no error box.
    SetStatus("Cannot Connect.", QColor(Qt::red));
    return false;
  } catch (const std::exception& e) {
    SetStatus("Cannot Connect.", QColor(Qt::red));
    // The tunnel's forwarding error, when there is one, follows the exception's own message.
    ShowError(this, e.what() + GetErrorSuffix());
    return false;
  }
}

void TDBLogonForm::ShowHelp() {
  // The topic comes from the connection's provider name, so this throws when no logon is bound.
  OpenHelpPage(this, "logon/" + LogonHelpTopic(Connection().GetProviderName()));
}

void TDBLogonForm::LoadDatabaseList() {
  if (FLogon == nullptr) return;
  // Skips the fetch when the list is already loaded and the edit text is unchanged; typing another
  // name makes the next drop-down fetch again.
  if (FDatabaseListLoaded && cbbDatabase->currentText() == FDatabaseListText) return;
  // An empty server stops here with its warning, before any connection is tried.
  if (!ValidateInput()) return;
  // Kept so the typed name can be reselected or restored once the items are replaced.
  QString typed = cbbDatabase->currentText();
  std::vector<std::string> databases;
  try {
    TBusyCursor busy(this);
    StoreOption(Option());
    // The list is read on a connection of its own: the side's connection may be logged on and in
    // use by the windows, and listing must not close it.
    auto lister = TDBObjectFactory::NewConnection(Connection().GetProviderName());
    Option().WriteToConnection(*lister);
    lister->SetDatabase(ListingDatabase());
    std::unique_ptr<TSSHConnection> tunnel;
    if (Option().UseSSH) {
      // The side's own tunnel is reused only when both its channel and the side's connection are
      // up; the lister then goes to its local port on 127.0.0.1.
      if (FLogon->GetTunnel().IsChannelConnected() && Connection().Connected()) {
        lister->SetServer("127.0.0.1");
        lister->SetPort(FLogon->GetTunnel().LocalPort);
      } else {
        // Otherwise a tunnel of its own is built from the SSH options and lives only until this
        // try block ends.
        tunnel = std::make_unique<TSSHConnection>();
        Option().SSHOption->AssignToTunnel(*tunnel);
        tunnel->SetHostKeyQuestion([this](const std::string&, const std::string& text) {
          return AskAboutHostKey(this, text);
        });
        // Read from the lister before SetPort replaces the lister's port with the tunnel's local
        // one.
        tunnel->DestPort = lister->GetPort();
        tunnel->Connect();
        lister->SetServer("127.0.0.1");
        lister->SetPort(tunnel->LocalPort);
      }
    }
    lister->Open();
    auto dictionary = TDBObjectFactory::NewDBDictionary(lister.get());
    // Only a TUniDBDictionary lists databases; any other kind leaves the list empty.
    auto* uniDictionary = dynamic_cast<TUniDBDictionary*>(dictionary.get());
    if (uniDictionary != nullptr) databases = uniDictionary->GetDatabases();
    // The dictionary is released before the connection it was built on is closed.
    dictionary.reset();
    lister->Close();
  } catch (const std::exception& e) {
    // On failure the old items and the loaded flag stay as they were.
    ShowError(this, e.what());
    return;
  }
  cbbDatabase->clear();
  for (const std::string& name : databases) cbbDatabase->addItem(QString::fromStdString(name));
  if (!databases.empty()) {
    // The typed name is reselected only on an exact, case-sensitive match; otherwise the first
    // database replaces the typed text.
    int index = cbbDatabase->findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    cbbDatabase->setCurrentIndex(index >= 0 ? index : 0);
  } else {
    // An empty result clears the items but keeps the typed name in the edit field.
    cbbDatabase->setEditText(typed);
  }
  FDatabaseListLoaded = true;
  // The text after selection is what the early return at the top compares against next time.
  FDatabaseListText = cbbDatabase->currentText();
}
