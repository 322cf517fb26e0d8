// The SQL query window: an SQL editor on one of the two databases; runs all of the text or the
// selection, shows a result grid (read 50 rows at a time as the user scrolls) or the affected-row
// count and time, expands substitution variables and macros, loads and saves SQL files.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QStatusBar;
class QToolBar;
class QToolButton;
class TDBDictionary;
class TDBNavigator;
class TDBObjectFactory;
class TDefinedValuesParser;
class TPanDBGrid;
class TQueryTableModel;
class TSqlMruList;
class TTextViewerForm;
class TUniConnection;
class TUniQuery;
class TUniScript;

class TSqlForm : public QWidget {
 public:
  explicit TSqlForm(QWidget* parent = nullptr);
  ~TSqlForm() override;

  // The database to work on. The window reads and runs on a connection of its own with the
  // side's logon parameters, so that a result read only in part never blocks the side's
  // connection (the object trees, other windows); edits are written through the side's own.
  void SetFactory(TDBObjectFactory* factory);
  void SetSqlText(const std::string& text);
  std::string SqlText() const;
  // Loads the file into the editor; raises when it cannot be read.
  void LoadSqlFile(const std::string& fileName);
  // actRunSql: runs the selection, or all of the text.
  void Run();
  // Shows the window as an ordinary modal window (not a child), runs it, returns when closed.
  void ShowAsDialog(QWidget* owner);

  // The commands of the window's buttons and menus.
  void LoadFileClicked();
  void SaveFileClicked();
  void ClearClicked();
  void SetWordWrap(bool wrap);
  void CopyGrid();
  void PasteGrid();
  void ChooseGridFont();

  QPlainTextEdit* Editor() const { return edtSql; }
  TPanDBGrid* Grid() const { return SqlGrid; }
  TQueryTableModel* Model() const { return FModel.get(); }
  TDBNavigator* Navigator() const { return dbnvgr1; }
  QString InfoText() const;
  QString StatusText() const;
  bool GridShown() const;
  TUniQuery& Query() const { return *qrySql; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateActions();
  void CreateLayout();
  void CreateToolBar();
  void CreateEditor();
  void CreateGridPanel();
  void CreateInfoPanel();
  void CreateStatusBar();
  // Substitution, then the query or the script path; false when it failed (memInfo says why).
  void Execute();
  bool RunQuery(const std::string& sql);
  void RunScript(const std::string& sql);
  void ShowInfo();
  void ShowGrid();
  void AddInfoLine(const QString& line);
  void SetInfoColor(const QColor& color);
  void ReopenConnection();
  void PostChanges();
  void ApplyUpdatesFailed(const std::string& message);
  void CellClicked(int row, int column);
  std::string SelectedOrAllText() const;

  TDBObjectFactory* FFactory = nullptr;
  std::unique_ptr<TUniConnection> FConnection;
  std::unique_ptr<TUniQuery> qrySql;
  std::unique_ptr<TUniScript> scrSql;
  std::unique_ptr<TDefinedValuesParser> FDefinedValues;
  std::unique_ptr<TSqlMruList> FMruList;
  std::unique_ptr<TTextViewerForm> FTextViewer;
  std::unique_ptr<TQueryTableModel> FModel;
  std::string FScriptText;
  long long FTotalAffected = 0;
  bool FRecordCounting = false;
  bool FRunning = false;

  QToolBar* FToolBar;
  QToolButton* tbLoad;
  QToolButton* tbSave;
  QToolButton* tbClear;
  QToolButton* tbRun;
  QToolButton* btnWrap;
  QPlainTextEdit* edtSql;
  QMenu* pmEdit;
  QWidget* pnlGrid;
  TDBNavigator* dbnvgr1;
  TPanDBGrid* SqlGrid;
  QMenu* pmGrid;
  QWidget* pnlInfo;
  QPlainTextEdit* memInfo;
  QStackedWidget* FResultPanels;
  QStatusBar* SqlStatusBar;
  QLabel* FStatusLabel;
  QAction* actRunSql;
  QAction* actClear;
  QAction* actCopyGrid;
  QAction* actPasteGrid;
};
