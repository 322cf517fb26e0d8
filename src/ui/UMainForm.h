// The main window of the windowed run: logs on to the source and the target database, shows both
// as object trees, opens SQL query windows as tabbed child windows, starts the conversion wizards
// and offers the tools and help.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QTabBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TDBObjectFactory;
class TDBObjectView;
class TDBToDBLogonForm;
class TMDIPager;
class TSqlForm;
struct TSessionKind;

enum class TDatabaseSide { Source, Target };

class TMainForm : public QMainWindow {
 public:
  // The factories are the application's (process-wide stores), not owned.
  TMainForm(TDBObjectFactory* source, TDBObjectFactory* target, QWidget* parent = nullptr);
  ~TMainForm() override;

  // What happens when the window is first shown: log on when a side is not connected, then the
  // start dialog (once per run, when the setting allows it).
  void FormShow();
  // "Logon": true when both sides are connected afterwards.
  bool Logon();
  void Logoff();
  bool LoggedOn() const { return FLoggedOn; }
  void RunWizard(const TSessionKind& kind, const std::string& sessionFile = {});
  void OpenSession(const TSessionKind& kind);
  TSqlForm* OpenSqlQuery(TDatabaseSide side);
  TSqlForm* OpenSqlFile(TDatabaseSide side, const std::string& fileName = {});
  TSqlForm* ViewTableData(TDatabaseSide side);
  void ShowDatabaseInformation();
  void ShowLog();
  void ShowStartDialog();
  void ShowHelpContent();
  void OpenExceptionFile();
  void CheckUpdate();
  void ShowAbout();

  TMDIPager& Pager() const { return *FPager; }
  TDBObjectView& ObjectView(TDatabaseSide side) const;
  TDBToDBLogonForm& LogonForm();
  // The text of the database information dialog.
  std::string DatabaseInformationText() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateWorkspace();
  QWidget* CreateDatabasePage(TDatabaseSide side, QLabel*& label, QComboBox*& schemas,
                              QTreeWidget*& tree);
  void EnableLoggedOnCommands(bool loggedOn);
  void AfterLogon();
  TDBObjectFactory* Factory(TDatabaseSide side) const;
  std::string Kind(TDatabaseSide side) const;
  std::string SidePrefix(TDatabaseSide side) const;
  TSqlForm* OpenSqlForm(TDatabaseSide side, const std::string& caption);
  void Guarded(const std::function<void()>& command);
  void TileChildren(bool horizontally);
  void MinimizeChildren();
  void ArrangeMinimizedChildren();

  TDBObjectFactory* FSource;
  TDBObjectFactory* FTarget;
  std::unique_ptr<TDBToDBLogonForm> FLogonForm;
  std::unique_ptr<TDBObjectView> FSourceView;
  std::unique_ptr<TDBObjectView> FTargetView;
  TMDIPager* FPager = nullptr;
  QMdiArea* FArea = nullptr;
  QTabBar* pgcChild = nullptr;
  QTabWidget* pgcDatabase = nullptr;
  bool FLoggedOn = false;
  bool FFormShown = false;
  bool FStartDialogShown = false;

  std::vector<QAction*> FWizardActions;
  std::vector<QAction*> FSessionActions;
  QAction* actLogon;
  QAction* actLogoff;
  QAction* actSourceSqlQuery;
  QAction* actTargetSqlQuery;
  QAction* actOpenSourceSqlFile;
  QAction* actOpenTargetSqlFile;
  QAction* actExit;
  QAction* actDatabaseInformation;
  QAction* actCreateBatchFile;
  QAction* actScheduledTasks;
  QAction* actArrange;
  QAction* actCascade;
  QAction* actCloseChild;
  QAction* actMinimizeAll;
  QAction* actTileHorizontally;
  QAction* actTileVertically;
  QAction* actContent;
  QAction* actShowLog;
  QAction* actOpenExceptionFile;
  QAction* actHomepage;
  QAction* actSupportEmail;
  QAction* actCheckUpdate;
  QAction* actAbout;
  QMenu* FOpenSessionMenu = nullptr;
  QToolButton* tbImport = nullptr;
  QToolButton* tbSqlQuery = nullptr;
  QToolButton* tbOpenSession = nullptr;
  QToolButton* tbSelectTask = nullptr;
};
