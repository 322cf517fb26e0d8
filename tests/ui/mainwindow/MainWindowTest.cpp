// The main window: menus and enabling, logging on and off, the object trees, the start dialog,
// the child-window tabs, and the tools and help commands.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>

#include "MainWindowTestSupport.h"
#include "app/UApp.h"
#include "dac/UUniConnection.h"
#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "logging/ULogger.h"
#include "platform/URecentFileList.h"
#include "platform/URegistry.h"
#include "platform/UStrings.h"
#include "platform/UUserFolders.h"
#include "ui/UDBInfoDlg.h"
#include "ui/UDBToDBLogonForm.h"
#include "ui/ULogForm.h"
#include "ui/UMDIPager.h"
#include "ui/UMainForm.h"
#include "ui/URenameTabDlg.h"
#include "ui/USessionCommands.h"
#include "ui/USqlForm.h"
#include "ui/UStartTaskDlg.h"

namespace {

// Returns the captions of a menu's items, passed through Caption, with separators skipped.
std::vector<std::string> MenuCaptions(QMenu* menu) {
  std::vector<std::string> captions;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) captions.push_back(Caption(action->text()));
  return captions;
}

// Top-level menus are found by object name among the menu bar's children.
QMenu* TopMenu(TMainForm& window, const char* name) {
  return window.menuBar()->findChild<QMenu*>(name);
}

// Records what the wizard commands were asked to do.
struct TWizardCalls {
  // Each call is recorded as the convert type, followed by a space and the file when one is given,
  // e.g. "TableSetToTableSet /data/nightly.ula".
  std::vector<std::string> Calls;
  // Replaces the shared RunWizard command so no wizard really runs. The destructor puts back a
  // default TSessionCommands, limiting the replacement to the object's lifetime.
  TWizardCalls() {
    SessionCommands().RunWizard = [this](QWidget*, const TSessionKind& kind,
                                         const std::string& file) {
      Calls.push_back(kind.ConvertType + (file.empty() ? "" : " " + file));
    };
  }
  ~TWizardCalls() { SessionCommands() = TSessionCommands(); }
};

}  // namespace

// The window comes up logged off, with its menus, accelerators, enabled commands and toolbar
// checked before any logon.
TEST_F(MainWindowTest, StartsNotLoggedOnWithOnlyTheAlwaysAvailableCommands) {
  TMainForm window(&Source(), &Target());
  EXPECT_EQ(window.windowTitle(), "Quillmoor");
  std::vector<std::string> menus;
  // Top-level menu captions, in menu bar order.
  for (QAction* action : window.menuBar()->actions()) menus.push_back(Caption(action->text()));
  EXPECT_EQ(menus, (std::vector<std::string>{"File", "Database", "Tools", "Window", "Help"}));
  EXPECT_EQ(MenuCaptions(TopMenu(window, "mnuFile")),
            (std::vector<std::string>{"Table To Table", "Query To Table", "Tables To Tables",
                                      "Similar Tables To 1 Table", "Source DB Sql Query",
                                      "Target DB Sql Query", "Open Source Sql File",
                                      "Open Target Sql File", "Open Session", "Exit"}));
  EXPECT_EQ(
      MenuCaptions(window.findChild<QMenu*>("mnuOpenSession")),
      (std::vector<std::string>{"Table To Table Session", "Query To Table Session",
                                "Tables To Tables Session", "Similar Tables To 1 Table Session"}));
  EXPECT_EQ(MenuCaptions(TopMenu(window, "mnuDatabase")),
            (std::vector<std::string>{"Logon", "Logoff", "Database Information"}));
  EXPECT_EQ(MenuCaptions(TopMenu(window, "mnuTools")),
            (std::vector<std::string>{"Create Batch File", "Scheduled Tasks"}));
  EXPECT_EQ(MenuCaptions(TopMenu(window, "mnuWindow")),
            (std::vector<std::string>{"Arrange", "Cascade", "Close", "Minimize All",
                                      "Tile Horizontally", "Tile Vertically"}));
  EXPECT_EQ(MenuCaptions(TopMenu(window, "mnuHelp")),
            (std::vector<std::string>{"Content", "Show Log", "Open Exception File", "Homepage",
                                      "Support Email", "Check Update", "About Quillmoor"}));

  // Every menu item can be reached from the keyboard: each menu has an accelerator letter
  // that no other item of the same menu uses.
  for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
    // Holds the accelerator letters of one menu. The letter after the first '&' is lowercased, so
    // "S" and "s" count as the same and a repeat makes insert fail.
    std::set<QChar> letters;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      int mark = action->text().indexOf('&');
      ASSERT_GE(mark, 0) << action->text().toStdString() << " has no accelerator";
      EXPECT_TRUE(letters.insert(action->text()[mark + 1].toLower()).second)
          << action->text().toStdString() << " repeats an accelerator in its menu";
    }
  }

  // Looks up an action by object name and tells whether it is enabled.
  auto enabled = [&](const char* name) { return Find<QAction>(window, name)->isEnabled(); };
  // These commands need no logon.
  for (const char* name :
       {"actLogon", "actExit", "actDatabaseInformation", "actScheduledTasks", "actContent",
        "actShowLog", "actOpenExceptionFile", "actHomepage", "actSupportEmail", "actCheckUpdate",
        "actAbout", "actArrange", "actCascade", "actClose", "actMinimizeAll", "actTileHorizontally",
        "actTileVertically"})
    EXPECT_TRUE(enabled(name)) << name;
  // These commands need a logon, and so does the Open Session submenu checked below.
  for (const char* name :
       {"actLogoff", "actTableToTable", "actQueryToTable", "actTablesToTables",
        "actSimilarTablesTo1Table", "actTableToTableSession", "actSourceSqlQuery",
        "actTargetSqlQuery", "actOpenSourceSqlFile", "actOpenTargetSqlFile", "actCreateBatchFile"})
    EXPECT_FALSE(enabled(name)) << name;
  EXPECT_FALSE(window.findChild<QMenu*>("mnuOpenSession")->isEnabled());
  // Each toolbar button has this tooltip and is disabled while logged off.
  for (auto [name, hint] : {std::pair{"tbImport", "Import"}, std::pair{"tbSqlQuery", "Sql Query"},
                            std::pair{"tbOpenSession", "Open Session File"},
                            std::pair{"tbSelectTask", "Select Task"}}) {
    auto* button = Find<QToolButton>(window, name);
    EXPECT_EQ(button->toolTip().toStdString(), hint);
    EXPECT_FALSE(button->isEnabled()) << name;
  }
  // The child-window tab strip is hidden while there are no child windows.
  EXPECT_FALSE(Find<QTabBar>(window, "pgcChild")->isVisible());
  // Shown, it asks for the logon at once; cancelled, it stays not logged on.
  Ui->OnDialog([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  SaveScreenshot(window, "main-window-not-logged-on");
  EXPECT_FALSE(window.LoggedOn());
  // The logon dialog is the only dialog shown.
  EXPECT_EQ(Ui->DialogTitles, std::vector<std::string>{"Quillmoor Logon"});
}

// A logon at start fills both object trees, and the start dialog is offered only once in a run.
TEST_F(MainWindowTest, LogsOnAtStartFillsBothTreesAndOffersTheStartDialogOncePerRun) {
  auto sqlServer = OpenServiceConnection("MsSql");
  auto postgres = OpenServiceConnection("Postgres");
  ASSERT_TRUE(sqlServer && postgres);
  // Unique names keep test runs apart; the objects are dropped at the end.
  std::string sourceTable = UniqueTestName("qm_customers");
  ExecSql(*sqlServer,
          "create table dbo." + sourceTable + " (id int primary key, name nvarchar(40))");
  std::string schema = UniqueTestName("qm_tree");
  ExecSql(*postgres, "create schema " + schema);
  ExecSql(*postgres, "create table " + schema + ".orders (id int primary key)");
  ExecSql(*postgres,
          "create view " + schema + ".order_ids as select id from " + schema + ".orders");
  // A recent session path with spaces and an "&" is added to the first session kind's list.
  std::string recentFile = "/home/me/Sales & Marketing/monthly.uld";
  TRecentFileList(SessionKinds()[0].RecentListKey).Add(recentFile);

  TMainForm window(&Source(), &Target());
  // Dialog handlers are registered in the order the dialogs appear: the logon first, then the
  // start dialog.
  ExpectLogonDialog();
  Ui->OnDialog([&](QDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), "Start a task - Quillmoor");
    QMenu* recent = Find<QToolButton>(shown, "btnRecentTableToTable")->menu();
    EXPECT_EQ(recent->actions().size(), 1);
    // The path is shown as it is: the "&" is no accelerator.
    EXPECT_EQ(recent->actions()[0]->text().replace("&&", "&").toStdString(), recentFile);
    EXPECT_EQ(recent->actions()[0]->text().count("&&"), 1);
    EXPECT_FALSE(Find<QCheckBox>(shown, "chkDoNotShow")->isChecked());
    SaveScreenshot(shown, "start-dialog");
    return static_cast<int>(QDialog::Rejected);
  });
  // Showing the window brings up the logon and the start dialog; processing events lets both run.
  window.show();
  ProcessUiEvents();
  ASSERT_TRUE(window.LoggedOn());
  std::string sourceName = Source().GetDBDictionary().GetConnectionName();
  std::string targetName = Target().GetDBDictionary().GetConnectionName();
  // The title names each side's kind and connection name, with two spaces between the sides.
  EXPECT_EQ(window.windowTitle().toStdString(),
            "Quillmoor -- Source SQL Server: " + sourceName + "  Target PostgreSQL: " + targetName);
  auto* pages = Find<QTabWidget>(window, "pgcDatabase");
  EXPECT_EQ(pages->tabText(0), "SQL Server (Source)");
  EXPECT_EQ(pages->tabText(1), "PostgreSQL (Target)");
  EXPECT_FALSE(Find<QAction>(window, "actLogon")->isEnabled());
  EXPECT_TRUE(Find<QAction>(window, "actLogoff")->isEnabled());
  EXPECT_TRUE(Find<QToolButton>(window, "tbImport")->isEnabled());

  auto* sourceTree = Find<QTreeWidget>(window, "tvSourceDB");
  // The source tree's root item is the database name, and the new table is listed under "Tables".
  EXPECT_EQ(sourceTree->topLevelItem(0)->text(0).toStdString(), ServiceAddressOf("MsSql").Database);
  EXPECT_NE(Entry(*sourceTree, "Tables", sourceTable), nullptr);
  EXPECT_EQ(Find<QComboBox>(window, "cbbSourceSchema")->currentText(), "dbo");

  auto* targetSchemas = Find<QComboBox>(window, "cbbTargetSchema");
  EXPECT_EQ(targetSchemas->currentText(), "public");
  ASSERT_GE(targetSchemas->findText(QString::fromStdString(schema)), 0);
  // setCurrentIndex does not emit activated, so the signal is emitted here the way a user's pick
  // would.
  targetSchemas->setCurrentIndex(targetSchemas->findText(QString::fromStdString(schema)));
  emit targetSchemas->activated(targetSchemas->currentIndex());
  auto* targetTree = Find<QTreeWidget>(window, "tvTargetDB");
  EXPECT_EQ(targetTree->topLevelItem(0)->text(0).toStdString(), schema);
  EXPECT_EQ(Entries(*targetTree, "Tables"), std::vector<std::string>{"orders"});
  EXPECT_EQ(Entries(*targetTree, "Views"), std::vector<std::string>{"order_ids"});
  // The target dictionary's current schema follows the pick, and the tree then shows only that
  // schema's table and view.
  EXPECT_EQ(Target().GetDBDictionary().CurrentSchemaName, schema);
  pages->setCurrentIndex(1);
  SaveScreenshot(window, "main-window-logged-on");

  // Logging off empties the target tree and schema list and re-enables Logon.
  window.Logoff();
  EXPECT_FALSE(window.LoggedOn());
  EXPECT_EQ(window.windowTitle(), "Quillmoor -- Not Logged On");
  EXPECT_EQ(targetTree->topLevelItemCount(), 0);
  EXPECT_EQ(targetSchemas->count(), 0);
  EXPECT_TRUE(Find<QAction>(window, "actLogon")->isEnabled());
  EXPECT_FALSE(Find<QAction>(window, "actSourceSqlQuery")->isEnabled());

  // Logging on again in the same run does not offer the start dialog a second time (a dialog
  // nobody expects would fail the test).
  LogOn(window);
  EXPECT_TRUE(window.LoggedOn());
  window.FormShow();
  // Two logons but one start dialog: the second FormShow offers none.
  EXPECT_EQ(
      Ui->DialogTitles,
      (std::vector<std::string>{"Quillmoor Logon", "Start a task - Quillmoor", "Quillmoor Logon"}));
  window.Logoff();
  // Drops what the test created on both servers.
  ExecSql(*sqlServer, "drop table dbo." + sourceTable);
  ExecSql(*postgres, "drop schema " + schema + " cascade");
}

TEST_F(MainWindowTest, DoNotShowOnStartIsKeptForTheNextStart) {
  // Showing the start dialog at launch is the default.
  EXPECT_TRUE(ShowLaunchSetting());
  {
    TMainForm window(&Source(), &Target());
    ExpectLogonDialog();
    Ui->OnDialog([](QDialog& shown) {
      // Ticking the box is kept even though the dialog is then cancelled.
      Find<QCheckBox>(shown, "chkDoNotShow")->click();
      return static_cast<int>(QDialog::Rejected);
    });
    window.FormShow();
    window.Logoff();
  }
  // The choice is stored in the registry as the string "-1".
  EXPECT_EQ(TRegistry().ReadString("Software\\Brennick\\Quillmoor", "NotShowLaunch"), "-1");
  EXPECT_FALSE(ShowLaunchSetting());
  // The next start logs on and shows no start dialog.
  TMainForm next(&Source(), &Target());
  ExpectLogonDialog();
  next.FormShow();
  EXPECT_TRUE(next.LoggedOn());
  // After the logon no further dialog is shown.
  EXPECT_EQ(Ui->DialogTitles.back(), "Quillmoor Logon");
  next.Logoff();
}

TEST_F(MainWindowTest, TheConversionCommandsReachTheWizards) {
  // Created before the window so the replacement is in place for every command, and destroyed
  // after it.
  TWizardCalls wizards;
  TMainForm window(&Source(), &Target());
  LogOn(window);
  // A command that needs no file records the convert type alone.
  Find<QAction>(window, "actQueryToTable")->trigger();
  // FileNames answers the next file dialog, so the session opens with this file.
  Ui->FileNames = {"/data/nightly.ula"};
  Find<QAction>(window, "actTablesToTablesSession")->trigger();
  // An empty list cancels the file dialog, and that command records no call.
  Ui->FileNames = {};
  Find<QAction>(window, "actSimilarTablesTo1TableSession")->trigger();  // cancelled file dialog
  // The start dialog: a recent session of its kind runs that kind's wizard on the file.
  TRecentFileList(SessionKinds()[3].RecentListKey).Add("/data/similar.uls");
  // The first handler answers the start dialog opened by tbSelectTask; the second answers the one
  // opened by ShowStartDialog.
  Ui->OnDialog([](QDialog& shown) {
    Find<QToolButton>(shown, "btnRecentTableSetToTable")->menu()->actions()[0]->trigger();
    return shown.result();
  });
  Find<QToolButton>(window, "tbSelectTask")->click();
  Ui->OnDialog([](QDialog& shown) {
    Find<QPushButton>(shown, "lnkWizardTableToTable")->click();
    return shown.result();
  });
  window.ShowStartDialog();
  // Four calls in command order, none from the cancelled one.
  EXPECT_EQ(wizards.Calls,
            (std::vector<std::string>{"QueryToTable", "TableSetToTableSet /data/nightly.ula",
                                      "TableSetToTable /data/similar.uls", "TableToTable"}));
  window.Logoff();
}

TEST_F(MainWindowTest, ChildWindowTabsRenameCloseAndHide) {
  TMainForm window(&Source(), &Target());
  window.show();
  // The logon at start is rejected; query windows still open without a logon.
  Ui->OnDialog([](QDialog&) { return static_cast<int>(QDialog::Rejected); });  // the logon at start
  ProcessUiEvents();
  TMDIPager& pager = window.Pager();
  auto* tabs = Find<QTabBar>(window, "pgcChild");
  // Each query opens as a maximised child, captioned with the side, its kind and "Query".
  window.OpenSqlQuery(TDatabaseSide::Source);
  EXPECT_TRUE(tabs->isVisible());
  EXPECT_EQ(pager.Caption(0), "Source SQL Server: Query");
  EXPECT_EQ(pager.Child(0)->windowTitle(), "Source SQL Server: Query");
  EXPECT_TRUE(pager.Child(0)->isMaximized());

  // Renaming to blanks keeps the old name; a real name goes to the tab and its window.
  Ui->OnDialog([](QDialog& shown) {
    auto& rename = dynamic_cast<TRenameTabDlg&>(shown);
    EXPECT_EQ(Find<QLabel>(shown, "lblCurrentName")->text(), "Source SQL Server: Query");
    rename.NameEdit()->setText("   ");
    return static_cast<int>(QDialog::Accepted);
  });
  pager.RenameTab(0);
  EXPECT_EQ(pager.Caption(0), "Source SQL Server: Query");
  Ui->OnDialog([](QDialog& shown) {
    dynamic_cast<TRenameTabDlg&>(shown).NameEdit()->setText("Customers by region");
    SaveScreenshot(shown, "rename-tab-dialog");
    return static_cast<int>(QDialog::Accepted);
  });
  pager.RenameTab(0);
  EXPECT_EQ(pager.Caption(0), "Customers by region");
  EXPECT_EQ(pager.Child(0)->windowTitle(), "Customers by region");

  // Closing the only child hides the strip.
  pager.CloseTab(0);
  ProcessUiEvents();
  EXPECT_EQ(pager.Count(), 0);
  EXPECT_FALSE(tabs->isVisible());

  // With three children, closing the middle one brings the one before it to the front; closing
  // the first brings the last.
  window.OpenSqlQuery(TDatabaseSide::Source);
  window.OpenSqlQuery(TDatabaseSide::Target);
  window.OpenSqlQuery(TDatabaseSide::Source);
  pager.SetCaption(0, "one");
  pager.SetCaption(1, "two");
  pager.SetCaption(2, "three");
  // Making "two" current before it is closed is what the "one before it" rule needs.
  pager.ActivateTab(1);
  SaveScreenshot(window, "main-window-three-query-tabs");
  pager.CloseTab(1);
  ProcessUiEvents();
  EXPECT_EQ(pager.Count(), 2);
  EXPECT_EQ(pager.Caption(pager.CurrentIndex()), "one");
  pager.CloseTab(0);
  ProcessUiEvents();
  EXPECT_EQ(pager.Caption(pager.CurrentIndex()), "three");
  // The window commands arrange the children.
  window.OpenSqlQuery(TDatabaseSide::Target);
  ASSERT_EQ(pager.Count(), 2);
  Find<QAction>(window, "actTileVertically")->trigger();
  // Tiling vertically puts the two windows side by side with the same top; tiling horizontally
  // stacks them.
  QRect left = pager.Child(0)->geometry(), right = pager.Child(1)->geometry();
  EXPECT_EQ(left.top(), right.top());
  EXPECT_LT(left.right(), right.left());
  Find<QAction>(window, "actTileHorizontally")->trigger();
  EXPECT_LT(pager.Child(0)->geometry().bottom(), pager.Child(1)->geometry().top());
  Find<QAction>(window, "actMinimizeAll")->trigger();
  EXPECT_TRUE(pager.Child(0)->isMinimized() && pager.Child(1)->isMinimized());
  window.Pager().CloseAll();
  ProcessUiEvents();
  EXPECT_EQ(pager.Count(), 0);

  // A window that cannot be made says so and leaves no tab behind.
  EXPECT_EQ(pager.OpenChild([]() -> QWidget* { throw std::runtime_error("out of handles"); }, "x"),
            nullptr);
  ASSERT_EQ(Ui->Messages.size(), 1u);
  EXPECT_EQ(Ui->Messages[0].Title, "System Error");
  EXPECT_TRUE(Ui->Messages[0].Text.contains("out of handles"));
  EXPECT_TRUE(Ui->Messages[0].Text.contains("Please report this failure to"));
  EXPECT_EQ(pager.Count(), 0);
  EXPECT_FALSE(tabs->isVisible());

  // An SQL file opens in a window named after the file.
  std::string file = MakeTestFolder("sqlfile") + "/monthly totals.sql";
  std::ofstream(file) << "select 1";
  Ui->FileNames = {QString::fromStdString(file)};
  window.OpenSqlFile(TDatabaseSide::Target);  // File > Open Target Sql File
  ASSERT_EQ(pager.Count(), 1);
  EXPECT_EQ(pager.Caption(0), "Target PostgreSQL: monthly totals.sql");
  // The child is a TSqlForm holding the file's text.
  EXPECT_EQ(static_cast<TSqlForm*>(pager.Child(0)->widget())->SqlText(), "select 1");
}

TEST_F(MainWindowTest, ToolsAndHelp) {
  // The line logged next is what the Log dialog must show.
  DebugMemoryLog();
  TLog::Global().Debug("a line of this run's debug log");
  TMainForm window(&Source(), &Target());
  LogOn(window);
  // The information text has a section per side, each ending in a blank line, and the copy action
  // puts exactly that text on the clipboard.
  Ui->OnDialog([](QDialog& shown) {
    auto& info = dynamic_cast<TDBInfoDlg&>(shown);
    EXPECT_EQ(shown.windowTitle(), "Database Information");
    QString text = info.Text();
    EXPECT_TRUE(text.startsWith("[Source DB]\nDB Type: MsSql\nVersion: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n\n[Target DB]\nDB Type: Postgres\nVersion: "))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n\n"));
    Find<QAction>(shown, "actCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    SaveScreenshot(shown, "database-information");
    return static_cast<int>(QDialog::Rejected);
  });
  Find<QAction>(window, "actDatabaseInformation")->trigger();

  Ui->OnDialog([](QDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), "Log");
    EXPECT_TRUE(dynamic_cast<TLogForm&>(shown).Text().contains("a line of this run's debug log"));
    return static_cast<int>(QDialog::Rejected);
  });
  Find<QAction>(window, "actShowLog")->trigger();

  // Content opens index.html in the help folder, which must exist.
  Find<QAction>(window, "actContent")->trigger();
  ASSERT_EQ(Ui->OpenedUrls.size(), 1u);
  QString index = QUrl(Ui->OpenedUrls[0]).toLocalFile();
  EXPECT_TRUE(index.endsWith("/help/index.html"));
  EXPECT_TRUE(QFile::exists(index));

  // Check Update and About each post one message, in that order; the first carries the QM_VERSION
  // built in.
  Find<QAction>(window, "actCheckUpdate")->trigger();
  Find<QAction>(window, "actAbout")->trigger();
  ASSERT_EQ(Ui->Messages.size(), 2u);
  EXPECT_TRUE(Ui->Messages[0].Text.contains(QString("Quillmoor ") + QM_VERSION + " is installed"));
  EXPECT_EQ(Ui->Messages[1].Title, "About Quillmoor");
  window.Logoff();
}

TEST_F(MainWindowTest, MinimizeAllAndArrangeLineTheWindowsUpAlongTheBottom) {
  TMainForm window(&Source(), &Target());
  // A wide window so the three minimised children fit in one row.
  window.resize(1400, 800);
  window.show();
  Ui->OnDialog([](QDialog&) { return static_cast<int>(QDialog::Rejected); });  // the logon at start
  ProcessUiEvents();
  TMDIPager& pager = window.Pager();
  for (int i = 0; i < 3; ++i) window.OpenSqlQuery(TDatabaseSide::Source);
  Find<QAction>(window, "actMinimizeAll")->trigger();
  ProcessUiEvents();
  // Dragged about by the user.
  pager.Child(0)->move(300, 40);
  pager.Child(2)->move(120, 200);
  Find<QAction>(window, "actArrange")->trigger();
  QRect area = Find<QMdiArea>(window, "mdiArea")->viewport()->rect();
  // x is where the next icon must start, one pixel right of the previous icon's right edge; e.g.
  // an icon spanning 0 to 159 puts the next at 160. Every icon sits on the viewport's bottom edge.
  int x = 0;
  for (int i = 0; i < 3; ++i) {
    QRect placed = pager.Child(i)->geometry();
    EXPECT_TRUE(pager.Child(i)->isMinimized()) << i;
    EXPECT_EQ(placed.left(), x) << i;
    EXPECT_EQ(placed.bottom(), area.bottom()) << i;
    x = placed.right() + 1;
  }
  EXPECT_LE(x, area.width()) << "one row in a wide area";
  window.Pager().CloseAll();
  ProcessUiEvents();
}

TEST_F(MainWindowTest, HelpAndTheExceptionFileSayWhenThereIsNothingToOpen) {
  TMainForm window(&Source(), &Target());
  // The help folder the tests normally use, restored after the cases.
  std::string shipped = getenv("QUILLMOOR_HELP_DIR");
  std::string empty = MakeTestFolder("no-help");
  // In each case the help folder is set and the desktop accepts or refuses the URL. The case then
  // either records the page opened or gives the error text, with "%" standing for the folder.
  struct TCase {
    std::string HelpFolder;
    bool DesktopTakesIt;
    std::function<void()> Open;
    std::string Page;     // opened, relative to the help folder
    std::string Message;  // said instead, with the folder for "%"
  };
  auto content = [&] { Find<QAction>(window, "actContent")->trigger(); };
  auto logonHelp = [&] {
    TDBToDBLogonForm logon(&Source(), &Target());
    logon.HelpClicked();
  };
  // Cases in order: shipped help opens with no message; an empty folder opens nothing and says the
  // page is missing; a refused URL is still tried and then reported as not openable; the logon
  // help of the source page in front reports its own missing page.
  const std::vector<TCase> cases = {
      {shipped, true, content, "index.html", ""},
      {empty, true, content, "", "The help page \"%/index.html\" is missing."},
      {shipped, false, content, "index.html",
       "The help page \"%/index.html\" could not be opened."},
      {empty, true, logonHelp, "", "The help page \"%/logon/mssql_logon.html\" is missing."},
  };
  for (const TCase& c : cases) {
    // The last argument 1 overwrites the variable, so each case opens from its own folder.
    setenv("QUILLMOOR_HELP_DIR", c.HelpFolder.c_str(), 1);
    // false makes the desktop refuse the URL.
    Ui->OpenUrlAnswer = c.DesktopTakesIt;
    Ui->OpenedUrls.clear();
    Ui->Messages.clear();
    c.Open();
    std::vector<std::string> opened;
    for (const QString& url : Ui->OpenedUrls)
      opened.push_back(QUrl(url).toLocalFile().toStdString());
    EXPECT_EQ(opened, c.Page.empty() ? std::vector<std::string>{}
                                     : std::vector<std::string>{c.HelpFolder + "/" + c.Page})
        << c.Message;
    std::vector<std::string> expected;
    if (!c.Message.empty()) expected.push_back(ReplaceAll(c.Message, "%", c.HelpFolder));
    EXPECT_EQ(Ui->MessageTexts(), expected);
    // Every message shown in these cases is an error.
    for (const TRecordedMessage& message : Ui->Messages)
      EXPECT_EQ(message.Kind, TMessageKind::Error);
  }
  // Puts back the shipped folder and a desktop that accepts URLs for the rest of the test.
  setenv("QUILLMOOR_HELP_DIR", shipped.c_str(), 1);
  Ui->OpenUrlAnswer = true;

  // No error logged yet: there is no exception file to show, and the user is told so.
  std::string file = GetAppDataFolder("Quillmoor") + "exception.log";
  std::filesystem::remove(file);
  Ui->OpenedUrls.clear();
  Ui->Messages.clear();
  Find<QAction>(window, "actOpenExceptionFile")->trigger();
  EXPECT_TRUE(Ui->OpenedUrls.empty());
  EXPECT_EQ(Ui->MessageTexts(),
            std::vector<std::string>{"The file \"" + file +
                                     "\" has not been written yet: no error has "
                                     "been logged."});
  // Once the file exists, it is opened with no message.
  std::ofstream(file) << "[2024-01-02 03:04:05:006] [error]\tsomething failed\n";
  Ui->Messages.clear();
  Find<QAction>(window, "actOpenExceptionFile")->trigger();
  ASSERT_EQ(Ui->OpenedUrls.size(), 1u);
  EXPECT_EQ(QUrl(Ui->OpenedUrls[0]).toLocalFile().toStdString(), file);
  EXPECT_TRUE(Ui->Messages.empty()) << Ui->Messages[0].Text.toStdString();
}
