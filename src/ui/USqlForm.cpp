// The SQL query window.
#include "ui/USqlForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

#include "dac/UUniConnection.h"
#include "dac/UUniError.h"
#include "dac/UUniQuery.h"
#include "dac/UUniScript.h"
#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "engine/UProcessMessages.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "ui/UDBNavigator.h"
#include "ui/UDefinedValuesParser.h"
#include "ui/UPanDBGrid.h"
#include "ui/UQueryConnection.h"
#include "ui/UQueryTableModel.h"
#include "ui/UQueryUpdater.h"
#include "ui/USqlHighlighter.h"
#include "ui/USqlMacros.h"
#include "ui/USqlMruList.h"
#include "ui/UTextViewerForm.h"
#include "ui/UUserInteraction.h"

namespace {

// The filter is a description and a pattern separated by "|", and is passed to both the open and
// the save file prompts.
constexpr const char* SqlFileFilter = "Sql file (*.sql)|*.sql";
// This limit is passed to FitColumns each time a result is shown, so that one wide column cannot
// take the whole grid.
constexpr int MaxColumnWidth = 200;

long long NowMilliseconds() {
  using namespace std::chrono;
  // A steady clock is used because only differences between two readings matter, and a change of
  // the wall clock must not distort them.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Seconds as a decimal number, as many digits as the milliseconds need.
QString SecondsText(long long milliseconds) {
  // The 'g' format with 15 significant digits drops trailing zeros. For example, 1234 ms gives
  // "1.234", 500 ms gives "0.5" and 2000 ms gives "2".
  return QString::number(static_cast<double>(milliseconds) / 1000.0, 'g', 15);
}

// Shows the wait cursor over the editor for the lifetime of the object; the destructor restores it
// even when an exception leaves the scope.
class TEditorBusy {
 public:
  explicit TEditorBusy(QWidget* editor) : FEditor(editor) { FEditor->setCursor(Qt::WaitCursor); }
  ~TEditorBusy() { FEditor->unsetCursor(); }

 private:
  QWidget* FEditor;
};

TSqlDialect DialectOf(const TUniConnection& connection) {
  // A provider name containing "sql server" selects the SQL Server macro dialect; every other
  // provider gets the PostgreSQL one.
  return ContainsText(connection.GetProviderName(), "sql server") ? TSqlDialect::SqlServer
                                                                  : TSqlDialect::PostgreSQL;
}

QAction* NewAction(QObject* owner, const char* name, const char* caption, const char* hint) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  // The same hint serves as both the tooltip and the status bar text.
  action->setToolTip(hint);
  action->setStatusTip(hint);
  return action;
}

}  // namespace

TSqlForm::TSqlForm(QWidget* parent)
    : QWidget(parent),
      qrySql(std::make_unique<TUniQuery>()),
      scrSql(std::make_unique<TUniScript>()),
      FDefinedValues(std::make_unique<TDefinedValuesParser>()),
      FMruList(std::make_unique<TSqlMruList>()),
      FModel(std::make_unique<TQueryTableModel>()) {
  setObjectName("SqlForm");
  setWindowTitle("Query");
  setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  // The actions are created before the layout because the tool bar copies the icons and tooltips
  // of actClear and actRunSql, and the grid menu adds actCopyGrid and actPasteGrid.
  CreateActions();
  CreateLayout();
  FTextViewer = std::make_unique<TTextViewerForm>(this);
}

TSqlForm::~TSqlForm() {
  // The grid lets go of the rows before the query that feeds them closes.
  SqlGrid->setModel(nullptr);
  // The model, the query and the script then drop their hold on FConnection, and only after that
  // is the window's own connection closed.
  FModel->SetQuery(nullptr);
  qrySql->Close();
  qrySql->SetConnection(nullptr);
  scrSql->SetConnection(nullptr);
  if (FConnection) FConnection->Close();
}

void TSqlForm::CreateActions() {
  actRunSql = NewAction(this, "actRunSql", "&Run", "Execute");
  // Both F8 and F5 run the SQL.
  actRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
  actRunSql->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  actClear = NewAction(this, "actClear", "C&lear", "Clear Text");
  actClear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  actCopyGrid = NewAction(this, "actCopyGrid", "&Copy", "Copy From Grid");
  actPasteGrid = NewAction(this, "actPasteGrid", "&Paste", "Paste To Grid");
  for (QAction* action : {actRunSql, actClear, actCopyGrid, actPasteGrid}) {
    // With WidgetWithChildrenShortcut, the shortcuts fire while the focus is anywhere inside this
    // form, such as the editor or the grid, and not when it is elsewhere.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
  }
  connect(actRunSql, &QAction::triggered, this, [this] { Run(); });
  connect(actClear, &QAction::triggered, this, [this] { ClearClicked(); });
  connect(actCopyGrid, &QAction::triggered, this, [this] { CopyGrid(); });
  connect(actPasteGrid, &QAction::triggered, this, [this] { PasteGrid(); });
}

void TSqlForm::CreateToolBar() {
  FToolBar = new QToolBar(this);
  FToolBar->setObjectName("tbSql");
  FToolBar->setOrientation(Qt::Vertical);
  FToolBar->setIconSize(QSize(20, 20));
  // Builds an auto-raised tool button with a name, icon and tooltip, and appends it to the
  // vertical tool bar.
  auto tool = [this](const char* name, const QIcon& icon, const QString& hint) {
    auto* button = new QToolButton(FToolBar);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    FToolBar->addWidget(button);
    return button;
  };
  tbLoad = tool("tbLoad", style()->standardIcon(QStyle::SP_DialogOpenButton), "Open Sql File");
  tbSave = tool("tbSave", style()->standardIcon(QStyle::SP_DialogSaveButton), "Save Sql");
  tbClear = tool("tbClear", actClear->icon(), actClear->toolTip());
  // With a default action the button triggers actClear and also follows its enabled state; the
  // same holds for tbRun, which is disabled while Run has actRunSql disabled.
  tbClear->setDefaultAction(actClear);
  tbRun = tool("tbRun", actRunSql->icon(), actRunSql->toolTip());
  tbRun->setDefaultAction(actRunSql);
  btnWrap = tool("btnWrap", style()->standardIcon(QStyle::SP_ArrowDown), "Word Wrap");
  btnWrap->setCheckable(true);
  connect(tbLoad, &QToolButton::clicked, this, [this] { LoadFileClicked(); });
  connect(tbSave, &QToolButton::clicked, this, [this] { SaveFileClicked(); });
  // The toggle goes through SetWordWrap, which calls setChecked only when the state differs, so
  // the two cannot call each other in a loop.
  connect(btnWrap, &QToolButton::toggled, this, [this](bool on) { SetWordWrap(on); });
}

void TSqlForm::CreateEditor() {
  edtSql = new QPlainTextEdit(this);
  edtSql->setObjectName("edtSql");
  QFont editorFont("Courier New", 10);
  editorFont.setStyleHint(QFont::TypeWriter);
  editorFont.setFixedPitch(true);
  edtSql->setFont(editorFont);
  edtSql->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab inserts a tab character into the SQL instead of moving the focus out of the editor.
  edtSql->setTabChangesFocus(false);
  new TSqlHighlighter(edtSql->document());
  pmEdit = new QMenu(edtSql);
  pmEdit->setObjectName("pmEdit");
  // The slot is taken as a generic parameter, so any QPlainTextEdit member slot can be wired to
  // the new menu entry.
  auto editAction = [this](const char* caption, const QKeySequence& keys, auto slot) {
    QAction* action = pmEdit->addAction(caption);
    action->setShortcut(keys);
    connect(action, &QAction::triggered, edtSql, slot);
    return action;
  };
  editAction("Cu&t", QKeySequence("Ctrl+X"), &QPlainTextEdit::cut);
  editAction("&Copy", QKeySequence("Ctrl+C"), &QPlainTextEdit::copy);
  editAction("&Paste", QKeySequence("Ctrl+V"), &QPlainTextEdit::paste);
  editAction("&Undo", QKeySequence("Ctrl+Z"), &QPlainTextEdit::undo);
  editAction("Select &All", QKeySequence("Ctrl+A"), &QPlainTextEdit::selectAll);
  pmEdit->addSeparator();
  editAction("&Redo", QKeySequence("Ctrl+Y"), &QPlainTextEdit::redo);
  QAction* deleteText = pmEdit->addAction("&Delete");
  // Delete removes only the selected text; with no selection it does nothing.
  connect(deleteText, &QAction::triggered, edtSql,
          [this] { edtSql->textCursor().removeSelectedText(); });
  edtSql->setContextMenuPolicy(Qt::CustomContextMenu);
  // The editor's built-in menu is replaced by pmEdit, opened at the click point mapped to screen
  // coordinates.
  connect(edtSql, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { pmEdit->popup(edtSql->mapToGlobal(pos)); });
}

void TSqlForm::CreateGridPanel() {
  pnlGrid = new QWidget(this);
  pnlGrid->setObjectName("pnlGrid");
  SqlGrid = new TPanDBGrid(pnlGrid);
  SqlGrid->setObjectName("SqlGrid");
  // The grid shows FModel, which receives qrySql only after RunQuery has opened it successfully.
  SqlGrid->SetQueryModel(FModel.get());
  dbnvgr1 = new TDBNavigator(SqlGrid, pnlGrid);
  dbnvgr1->OnPost = [this] { PostChanges(); };
  // Refresh runs Run again, which re-executes the selection, or the whole text when nothing is
  // selected.
  dbnvgr1->OnRefresh = [this] { Run(); };
  pmGrid = new QMenu(SqlGrid);
  pmGrid->setObjectName("pmGrid");
  QAction* font = pmGrid->addAction("&Font");
  font->setObjectName("actGridFont");
  connect(font, &QAction::triggered, this, [this] { ChooseGridFont(); });
  pmGrid->addAction(actCopyGrid);
  pmGrid->addAction(actPasteGrid);
  SqlGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SqlGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { pmGrid->popup(SqlGrid->viewport()->mapToGlobal(pos)); });
  SqlGrid->OnCellClicked = [this](int row, int column) { CellClicked(row, column); };
  // The navigator's buttons are refreshed after every reset, insert, removal or header change of
  // the model.
  auto updateButtons = [this] { dbnvgr1->UpdateButtons(); };
  connect(FModel.get(), &QAbstractItemModel::modelReset, dbnvgr1, updateButtons);
  connect(FModel.get(), &QAbstractItemModel::rowsInserted, dbnvgr1, updateButtons);
  connect(FModel.get(), &QAbstractItemModel::rowsRemoved, dbnvgr1, updateButtons);
  connect(FModel.get(), &QAbstractItemModel::headerDataChanged, dbnvgr1, updateButtons);
  auto* gridLayout = new QVBoxLayout(pnlGrid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setSpacing(0);
  gridLayout->addWidget(dbnvgr1);
  gridLayout->addWidget(SqlGrid, 1);
}

void TSqlForm::CreateInfoPanel() {
  pnlInfo = new QWidget(this);
  pnlInfo->setObjectName("pnlInfo");
  memInfo = new QPlainTextEdit(pnlInfo);
  memInfo->setObjectName("memInfo");
  memInfo->setReadOnly(true);
  memInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* infoLayout = new QVBoxLayout(pnlInfo);
  infoLayout->setContentsMargins(0, 0, 0, 0);
  infoLayout->addWidget(memInfo);
}

void TSqlForm::CreateStatusBar() {
  SqlStatusBar = new QStatusBar(this);
  SqlStatusBar->setObjectName("SqlStatusBar");
  SqlStatusBar->setSizeGripEnabled(false);
  FStatusLabel = new QLabel(SqlStatusBar);
  FStatusLabel->setObjectName("lblSqlStatus");
  SqlStatusBar->addWidget(FStatusLabel, 1);
}

// The tool bar on the left; on the right the editor above the result (grid or messages) and the
// status bar below them.
void TSqlForm::CreateLayout() {
  CreateToolBar();
  CreateEditor();
  CreateGridPanel();
  CreateInfoPanel();
  CreateStatusBar();

  FResultPanels = new QStackedWidget(this);
  FResultPanels->addWidget(pnlGrid);
  FResultPanels->addWidget(pnlInfo);
  // The messages panel is the one shown until a query first returns rows.
  FResultPanels->setCurrentWidget(pnlInfo);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("splSql");
  splitter->addWidget(edtSql);
  splitter->addWidget(FResultPanels);
  // When the splitter's height is shared out, the editor gets two parts and the result gets three.
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 3);

  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  right->addWidget(splitter, 1);
  right->addWidget(SqlStatusBar);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(FToolBar);
  layout->addLayout(right, 1);
  // Focusing the form passes the focus to the editor.
  setFocusProxy(edtSql);
}

void TSqlForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Every time the form is shown, the focus returns to the editor.
  edtSql->setFocus();
}

void TSqlForm::SetFactory(TDBObjectFactory* factory) {
  // Any earlier result is released before the connection is replaced. The factory must not be
  // null, because it is dereferenced right away.
  FModel->SetQuery(nullptr);
  qrySql->Close();
  FFactory = factory;
  // The window runs its SQL on FConnection, its own connection made from the factory's, and not on
  // the factory's connection itself.
  FConnection = NewConnectionLike(factory->GetConnection());
  qrySql->SetConnection(FConnection.get());
  qrySql->SetParamCheck(false);
  qrySql->SpecificOptions().SetValue("FetchAll", "False");
  qrySql->SetUniDirectional(true);
  // The query is set not to fetch all rows, to be unidirectional and to fetch in blocks of
  // TQueryTableModel::FetchBlock, so a large result arrives as the model asks for it.
  qrySql->SetFetchRows(TQueryTableModel::FetchBlock);
  qrySql->Options.TrimFixedChar = false;
  scrSql->SetConnection(FConnection.get());
}

void TSqlForm::SetSqlText(const std::string& text) {
  edtSql->setPlainText(QString::fromStdString(text));
}

std::string TSqlForm::SqlText() const { return edtSql->toPlainText().toStdString(); }

void TSqlForm::LoadSqlFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  // A file that cannot be opened raises an error naming the file, and the editor is left
  // unchanged.
  if (!in) throw EQuillmoorError("Cannot open file \"" + fileName + "\".");
  std::ostringstream content;
  content << in.rdbuf();
  std::string text = content.str();
  // A leading UTF-8 byte order mark is removed so that it does not show up as the first character
  // of the SQL; the rest is decoded as UTF-8.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  edtSql->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QString TSqlForm::InfoText() const { return memInfo->toPlainText(); }

QString TSqlForm::StatusText() const { return FStatusLabel->text(); }

bool TSqlForm::GridShown() const { return FResultPanels->currentWidget() == pnlGrid; }

void TSqlForm::ShowInfo() { FResultPanels->setCurrentWidget(pnlInfo); }

void TSqlForm::ShowGrid() { FResultPanels->setCurrentWidget(pnlGrid); }

void TSqlForm::AddInfoLine(const QString& line) { memInfo->appendPlainText(line); }

void TSqlForm::SetInfoColor(const QColor& color) {
  QPalette infoPalette = memInfo->palette();
  infoPalette.setColor(QPalette::Text, color);
  memInfo->setPalette(infoPalette);
}

std::string TSqlForm::SelectedOrAllText() const {
  QTextCursor cursor = edtSql->textCursor();
  // A selection takes precedence over the whole text.
  if (!cursor.hasSelection()) return edtSql->toPlainText().toStdString();
  QString selected = cursor.selectedText();
  // QTextCursor::selectedText marks line breaks with paragraph or line separators; turning them
  // into '\n' keeps a multi-line selection split into lines for the parser.
  selected.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
  return selected.toStdString();
}

void TSqlForm::Run() {
  // A long script lets the windows process events; a second Run meanwhile would share the
  // window's busy connection.
  if (FRunning) return;
  FRunning = true;
  actRunSql->setEnabled(false);
  // The guard's destructor clears FRunning and enables Run again on every way out of Run,
  // including an exception.
  struct TRunEnd {
    TSqlForm* Form;
    ~TRunEnd() {
      Form->FRunning = false;
      Form->actRunSql->setEnabled(true);
    }
  } runEnd{this};
  FStatusLabel->clear();
  memInfo->setPlainText("Executing...");
  SetInfoColor(Qt::black);
  long long start = NowMilliseconds();
  FRecordCounting =
      FFactory != nullptr && FFactory->GetDBDictionary().CanCountRecords(SelectedOrAllText());
  Execute();
  // The first line is "Executing..." (or the running total that replaced it).
  QTextCursor first(memInfo->document()->firstBlock());
  first.select(QTextCursor::BlockUnderCursor);
  // BlockUnderCursor on the first block stops before the line break; moving one more character
  // also takes the break, so no blank line is left at the top.
  first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  first.removeSelectedText();
  long long elapsed = NowMilliseconds() - start;
  // An open query shows the grid with a status such as "42 record(s)  1.234 second(s)"; otherwise
  // the messages show the affected total and the elapsed time.
  if (qrySql->Active()) {
    ShowGrid();
    SqlGrid->FitColumns(MaxColumnWidth);
    QString status;
    if (FRecordCounting) status = QString::number(qrySql->RecordCount()) + " record(s)  ";
    FStatusLabel->setText(status + SecondsText(elapsed) + " second(s)");
  } else {
    ShowInfo();
    AddInfoLine(QString::number(FTotalAffected) + " Affected");
    AddInfoLine(SecondsText(elapsed) + " seconds. ");
  }
}

// Prepares the text in order: define lines are applied and removed, each macro is asked for, and
// the text is then sent to RunQuery or RunScript depending on how it starts.
void TSqlForm::Execute() {
  std::string text = SelectedOrAllText();
  TLog::Global().Debug(text);
  TEditorBusy busy(edtSql);
  SetInfoColor(Qt::black);
  ShowInfo();
  // A new run ends the previous result and frees the window's connection.
  FModel->SetQuery(nullptr);
  qrySql->Close();
  FTotalAffected = 0;
  // Without a connection the message turns red and nothing runs; Run then still adds "0 Affected"
  // and the elapsed time.
  if (FConnection == nullptr) {
    AddInfoLine("No database connection.");
    SetInfoColor(Qt::red);
    return;
  }

  FDefinedValues->SetText(text);
  FDefinedValues->ParseDefines();
  FDefinedValues->ApplyDefines();
  // The definitions are applied to the text, and their own lines do not reach the database.
  text = FDefinedValues->TextWithoutDefinitions();
  TSqlDialect dialect = DialectOf(*FConnection);
  std::map<std::string, std::string> macros;
  // The user is asked once for each name found; a cancelled prompt substitutes an empty string.
  for (const std::string& name : FindMacroNames(text, dialect)) {
    std::optional<QString> value = UserInteraction().InputText(
        this, "Set Value", QString::fromStdString("Enter value for \"" + name + "\""), QString());
    macros[name] = value ? value->toStdString() : std::string();
  }
  if (!macros.empty()) text = ReplaceMacros(text, dialect, macros);
  FScriptText = text;

  // The first keyword is tested on a trimmed, lowercased copy, so leading blanks and letter case
  // do not affect the choice.
  std::string head = LowerCase(TrimBlanks(text));
  // A WITH statement reads rows as a SELECT does.
  if (!StartsText("select", head) && !StartsText("pragma", head) && !StartsText("with", head)) {
    RunScript(text);
    return;
  }
  if (StartsText("pragma", head) || ContainsText(head, " pivot")) FRecordCounting = false;
  RunQuery(text);
}

// Returns true once the model holds the open query, and false after an error has been shown in
// red.
bool TSqlForm::RunQuery(const std::string& sql) {
  qrySql->SetSQL(sql);
  bool retried = false;
  for (;;) {
    // The option is set on each pass because a retry below may have turned counting off.
    qrySql->Options.QueryRecCount = FRecordCounting;
    try {
      qrySql->Open();
    } catch (const std::exception& e) {
      std::string message = TrimBlanks(e.what());
      qrySql->Close();
      // An "Invalid expression" failure is retried once; a second one falls through to the checks
      // below.
      if (message == "Invalid expression" && !retried) {
        retried = true;
        continue;
      }
      // While counting is on, a message that starts with "23", or the count type message, is
      // treated as a failure of the count: counting goes off and the open is tried again without
      // it.
      if (FRecordCounting &&
          (StartsText("23", message) ||
           StartsText("Cannot access field 'count(*)' as type Integer", message))) {
        FRecordCounting = false;
        continue;
      }
      AddInfoLine(QString::fromStdString(message));
      SetInfoColor(Qt::red);
      ShowInfo();
      return false;
    }
    if (FRecordCounting) {
      try {
        qrySql->RecordCount();  // the count statement's failure surfaces here
      } catch (const std::exception&) {
        // The rows can still be shown, without their number.
        FRecordCounting = false;
        qrySql->Close();
        continue;
      }
    }
    FModel->SetQuery(qrySql.get());
    return true;
  }
}

void TSqlForm::RunScript(const std::string& sql) {
  scrSql->SetSQL(sql);
  // Adds up the rows affected by statements that returned no rows. Each time the total is an exact
  // multiple of 1000, the top line is rewritten and events are processed. For example, 600 and
  // then 1200 never update it, while 500 and then 1000 do.
  scrSql->AfterExecute = [this](const std::string&, long long rowsAffected, bool returnedRows) {
    if (returnedRows || rowsAffected <= 0) return;
    FTotalAffected += rowsAffected;
    if (FTotalAffected % 1000 == 0) {
      memInfo->setPlainText("Executing... " + QString::number(FTotalAffected) + " Affected");
      ProcessMessages();
    }
  };
  scrSql->OnError = [this](const EUniError& error, TErrorAction& action) {
    AddInfoLine(QString::fromStdString(error.what()));
    AddInfoLine(QString());
    SetInfoColor(Qt::red);
    // Each error is shown in red, and the rest of the script is abandoned.
    action = TErrorAction::eaAbort;
  };
  bool failed = false;
  try {
    scrSql->Execute();
    // A failure reported through OnError is detected by the red text colour, since Execute reset
    // the colour to black before the run.
    failed = memInfo->palette().color(QPalette::Text) == QColor(Qt::red);
  } catch (const std::exception& e) {
    AddInfoLine(QString::fromStdString(e.what()));
    AddInfoLine(QString());
    SetInfoColor(Qt::red);
    failed = true;
  }
  if (failed) ReopenConnection();
}

void TSqlForm::ReopenConnection() {
  // A failed statement may leave the session in a state (an aborted transaction, a broken
  // batch) that the next run must not inherit.
  if (SameText(FConnection->GetProviderName(), "DBF")) return;
  try {
    FConnection->Close();
    FConnection->Open();
  } catch (const std::exception& e) {
    AddInfoLine(QString::fromStdString(e.what()));
    SetInfoColor(Qt::red);
  }
}

// Writes the grid's edited, inserted and deleted rows back to the table, one at a time; the model
// keeps the changes from the first that failed.
void TSqlForm::PostChanges() {
  // Nothing is written when there are no changes or no factory.
  if (!FModel->HasChanges() || FFactory == nullptr) return;
  std::vector<TQueryTableModel::TChange> changes = FModel->Changes();
  size_t written = 0;
  try {
    // The updater writes through the factory's connection, using the query's SQL and the model's
    // columns to address the rows.
    TQueryUpdater updater(FFactory->GetConnection(), FFactory->GetDBDictionary(), qrySql->GetSQL(),
                          FModel->Columns());
    for (const auto& change : changes) {
      updater.Apply(change);
      // written counts the changes that succeeded. For example, with five changes and a failure on
      // the third, written is 2, and ChangesWritten(2) leaves the last three in the model.
      ++written;
    }
    FModel->ChangesWritten(written);
  } catch (const std::exception& e) {
    FModel->ChangesWritten(written);
    ApplyUpdatesFailed(e.what());
  }
}

void TSqlForm::ApplyUpdatesFailed(const std::string& message) {
  AddInfoLine(QString::fromStdString(message));
  AddInfoLine(QString());
  SetInfoColor(Qt::red);
  // The grid stays in front so that the record can be corrected; the status line says why.
  FStatusLabel->setText(QString::fromStdString("Not saved: " + message));
}

void TSqlForm::CellClicked(int row, int column) {
  if (column < 0 || column >= static_cast<int>(FModel->Columns().size())) return;
  TFieldType type = FModel->Columns()[column].Type;
  bool memo = TQueryTableModel::IsMemo(type);
  // Only memo and binary columns open the viewer: binary values are shown as hex, and memo values
  // are decoded as UTF-8.
  bool binary = type == ftVarBytes || type == ftBlob || type == ftBytes;
  if (!memo && !binary) return;
  TQueryTableModel::TValue value = FModel->Value(row, column);
  // A null value is shown as empty text.
  std::string text = value ? *value : std::string();
  FTextViewer->SetText(binary
                           ? QString::fromStdString(TQueryTableModel::HexText(text))
                           : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  ExecModal(*FTextViewer);
}

void TSqlForm::LoadFileClicked() {
  QString file = UserInteraction().OpenFileName(this, SqlFileFilter, "sql");
  if (file.isEmpty()) return;
  try {
    LoadSqlFile(file.toStdString());
    // The file joins the recent list only after it has loaded without error.
    FMruList->Add(file.toStdString());
  } catch (const std::exception& e) {
    ShowError(this, e.what());
  }
}

void TSqlForm::SaveFileClicked() {
  // An empty editor is never saved.
  if (edtSql->toPlainText().isEmpty()) return;
  QString file = UserInteraction().SaveFileName(this, SqlFileFilter, "sql");
  if (file.isEmpty()) return;
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ShowError(this, "Cannot create file \"" + file.toStdString() + "\". " +
                        out.errorString().toStdString());
    return;
  }
  // The text is written as UTF-8 with no byte order mark; LoadSqlFile reads files with or without
  // one.
  out.write(edtSql->toPlainText().toUtf8());
  out.close();
  FMruList->Add(file.toStdString());
  ShowMessage(this, "Sql File \"" + file.toStdString() + "\" Saved");
}

void TSqlForm::ClearClicked() { edtSql->clear(); }

void TSqlForm::SetWordWrap(bool wrap) {
  edtSql->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // The check is needed for direct calls, so that the wrap button shows the mode that is actually
  // set.
  if (btnWrap->isChecked() != wrap) btnWrap->setChecked(wrap);
}

void TSqlForm::CopyGrid() { SqlGrid->CopySelection(); }

void TSqlForm::PasteGrid() {
  try {
    SqlGrid->PasteIntoCurrentField();
  } catch (const std::exception& e) {
    ShowError(this, e.what());
  }
}

void TSqlForm::ChooseGridFont() {
  // Cancelling the font prompt leaves the grid's font unchanged.
  if (std::optional<QFont> font = UserInteraction().ChooseFont(this, SqlGrid->font()))
    SqlGrid->setFont(*font);
}

void TSqlForm::ShowAsDialog(QWidget* owner) {
  QDialog dialog(owner);
  dialog.setObjectName("SqlFormDialog");
  dialog.setWindowTitle(windowTitle());
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  QWidget* oldParent = parentWidget();
  // The form is moved into the dialog for the length of the modal run, and is handed back to its
  // old parent afterwards.
  layout->addWidget(this);
  dialog.resize(900, 600);
  // The dialog is centred on the owner's screen, or on the primary screen when there is no owner.
  if (QScreen* screen = owner != nullptr ? owner->screen() : QApplication::primaryScreen())
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
  // The SQL runs before the dialog opens, so the dialog shows the result as soon as it appears.
  Run();
  ExecModal(dialog);
  // The caller owns the window; the dialog must not take it along.
  layout->removeWidget(this);
  setParent(oldParent);
}
