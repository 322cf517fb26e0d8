// The main window: menus, toolbar, object trees, child windows and the commands behind them.
#include "ui/UMainForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/UApp.h"
#include "app/UDBConvertApp.h"
#include "dac/UUniConnection.h"
#include "database/UDBDictionary.h"
#include "database/UDBLogon.h"
#include "database/UDBObjectFactory.h"
#include "logging/ULogger.h"
#include "platform/UStrings.h"
#include "platform/UUserFolders.h"
#include "ui/UDBConvertFormManager.h"
#include "ui/UDBInfoDlg.h"
#include "ui/UDBObjectView.h"
#include "ui/UDBToDBLogonForm.h"
#include "ui/UHelp.h"
#include "ui/ULogForm.h"
#include "ui/UMDIPager.h"
#include "ui/USessionCommands.h"
#include "ui/USqlForm.h"
#include "ui/UStartTaskDlg.h"
#include "ui/UUserInteraction.h"

namespace {

constexpr const char* HomepageUrl = "https://quillmoor.example.org/";
constexpr const char* SupportEmailUrl = "mailto:support@quillmoor.example.org";
constexpr const char* SqlFileFilter = "Sql File (*.sql)|*.sql";

// An empty key sequence leaves the action without a shortcut; the action is parented to owner,
// which deletes it.
QAction* NewAction(QObject* owner, const QString& name, const QString& caption,
                   const QKeySequence& keys = {}) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  if (!keys.isEmpty()) action->setShortcut(keys);
  return action;
}

// Keeps only letters and digits after an "act" prefix, so "Table To Table" becomes
// "actTableToTable".
QString ActionName(const std::string& caption) {
  std::string name;
  for (char c : caption)
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return QString::fromStdString("act" + name);
}

}  // namespace

// Actions are made first because the menus, toolbar and workspace all use them; disabling the
// logged-on commands comes last since it also touches toolbar buttons and the Open Session menu.
TMainForm::TMainForm(TDBObjectFactory* source, TDBObjectFactory* target, QWidget* parent)
    : QMainWindow(parent), FSource(source), FTarget(target) {
  setObjectName("MainForm");
  setWindowTitle("Quillmoor");
  setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateWorkspace();
  statusBar()->setObjectName("StatusBar");
  EnableLoggedOnCommands(false);
  resize(1100, 720);
}

TMainForm::~TMainForm() {
  // Child windows hold connections of their own; they go before the factories' users.
  FPager->CloseAll();
  // Children closed with delete-on-close are only queued for deletion; sending the deferred-delete
  // events destroys them now, while the rest of the main form still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Any std::exception from the command is shown in an error box instead of leaving through the
// event loop; other exception types are not caught here.
void TMainForm::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    ShowError(this, e.what());
  }
}

void TMainForm::CreateActions() {
  // One wizard action and one session action per kind, in the order of SessionKinds(); the lambdas
  // keep a reference to the kind, so those elements must outlive the actions.
  for (const TSessionKind& kind : SessionKinds()) {
    QAction* wizard =
        NewAction(this, ActionName(kind.WizardCaption), QString::fromStdString(kind.WizardCaption));
    connect(wizard, &QAction::triggered, this, [this, &kind] { RunWizard(kind); });
    FWizardActions.push_back(wizard);
    QAction* session = NewAction(this, ActionName(kind.SessionCaption),
                                 QString::fromStdString(kind.SessionCaption));
    connect(session, &QAction::triggered, this, [this, &kind] { OpenSession(kind); });
    FSessionActions.push_back(session);
  }
  // Accelerators inside the File menu.
  FWizardActions[0]->setText("&Table To Table");
  FWizardActions[1]->setText("&Query To Table");
  FWizardActions[2]->setText("T&ables To Tables");
  FWizardActions[3]->setText("Si&milar Tables To 1 Table");
  FSessionActions[0]->setText("&Table To Table Session");
  FSessionActions[1]->setText("&Query To Table Session");
  FSessionActions[2]->setText("T&ables To Tables Session");
  FSessionActions[3]->setText("&Similar Tables To 1 Table Session");

  actSourceSqlQuery =
      NewAction(this, "actSourceSqlQuery", "S&ource DB Sql Query", QKeySequence("Ctrl+Q"));
  actTargetSqlQuery =
      NewAction(this, "actTargetSqlQuery", "Tar&get DB Sql Query", QKeySequence("Ctrl+Shift+Q"));
  actOpenSourceSqlFile = NewAction(this, "actOpenSourceSqlFile", "Open Sou&rce Sql File");
  actOpenTargetSqlFile = NewAction(this, "actOpenTargetSqlFile", "Open Targ&et Sql File");
  actExit = NewAction(this, "actExit", "E&xit");
  actLogon = NewAction(this, "actLogon", "&Logon", QKeySequence("Ctrl+L"));
  actLogoff = NewAction(this, "actLogoff", "Log&off");
  actDatabaseInformation = NewAction(this, "actDatabaseInformation", "Database &Information");
  actCreateBatchFile = NewAction(this, "actCreateBatchFile", "Create &Batch File");
  actScheduledTasks = NewAction(this, "actScheduledTasks", "&Scheduled Tasks");
  actArrange = NewAction(this, "actArrange", "&Arrange");
  actCascade = NewAction(this, "actCascade", "&Cascade");
  // Its object name is "actClose", not the name of the member.
  actCloseChild = NewAction(this, "actClose", "C&lose", QKeySequence("Ctrl+F4"));
  actMinimizeAll = NewAction(this, "actMinimizeAll", "&Minimize All");
  actTileHorizontally = NewAction(this, "actTileHorizontally", "Tile &Horizontally");
  actTileVertically = NewAction(this, "actTileVertically", "Tile &Vertically");
  actContent = NewAction(this, "actContent", "&Content", QKeySequence(QKeySequence::HelpContents));
  actShowLog = NewAction(this, "actShowLog", "Show &Log");
  actOpenExceptionFile = NewAction(this, "actOpenExceptionFile", "Open &Exception File");
  actHomepage = NewAction(this, "actHomepage", "&Homepage");
  actSupportEmail = NewAction(this, "actSupportEmail", "&Support Email");
  actCheckUpdate = NewAction(this, "actCheckUpdate", "Check &Update");
  actAbout = NewAction(this, "actAbout", "&About Quillmoor");

  // Logon and Logoff carry icons because they also appear as toolbar buttons.
  actLogon->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
  actLogoff->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

  connect(actSourceSqlQuery, &QAction::triggered, this,
          [this] { OpenSqlQuery(TDatabaseSide::Source); });
  connect(actTargetSqlQuery, &QAction::triggered, this,
          [this] { OpenSqlQuery(TDatabaseSide::Target); });
  connect(actOpenSourceSqlFile, &QAction::triggered, this,
          [this] { OpenSqlFile(TDatabaseSide::Source); });
  connect(actOpenTargetSqlFile, &QAction::triggered, this,
          [this] { OpenSqlFile(TDatabaseSide::Target); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(actLogon, &QAction::triggered, this, [this] { Logon(); });
  connect(actLogoff, &QAction::triggered, this, [this] { Logoff(); });
  connect(actDatabaseInformation, &QAction::triggered, this, [this] { ShowDatabaseInformation(); });
  // Batch-file and scheduled-task errors reach the user through Guarded.
  connect(actCreateBatchFile, &QAction::triggered, this,
          [this] { Guarded([this] { SessionCommands().CreateBatchFile(this); }); });
  connect(actScheduledTasks, &QAction::triggered, this,
          [this] { Guarded([this] { SessionCommands().ScheduledTasks(this); }); });
  connect(actContent, &QAction::triggered, this, [this] { ShowHelpContent(); });
  connect(actShowLog, &QAction::triggered, this, [this] { ShowLog(); });
  connect(actOpenExceptionFile, &QAction::triggered, this, [this] { OpenExceptionFile(); });
  connect(actHomepage, &QAction::triggered, this, [] { UserInteraction().OpenUrl(HomepageUrl); });
  connect(actSupportEmail, &QAction::triggered, this,
          [] { UserInteraction().OpenUrl(SupportEmailUrl); });
  connect(actCheckUpdate, &QAction::triggered, this, [this] { CheckUpdate(); });
  connect(actAbout, &QAction::triggered, this, [this] { ShowAbout(); });
}

void TMainForm::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("mnuFile");
  // The menus reuse the same action objects as the toolbar and the tree menus, so enabling or
  // disabling an action changes it everywhere.
  for (QAction* action : FWizardActions) file->addAction(action);
  file->addSeparator();
  file->addActions(
      {actSourceSqlQuery, actTargetSqlQuery, actOpenSourceSqlFile, actOpenTargetSqlFile});
  file->addSeparator();
  // The submenu is kept so that EnableLoggedOnCommands can disable it along with its actions.
  FOpenSessionMenu = file->addMenu("Open &Session");
  FOpenSessionMenu->setObjectName("mnuOpenSession");
  for (QAction* action : FSessionActions) FOpenSessionMenu->addAction(action);
  file->addSeparator();
  file->addAction(actExit);

  QMenu* database = menuBar()->addMenu("&Database");
  database->setObjectName("mnuDatabase");
  database->addActions({actLogon, actLogoff, actDatabaseInformation});

  QMenu* tools = menuBar()->addMenu("&Tools");
  tools->setObjectName("mnuTools");
  tools->addActions({actCreateBatchFile, actScheduledTasks});

  QMenu* window = menuBar()->addMenu("&Window");
  window->setObjectName("mnuWindow");
  window->addActions({actArrange, actCascade, actCloseChild, actMinimizeAll, actTileHorizontally,
                      actTileVertically});

  QMenu* help = menuBar()->addMenu("&Help");
  help->setObjectName("mnuHelp");
  help->addActions({actContent, actShowLog, actOpenExceptionFile, actHomepage, actSupportEmail,
                    actCheckUpdate, actAbout});
}

void TMainForm::CreateToolBar() {
  QToolBar* bar = addToolBar("Main");
  bar->setObjectName("tbMain");
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addAction(actLogon);
  bar->addAction(actLogoff);
  bar->addSeparator();
  // Each button opens its menu on any click, with no default action of its own.
  auto dropDown = [&](const char* name, const char* caption, const char* hint,
                      QStyle::StandardPixmap icon, const std::vector<QAction*>& actions) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    for (QAction* action : actions) menu->addAction(action);
    button->setMenu(menu);
    bar->addWidget(button);
    return button;
  };
  // Import lists the same wizard actions as the File menu.
  tbImport = dropDown("tbImport", "Import", "Import", QStyle::SP_ArrowRight, FWizardActions);
  tbSqlQuery = dropDown("tbSqlQuery", "Sql Query", "Sql Query", QStyle::SP_FileDialogDetailedView,
                        {actSourceSqlQuery, actTargetSqlQuery});
  tbOpenSession = dropDown("tbOpenSession", "Open Session", "Open Session File",
                           QStyle::SP_DialogOpenButton, FSessionActions);
  tbSelectTask = new QToolButton(bar);
  tbSelectTask->setObjectName("tbSelectTask");
  tbSelectTask->setText("Select Task");
  tbSelectTask->setToolTip("Select Task");
  tbSelectTask->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
  tbSelectTask->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(tbSelectTask, &QToolButton::clicked, this, [this] { ShowStartDialog(); });
  bar->addWidget(tbSelectTask);
}

// The page's label, schema box and tree are handed back through the reference parameters.
QWidget* TMainForm::CreateDatabasePage(TDatabaseSide side, QLabel*& label, QComboBox*& schemas,
                                       QTreeWidget*& tree) {
  bool source = side == TDatabaseSide::Source;
  auto* page = new QWidget;
  page->setObjectName(source ? "tsSourceDB" : "tsTargetDB");
  label = new QLabel("Sc&hema", page);
  label->setObjectName(source ? "lblSourceSchema" : "lblTargetSchema");
  schemas = new QComboBox(page);
  schemas->setObjectName(source ? "cbbSourceSchema" : "cbbTargetSchema");
  label->setBuddy(schemas);
  tree = new QTreeWidget(page);
  tree->setObjectName(source ? "tvSourceDB" : "tvTargetDB");
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(schemas, 1);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(row);
  layout->addWidget(tree, 1);
  return page;
}

void TMainForm::CreateWorkspace() {
  pgcDatabase = new QTabWidget;
  pgcDatabase->setObjectName("pgcDatabase");
  QLabel* label = nullptr;
  QComboBox* schemas = nullptr;
  QTreeWidget* tree = nullptr;
  pgcDatabase->addTab(CreateDatabasePage(TDatabaseSide::Source, label, schemas, tree), "Source DB");
  // Each view is made right after its page, before the next call overwrites label, schemas and
  // tree with the target page's widgets.
  FSourceView = std::make_unique<TDBObjectView>(label, schemas, tree);
  pgcDatabase->addTab(CreateDatabasePage(TDatabaseSide::Target, label, schemas, tree), "Target DB");
  FTargetView = std::make_unique<TDBObjectView>(label, schemas, tree);
  QList<QAction*> wizards(FWizardActions.begin(), FWizardActions.end());
  // Both object trees offer the wizard actions in their menus.
  FSourceView->AddMenuActions(wizards);
  FTargetView->AddMenuActions(wizards);
  FSourceView->OnViewTableData = [this] { ViewTableData(TDatabaseSide::Source); };
  FTargetView->OnViewTableData = [this] { ViewTableData(TDatabaseSide::Target); };

  auto* childPanel = new QWidget;
  pgcChild = new QTabBar(childPanel);
  pgcChild->setObjectName("pgcChild");
  pgcChild->setDocumentMode(true);
  pgcChild->setExpanding(false);
  FArea = new QMdiArea(childPanel);
  FArea->setObjectName("mdiArea");
  auto* childLayout = new QVBoxLayout(childPanel);
  childLayout->setContentsMargins(0, 0, 0, 0);
  childLayout->setSpacing(0);
  childLayout->addWidget(pgcChild);
  childLayout->addWidget(FArea, 1);
  // The pager keeps the tab strip and the child area in step.
  FPager = new TMDIPager(pgcChild, FArea, this);

  auto* splitter = new QSplitter(this);
  splitter->setObjectName("splMain");
  splitter->addWidget(pgcDatabase);
  splitter->addWidget(childPanel);
  // Only the child panel grows when the window is resized; the database tabs keep their width.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({300, 800});
  setCentralWidget(splitter);

  // The Window menu actions are connected here rather than with the others because FArea exists
  // only from this point.
  connect(actArrange, &QAction::triggered, this, [this] { ArrangeMinimizedChildren(); });
  connect(actCascade, &QAction::triggered, FArea, &QMdiArea::cascadeSubWindows);
  // The closed child is deleted, and the pager then drops its tab.
  connect(actCloseChild, &QAction::triggered, FArea, &QMdiArea::closeActiveSubWindow);
  connect(actMinimizeAll, &QAction::triggered, this, [this] { MinimizeChildren(); });
  connect(actTileHorizontally, &QAction::triggered, this, [this] { TileChildren(true); });
  connect(actTileVertically, &QAction::triggered, this, [this] { TileChildren(false); });
}

// Children open maximised, and the area does not minimise a child straight from that state (it
// stays as it was): each child is made normal first.
void TMainForm::MinimizeChildren() {
  for (QMdiSubWindow* window : FArea->subWindowList()) window->showNormal();
  for (QMdiSubWindow* window : FArea->subWindowList()) window->showMinimized();
}

// "Arrange": the minimised children, wherever they were dragged, line up along the bottom of the
// area from the left, in the order they were opened; a row that is full continues above it.
void TMainForm::ArrangeMinimizedChildren() {
  // Example: in an area 500 wide, minimised children 200 wide and 30 high go to x 0 and 200 on the
  // bottom row; the third would reach 600, so it starts a row 30 higher at x 0.
  QRect area = FArea->viewport()->rect();
  int x = 0;
  int bottom = area.bottom() + 1;
  for (QMdiSubWindow* window : FArea->subWindowList(QMdiArea::CreationOrder)) {
    if (!window->isMinimized()) continue;
    QSize size = window->size();
    // The x > 0 test keeps a child wider than the area on the current row instead of opening a row
    // above an empty one.
    if (x > 0 && x + size.width() > area.width()) {
      x = 0;
      bottom -= size.height();
    }
    window->move(x, bottom - size.height());
    x += size.width();
  }
}

// Every child is made normal and given an equal band: with three children in a height of 500, each
// is 166 high at y 0, 166 and 332, the remainder staying empty.
void TMainForm::TileChildren(bool horizontally) {
  QList<QMdiSubWindow*> windows = FArea->subWindowList();
  if (windows.isEmpty()) return;
  QRect area = FArea->viewport()->rect();
  int count = static_cast<int>(windows.size());
  for (int i = 0; i < count; ++i) {
    QMdiSubWindow* window = windows[i];
    window->showNormal();
    if (horizontally) {
      int height = area.height() / count;
      window->setGeometry(0, i * height, area.width(), height);
    } else {
      int width = area.width() / count;
      window->setGeometry(i * width, 0, width, area.height());
    }
  }
}

// Logon is enabled exactly when the other commands are not; the state is also kept in FLoggedOn.
void TMainForm::EnableLoggedOnCommands(bool loggedOn) {
  for (QAction* action : FWizardActions) action->setEnabled(loggedOn);
  for (QAction* action : FSessionActions) action->setEnabled(loggedOn);
  FOpenSessionMenu->setEnabled(loggedOn);
  for (QAction* action : {actLogoff, actSourceSqlQuery, actTargetSqlQuery, actOpenSourceSqlFile,
                          actOpenTargetSqlFile, actCreateBatchFile})
    action->setEnabled(loggedOn);
  for (QToolButton* button : {tbImport, tbSqlQuery, tbOpenSession, tbSelectTask})
    button->setEnabled(loggedOn);
  actLogon->setEnabled(!loggedOn);
  FLoggedOn = loggedOn;
}

TDBObjectFactory* TMainForm::Factory(TDatabaseSide side) const {
  return side == TDatabaseSide::Source ? FSource : FTarget;
}

std::string TMainForm::Kind(TDatabaseSide side) const {
  // The provider name of the side's connection, used in tab captions, the window title and
  // messages.
  return Factory(side)->GetConnection().GetProviderName();
}

std::string TMainForm::SidePrefix(TDatabaseSide side) const {
  // The kind name between "Source " or "Target " and a colon, leading the captions of SQL windows.
  return (side == TDatabaseSide::Source ? "Source " : "Target ") + Kind(side) + ":";
}

TDBObjectView& TMainForm::ObjectView(TDatabaseSide side) const {
  return side == TDatabaseSide::Source ? *FSourceView : *FTargetView;
}

// Made on first use and kept, so later logons reuse the same form.
TDBToDBLogonForm& TMainForm::LogonForm() {
  if (!FLogonForm) FLogonForm = std::make_unique<TDBToDBLogonForm>(FSource, FTarget, this);
  return *FLogonForm;
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events that come from the window system are ignored, and FFormShown lets FormShow run at
  // most once.
  if (FFormShown || event->spontaneous()) return;
  FFormShown = true;
  // After the window is on the screen, so that the logon dialog opens in front of it.
  QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TMainForm::FormShow() {
  // The logon dialog opens only when a side is not connected; the start dialog follows only once,
  // only with both sides connected, and only if the launch setting asks for it.
  if (!FSource->GetConnection().Connected() || !FTarget->GetConnection().Connected()) Logon();
  if (FSource->GetConnection().Connected() && FTarget->GetConnection().Connected() &&
      !FStartDialogShown && ShowLaunchSetting()) {
    FStartDialogShown = true;
    ShowStartDialog();
  }
}

// An exception from the logon form is shown and counts as not connected; AfterLogon runs only
// after a successful logon.
bool TMainForm::Logon() {
  bool connected = false;
  try {
    connected = LogonForm().Execute();
  } catch (const std::exception& e) {
    ShowError(this, e.what());
  }
  if (connected) Guarded([this] { AfterLogon(); });
  return connected;
}

void TMainForm::AfterLogon() {
  EnableLoggedOnCommands(true);
  FSourceView->SetFactory(FSource);
  FTargetView->SetFactory(FTarget);
  pgcDatabase->setTabText(0, QString::fromStdString(Kind(TDatabaseSide::Source) + " (Source)"));
  pgcDatabase->setTabText(1, QString::fromStdString(Kind(TDatabaseSide::Target) + " (Target)"));
  std::string sourceDescription = FSource->GetDBDictionary().GetConnectionName();
  std::string targetDescription = FTarget->GetDBDictionary().GetConnectionName();
  setWindowTitle(QString::fromStdString("Quillmoor -- Source " + Kind(TDatabaseSide::Source) +
                                        ": " + sourceDescription + "  Target " +
                                        Kind(TDatabaseSide::Target) + ": " + targetDescription));
}

// Errors while disconnecting are shown, and the form changes state only when both sides are
// disconnected; if either stays connected, commands and child windows are left as they were.
void TMainForm::Logoff() {
  try {
    FSource->GetDBLogon().Disconnect();
    FTarget->GetDBLogon().Disconnect();
  } catch (const std::exception& e) {
    ShowError(this, e.what());
  }
  if (FSource->GetConnection().Connected() || FTarget->GetConnection().Connected()) return;
  EnableLoggedOnCommands(false);
  FSourceView->Clear();
  FTargetView->Clear();
  setWindowTitle("Quillmoor -- Not Logged On");
  // Child windows are closed because they work on the connections just dropped.
  FPager->CloseAll();
}

// After the wizard returns, the main window is brought back to the front.
void TMainForm::RunWizard(const TSessionKind& kind, const std::string& sessionFile) {
  Guarded([&] { SessionCommands().RunWizard(this, kind, sessionFile); });
  raise();
  activateWindow();
}

void TMainForm::OpenSession(const TSessionKind& kind) {
  QString file = UserInteraction().OpenFileName(this, QString::fromStdString(kind.OpenFilter),
                                                QString::fromStdString(kind.DefaultExt));
  // An empty name means the file dialog was cancelled.
  if (file.isEmpty()) return;
  RunWizard(kind, file.toStdString());
}

// A form manager is built around the pager for each call; it may return nullptr, which the callers
// check.
TSqlForm* TMainForm::OpenSqlForm(TDatabaseSide side, const std::string& caption) {
  TDBConvertFormManager manager(*FPager);
  return manager.OpenSqlForm(*Factory(side), caption);
}

TSqlForm* TMainForm::OpenSqlQuery(TDatabaseSide side) {
  return OpenSqlForm(side, SidePrefix(side) + " Query");
}

TSqlForm* TMainForm::OpenSqlFile(TDatabaseSide side, const std::string& fileName) {
  std::string file = fileName;
  // The file dialog opens only when no name was passed; cancelling it returns nullptr.
  if (file.empty()) file = UserInteraction().OpenFileName(this, SqlFileFilter, "sql").toStdString();
  if (file.empty()) return nullptr;
  // The part after the last slash: "dir/report.sql" gives "report.sql", and with no slash npos + 1
  // wraps to 0, giving the whole string.
  std::string name = file.substr(file.find_last_of('/') + 1);
  TSqlForm* form = OpenSqlForm(side, SidePrefix(side) + " " + name);
  // A failed load is shown by Guarded, and the form stays open.
  if (form != nullptr) Guarded([&] { form->LoadSqlFile(file); });
  return form;
}

TSqlForm* TMainForm::ViewTableData(TDatabaseSide side) {
  TDBObjectView& view = ObjectView(side);
  std::string name = view.SelectedTableOrView();
  // No factory on the view or no selected table or view gives a message and no window.
  if (view.Factory() == nullptr || name.empty()) {
    ShowMessage(this, "Please select a " + Kind(side) + " table or view.");
    return nullptr;
  }
  std::string sql = Factory(side)->GetDBDictionary().GetSelectAllSql(view.SelectedSchema(), name);
  // The caption carries the generated select statement itself.
  TSqlForm* form = OpenSqlForm(side, SidePrefix(side) + " " + sql);
  if (form != nullptr) {
    form->SetSqlText(sql);
    form->Run();
  }
  return form;
}

std::string TMainForm::DatabaseInformationText() const {
  // When the running app is a TDBConvertApp, its own text is used for its two factories; otherwise
  // the text comes from the connection, and is empty when not connected, which leaves that section
  // out.
  auto info = [](TDBObjectFactory* factory) -> std::string {
    if (TApp::Exists()) {
      if (auto* app = dynamic_cast<TDBConvertApp*>(&TApp::Instance())) {
        if (factory == app->SourceDBFactory) return app->GetSourceDBInfo();
        if (factory == app->TargetDBFactory) return app->GetTargetDBInfo();
      }
    }
    if (factory == nullptr || !factory->GetConnection().Connected()) return {};
    return "DB Type: " + factory->GetDBType() + "\r\n" +
           "Version: " + factory->GetConnection().GetServerVersion();
  };
  std::string text;
  std::string source = info(FSource);
  if (!source.empty()) text += "[Source DB]\r\n" + source + "\r\n\r\n";
  std::string target = info(FTarget);
  if (!target.empty()) text += "[Target DB]\r\n" + target + "\r\n\r\n";
  return text;
}

void TMainForm::ShowDatabaseInformation() {
  TDBInfoDlg dialog(DisplayText(DatabaseInformationText()), this);
  ExecModal(dialog);
}

void TMainForm::ShowLog() {
  TLogForm form(DisplayText(DebugMemoryLog().GetText()), this);
  ExecModal(form);
}

void TMainForm::ShowStartDialog() {
  TStartTaskDlg dialog(this);
  ExecModal(dialog);
  const std::vector<TSessionKind>& kinds = SessionKinds();
  // An index outside the session kinds means no kind was chosen, and nothing runs.
  if (dialog.KindIndex() < 0 || dialog.KindIndex() >= static_cast<int>(kinds.size())) return;
  const TSessionKind& kind = kinds[dialog.KindIndex()];
  switch (dialog.Choice()) {
    case TStartTaskDlg::TChoice::Wizard:
      RunWizard(kind);
      break;
    case TStartTaskDlg::TChoice::OpenSession:
      OpenSession(kind);
      break;
    case TStartTaskDlg::TChoice::SessionFile:
      RunWizard(kind, dialog.SessionFile());
      break;
    case TStartTaskDlg::TChoice::None:
      break;
  }
}

void TMainForm::ShowHelpContent() { OpenHelpPage(this, "index.html"); }

void TMainForm::OpenExceptionFile() {
  // Any failure to open the file is shown by Guarded.
  Guarded([this] { OpenLocalFile(this, TApp::ExceptionLogFile(), "no error has been logged."); });
}

// Only reports the installed version; no update service is contacted.
void TMainForm::CheckUpdate() {
  ShowMessage(this, std::string("Quillmoor ") + QM_VERSION +
                        " is installed.\nNo update service is configured, so no newer version "
                        "is looked for.");
}

// The version shown comes from QM_VERSION, as in CheckUpdate.
void TMainForm::ShowAbout() {
  UserInteraction().Message(this, TMessageKind::Information, "About Quillmoor",
                            QString("Quillmoor %1\nCopies tables and data from SQL Server into "
                                    "PostgreSQL.")
                                .arg(QM_VERSION));
}
