// The SQL query window against the real servers: the query and the script path, selections,
// substitution variables and macros, the running total of long scripts, errors, the grid's
// selection modes and clipboard, editing with post, long values, SQL files, and a million-row
// result read only as far as the user scrolls.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "UiTestSupport.h"
#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "database/UDBObjectFactory.h"
#include "engine/UProcessMessages.h"
#include "ui/UDBNavigator.h"
#include "ui/UPanDBGrid.h"
#include "ui/UQueryTableModel.h"
#include "ui/USqlForm.h"
#include "ui/USqlMruList.h"
#include "ui/UTextViewerForm.h"
#include "ui/UViewDataForm.h"

namespace {

// Each test gets a fresh schema on the Postgres service, made and checked through Admin, a
// connection of its own apart from the window's. TearDown destroys the window before the schema is
// dropped.
class SqlFormTest : public TUiAppTest {
 protected:
  void SetUp() override {
    Admin = OpenServiceConnection("Postgres");
    ASSERT_TRUE(Admin);
    Schema = UniqueTestName("qm_sqlform");
    ExecSql(*Admin, "create schema " + Schema);
    Connect(Target());
  }
  void TearDown() override {
    Form.reset();
    // Admin is null when SetUp's assertion failed, and then there is no schema to drop.
    if (Admin) ExecSql(*Admin, "drop schema " + Schema + " cascade");
  }

  // The window is shown and UI events are processed before returning, so layout and startup work
  // are done before the test acts.
  TSqlForm& OpenForm(TDBObjectFactory& factory) {
    Form = std::make_unique<TSqlForm>();
    Form->SetFactory(&factory);
    Form->resize(900, 600);
    Form->show();
    ProcessUiEvents();
    return *Form;
  }
  // Replaces the whole editor text, runs it and processes the events the run posts.
  TSqlForm& RunText(const std::string& sql) {
    Form->SetSqlText(sql);
    Form->Run();
    ProcessUiEvents();
    return *Form;
  }
  // SQL NULL comes back as "(null)", so a comparison can tell a NULL from an empty string.
  std::string Cell(int row, int column) {
    auto value = Form->Model()->Value(row, column);
    return value ? *value : "(null)";
  }
  std::string Table(const std::string& name) const { return Schema + "." + name; }

  std::unique_ptr<TUniConnection> Admin;
  std::string Schema;
  std::unique_ptr<TSqlForm> Form;
};

// Reads the resident set size in kilobytes from /proc/self/status: the line "VmRSS:   123456 kB"
// gives 123456, because std::stol skips the leading blanks and stops before " kB". Returns 0 when
// no such line is found.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

}  // namespace

TEST_F(SqlFormTest, SelectGoesToTheGridAndOtherStatementsRunAsAScript) {
  ExecSql(*Admin, "create table " + Table("t") + " (id int primary key, v int)");
  ExecSql(*Admin, "insert into " + Table("t") + " values (1, 10), (2, 20)");
  OpenForm(Target());
  EXPECT_EQ(Form->findChild<QPlainTextEdit*>("edtSql")->font().pointSize(), 10);
  // Leading blanks in front of SELECT still send the statement to the grid.
  RunText("   SELECT 1 AS one");
  EXPECT_TRUE(Form->GridShown());
  EXPECT_EQ(Cell(0, 0), "1");
  // The status is "1 record(s)", two blanks, then the elapsed time, for example "1 record(s)
  // 0.004 second(s)".
  EXPECT_TRUE(
      Form->StatusText().contains(QRegularExpression("^1 record\\(s\\)  [0-9.]+ second\\(s\\)$")))
      << Form->StatusText().toStdString();

  // A statement that is not a query runs as a script: the grid is hidden and the info pane reports
  // the affected count.
  RunText("update " + Table("t") + " set v = v + 1 where id = 1");
  EXPECT_FALSE(Form->GridShown());
  QStringList lines = Form->InfoText().split('\n');
  // There are exactly two info lines, the count and then the time, which ends in "seconds. " with
  // a trailing blank.
  ASSERT_EQ(lines.size(), 2) << Form->InfoText().toStdString();
  EXPECT_EQ(lines[0], "1 Affected");
  EXPECT_TRUE(lines[1].contains(QRegularExpression("^[0-9.]+ seconds\\. $")))
      << lines[1].toStdString();
  // Through the separate Admin connection v reads 11 (10 + 1), so the update was committed and not
  // only shown.
  EXPECT_EQ(QueryText(*Admin, "select v from " + Table("t") + " where id = 1"), "11");
  SaveScreenshot(*Form, "sql-window-script-result");
}

// The text around the selection is not valid SQL, so a result grid shows that only the selected
// statement was sent.
TEST_F(SqlFormTest, OnlyTheSelectionRuns) {
  OpenForm(Target());
  Form->SetSqlText("this is not sql;\nselect 2 as two\nneither is this");
  QTextCursor cursor = Form->Editor()->textCursor();
  int start = Form->Editor()->toPlainText().indexOf("select");
  cursor.setPosition(start);
  // The anchor stays at the start of "select" and the cursor moves to the end of "select 2 as
  // two", which selects that statement exactly.
  cursor.setPosition(start + static_cast<int>(std::string("select 2 as two").size()),
                     QTextCursor::KeepAnchor);
  Form->Editor()->setTextCursor(cursor);
  Form->Run();
  ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
  EXPECT_EQ(Form->Model()->Columns()[0].Name, "two");
  EXPECT_EQ(Cell(0, 0), "2");
}

TEST_F(SqlFormTest, DefinitionsAndMacrosAreSubstitutedBeforeRunning) {
  OpenForm(Target());
  // Replacing every "&&yr" also changes "&&yr2", which is not defined itself.
  RunText("DEFINE yr=5 region='North'\nselect &&yr2 as a, &&yr as b, &&region as c");
  ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
  // "&&yr2" became "52" because "&&yr" was replaced by 5 and the "2" after it was left standing.
  EXPECT_EQ(Cell(0, 0), "52");
  EXPECT_EQ(Cell(0, 1), "5");
  EXPECT_EQ(Cell(0, 2), "North");
  // The DEFINE line is taken out of the SQL sent, which leaves the newline that ended it at the
  // front.
  EXPECT_EQ(Form->Query().GetSQL(), "\nselect 52 as a, 5 as b, 'North' as c");

  // The answer is typed with its quotes, so the substituted text becomes the SQL literal 'East'.
  Ui->Inputs = {QString("'East'")};
  RunText("select &area as a, '&not_a_macro' as b");
  // Only one prompt appears: "&not_a_macro" inside quotes is not treated as a variable.
  ASSERT_EQ(Ui->InputPrompts, std::vector<QString>{"Enter value for \"area\""});
  ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
  EXPECT_EQ(Cell(0, 0), "East");
  EXPECT_EQ(Cell(0, 1), "&not_a_macro");
}

// 2000 single-row updates. The hook records the info text each time messages are processed and
// presses Run again at that moment; the final sum of 2000 shows each update ran exactly once, so
// the nested Run did nothing.
TEST_F(SqlFormTest, ALongScriptShowsItsRunningTotalEveryThousandRowsAndCannotBeStartedTwice) {
  ExecSql(*Admin, "create table " + Table("counter") + " (id int primary key, hits int)");
  ExecSql(*Admin,
          "insert into " + Table("counter") + " select g, 0 from generate_series(1, 2000) g");
  std::string script;
  for (int id = 1; id <= 2000; ++id)
    script += "update " + Table("counter") +
              " set hits = hits + 1 where id = " + std::to_string(id) + ";\n";
  OpenForm(Target());
  std::vector<std::string> shown;
  SetProcessMessagesHook([&] {
    shown.push_back(Form->InfoText().toStdString());
    Form->Run();  // pressing Run again meanwhile does nothing
  });
  RunText(script);
  // The hook captures locals of this test, so it is cleared before they go away.
  SetProcessMessagesHook({});
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Executing... 1000 Affected", "Executing... 2000 Affected"}));
  EXPECT_TRUE(Form->InfoText().startsWith("2000 Affected\n")) << Form->InfoText().toStdString();
  EXPECT_EQ(QueryText(*Admin, "select sum(hits) from " + Table("counter")), "2000");
}

TEST_F(SqlFormTest, AFailingStatementStopsTheScriptInRed) {
  ExecSql(*Admin, "create table " + Table("log") + " (n int)");
  OpenForm(Target());
  // The second insert names a table that does not exist, so the third insert must never run.
  RunText("insert into " + Table("log") +
          " values (1);\n"
          "insert into " +
          Table("no_such_table") +
          " values (2);\n"
          "insert into " +
          Table("log") + " values (3);");
  EXPECT_FALSE(Form->GridShown());
  EXPECT_TRUE(Form->InfoText().contains("no_such_table")) << Form->InfoText().toStdString();
  EXPECT_EQ(Form->findChild<QPlainTextEdit*>("memInfo")->palette().color(QPalette::Text),
            QColor(Qt::red));
  // Only the value 1 is in the table: the script stopped at the failing statement, and the first
  // insert was kept.
  EXPECT_EQ(QueryText(*Admin, "select string_agg(n::text, ',') from " + Table("log")), "1");
  // The window's connection was renewed and works.
  RunText("select count(*) from " + Table("log"));
  ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
  EXPECT_EQ(Cell(0, 0), "1");
  // A failing query is reported in the same place.
  RunText("select * from " + Table("missing"));
  EXPECT_FALSE(Form->GridShown());
  EXPECT_TRUE(Form->InfoText().contains("missing")) << Form->InfoText().toStdString();
  SaveScreenshot(*Form, "sql-window-error");
}

// Each selection mode copies its own layout: a column gives the header and one line per value, a
// row gives tab-separated values with no newline, a cell gives the bare value, and all gives the
// header plus every row, with NULL copied as empty text.
TEST_F(SqlFormTest, GridSelectionModesAndCopy) {
  ExecSql(*Admin, "create table " + Table("people") + " (name varchar(10), city varchar(10))");
  ExecSql(*Admin, "insert into " + Table("people") +
                      " values ('Ann', 'Oslo'), ('Bo', null), ('Cy', 'Rome')");
  OpenForm(Target());
  RunText("select * from " + Table("people") + " order by name");
  TPanDBGrid* grid = Form->Grid();
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText("untouched");
  // No selection mode is chosen yet, so copying leaves the clipboard as it was.
  Form->CopyGrid();  // no mode chosen yet
  EXPECT_EQ(clipboard->text(), "untouched");

  grid->SelectColumnMode(1);
  EXPECT_TRUE(grid->ColumnHighlighted(1));
  EXPECT_FALSE(grid->ColumnHighlighted(0));
  SaveScreenshot(*Form, "sql-window-column-selected");
  Form->CopyGrid();
  // "Bo" has a NULL city, which is copied as an empty line between Oslo and Rome.
  EXPECT_EQ(clipboard->text(), "city\nOslo\n\nRome\n");

  // The rows are ordered by name, so row 2 is Cy; the current index is set before the mode is
  // chosen.
  grid->setCurrentIndex(Form->Model()->index(2, 0));
  grid->SelectRowMode(2);
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
  Form->CopyGrid();
  EXPECT_EQ(clipboard->text(), "Cy\tRome");

  grid->setCurrentIndex(Form->Model()->index(0, 1));
  grid->SelectCellMode(0, 1);
  Form->CopyGrid();
  EXPECT_EQ(clipboard->text(), "Oslo");

  grid->SelectAllMode();
  EXPECT_TRUE(grid->ColumnHighlighted(0) && grid->ColumnHighlighted(1));
  Form->CopyGrid();
  EXPECT_EQ(clipboard->text(), "name\tcity\nAnn\tOslo\nBo\t\nCy\tRome\n");

  // With no records nothing is copied.
  RunText("select * from " + Table("people") + " where 1 = 0");
  clipboard->setText("untouched");
  grid->SelectAllMode();
  Form->CopyGrid();
  EXPECT_EQ(clipboard->text(), "untouched");
}

// Covers paste, edit, insert and delete posted through the navigator. The final ids, 1=alpha,
// 2=pasted and 4=d, show each kind of change reaching the table, and the last part checks that a
// row changed elsewhere is not overwritten.
TEST_F(SqlFormTest, EditsArePostedToTheDatabase) {
  ExecSql(*Admin,
          "create table " + Table("items") + " (id int primary key, name varchar(20), note text)");
  ExecSql(*Admin,
          "insert into " + Table("items") + " values (1, 'a', null), (2, 'b', 'x'), (3, 'c', 'y')");
  OpenForm(Target());
  RunText("select * from " + Table("items") + " order by id");
  TQueryTableModel* model = Form->Model();
  TPanDBGrid* grid = Form->Grid();
  auto action = [&](const char* name) { return Form->Navigator()->findChild<QAction*>(name); };

  // Pasting needs the record in editing.
  QApplication::clipboard()->setText("pasted");
  // Row 1 is id 2 (rows are ordered by id) and column 1 is name, the cell the paste targets.
  grid->setCurrentIndex(model->index(1, 1));
  Form->PasteGrid();
  // Pasting before Edit is refused with this message and the cell stays unchanged.
  ASSERT_EQ(Ui->MessageTexts(), std::vector<std::string>{"Dataset not in edit or insert mode"});
  action("nbEdit")->trigger();
  Form->PasteGrid();
  EXPECT_EQ(Cell(1, 1), "pasted");
  model->setData(model->index(0, 1), "alpha");  // typing in another record posts the first
  action("nbPost")->trigger();

  action("nbInsert")->trigger();
  int inserted = grid->CurrentRow();
  model->setData(model->index(inserted, 0), "4");
  model->setData(model->index(inserted, 1), "d");
  action("nbPost")->trigger();

  grid->setCurrentIndex(model->index(model->rowCount() - 1, 0));
  // The last row must be id 3, the row the delete below is meant to remove.
  ASSERT_EQ(Cell(model->rowCount() - 1, 0), "3");
  Ui->Answers = {true};
  action("nbDelete")->trigger();
  EXPECT_TRUE(Ui->HasMessage("Delete record?"));
  action("nbPost")->trigger();
  EXPECT_EQ(QueryText(*Admin, "select string_agg(id || '=' || name, ',' order by id) from " +
                                  Table("items")),
            "1=alpha,2=pasted,4=d");
  EXPECT_FALSE(model->HasChanges());

  // A record changed behind the window's back is not overwritten; the window says why.
  ExecSql(*Admin, "update " + Table("items") + " set name = 'other' where id = 1");
  RunText("select * from " + Table("items") + " order by id");
  ExecSql(*Admin, "update " + Table("items") + " set id = 10 where id = 1");
  model->setData(model->index(0, 1), "lost?");
  action("nbPost")->trigger();
  EXPECT_TRUE(Form->InfoText().contains("Update failed: the row was not found"))
      << Form->InfoText().toStdString();
  EXPECT_TRUE(Form->StatusText().startsWith("Not saved: "));
  // The failed edit is kept in the model, and the row now at id 10 still reads 'other'.
  EXPECT_TRUE(model->HasChanges());
  EXPECT_EQ(QueryText(*Admin, "select name from " + Table("items") + " where id = 10"), "other");
}

TEST_F(SqlFormTest, LongValuesOpenInTheTextWindow) {
  ExecSql(*Admin, "create table " + Table("docs") + " (body text, data bytea, label varchar(5))");
  // A text value with a line break, four bytea bytes, and a label short enough for the grid cell.
  ExecSql(*Admin,
          "insert into " + Table("docs") + " values (E'line 1\\nline 2', '\\x00ff10ab', 'x')");
  OpenForm(Target());
  RunText("select body, data, label from " + Table("docs"));
  std::vector<QString> shown;
  // Two handlers are queued, one for each expected viewer; each records the text shown and rejects
  // the dialog.
  for (int i = 0; i < 2; ++i)
    Ui->OnDialog([&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Text");
      shown.push_back(dynamic_cast<TTextViewerForm&>(dialog).Text());
      if (shown.size() == 1) SaveScreenshot(dialog, "text-viewer");
      return static_cast<int>(QDialog::Rejected);
    });
  emit Form->Grid()->clicked(Form->Model()->index(0, 0));
  emit Form->Grid()->clicked(Form->Model()->index(0, 1));
  emit Form->Grid()->clicked(Form->Model()->index(0, 2));  // a short text: no window
  // The bytea value is shown as upper-case hex, and only two viewers opened: the label click
  // opened none.
  EXPECT_EQ(shown, (std::vector<QString>{"line 1\nline 2", "00FF10AB"}));
}

TEST_F(SqlFormTest, SqlFilesAreLoadedSavedAndRemembered) {
  OpenForm(Target());
  std::string folder = MakeTestFolder("sqlfiles");
  std::string loaded = folder + "/report.sql";
  // The file starts with a UTF-8 byte order mark; the editor text is expected without it, and so
  // is the saved copy.
  std::ofstream(loaded) << "\xEF\xBB\xBFselect 'grüße' as greeting";
  Ui->FileNames = {QString::fromStdString(loaded)};
  Find<QToolButton>(*Form, "tbLoad")->click();
  EXPECT_EQ(Form->SqlText(), "select 'grüße' as greeting");

  std::string saved = folder + "/copy.sql";
  Ui->FileNames = {QString::fromStdString(saved)};
  Find<QToolButton>(*Form, "tbSave")->click();
  std::ifstream in(saved);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "select 'grüße' as greeting");
  EXPECT_TRUE(Ui->HasMessage("Sql File \"" + saved + "\" Saved"));
  // The most recently used list puts the latest file first: the saved file, then the loaded one.
  EXPECT_EQ(TSqlMruList().Items(), (std::vector<std::string>{saved, loaded}));

  // An empty editor saves nothing; Clear empties it.
  Find<QAction>(*Form, "actClear")->trigger();
  EXPECT_TRUE(Form->SqlText().empty());
  Find<QToolButton>(*Form, "tbSave")->click();
  // Saving an empty editor adds no message, so only the earlier "Saved" message is counted.
  EXPECT_EQ(Ui->Messages.size(), 1u);

  // Each click toggles between wrapping at the widget width and no wrapping.
  auto* wrap = Find<QToolButton>(*Form, "btnWrap");
  wrap->click();
  EXPECT_EQ(Form->Editor()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  wrap->click();
  EXPECT_EQ(Form->Editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(SqlFormTest, QueriesAndScriptsOnSqlServer) {
  Connect(Source());
  auto admin = OpenServiceConnection("MsSql");
  ASSERT_TRUE(admin);
  std::string table = UniqueTestName("qm_sqlwin");
  ExecSql(*admin, "create table dbo." + table + " (id int primary key, name nvarchar(20))");
  OpenForm(Source());
  // Two inserts separated only by a newline, with no semicolon, still run as one script and report
  // 2 Affected.
  RunText("insert into dbo." + table + " values (1, N'Åsa')\ninsert into dbo." + table +
          " values (2, N'Bo')");
  EXPECT_TRUE(Form->InfoText().startsWith("2 Affected\n")) << Form->InfoText().toStdString();
  RunText("select * from dbo." + table + " order by id");
  ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
  EXPECT_EQ(Cell(0, 1), "Åsa");
  EXPECT_TRUE(Form->StatusText().startsWith("2 record(s)  ")) << Form->StatusText().toStdString();
  SaveScreenshot(*Form, "sql-window-sqlserver-grid");
  // The window is destroyed before the table is dropped through the admin connection.
  Form.reset();
  ExecSql(*admin, "drop table dbo." + table);
}

TEST_F(SqlFormTest, AMillionRowResultIsReadOnlyAsFarAsTheUserScrolls) {
  ExecSql(*Admin, "create table " + Table("big") +
                      " as select g as id, 'row number ' || g as name, g * 1.5 as amount "
                      "from generate_series(1, 1000000) g");
  OpenForm(Target());
  // A first query runs before the baseline is taken, so memory the window needs for any result is
  // already counted in it.
  RunText("select 1");
  long before = ResidentKilobytes();
  RunText("select * from " + Table("big") + " order by id");
  ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
  // The number of rows comes from the server; the grid holds the first fetch only.
  EXPECT_TRUE(Form->StatusText().startsWith("1000000 record(s)  "))
      << Form->StatusText().toStdString();
  TQueryTableModel* model = Form->Model();
  // Only one fetch block is read at first, even though the status reports all 1000000 rows.
  EXPECT_EQ(model->FetchedRows(), TQueryTableModel::FetchBlock);

  const int scrolls = 40;
  for (int i = 0; i < scrolls; ++i) {
    Form->Grid()->scrollToBottom();
    ProcessUiEvents();
  }
  EXPECT_GT(model->FetchedRows(), TQueryTableModel::FetchBlock);
  // Each scroll to the bottom reads at most one more block, so after 40 scrolls there are at most
  // 41 blocks, always a whole number of blocks.
  EXPECT_LE(model->FetchedRows(), TQueryTableModel::FetchBlock * (scrolls + 1));
  EXPECT_EQ(model->FetchedRows() % TQueryTableModel::FetchBlock, 0);
  // The ids run from 1 in order, so the last row read has id equal to the count read: after three
  // blocks, row 3*FetchBlock-1 holds id 3*FetchBlock.
  EXPECT_EQ(Cell(model->FetchedRows() - 1, 0), std::to_string(model->FetchedRows()));
  // "Last" goes to the last row read so far; it does not read the rest of the result.
  int fetched = model->FetchedRows();
  Form->Navigator()->findChild<QAction*>("nbLast")->trigger();
  EXPECT_EQ(Form->Grid()->CurrentRow(), fetched - 1);
  ProcessUiEvents();
  // Going to the last row read may trigger at most one further block once events are processed.
  EXPECT_LE(model->FetchedRows(), fetched + TQueryTableModel::FetchBlock);
  // A million rows held in memory would take well over a hundred megabytes.
  long grown = ResidentKilobytes() - before;
  // 30 * 1024 kB is 30 MB; the growth must stay under that while the result holds a million rows.
  EXPECT_LT(grown, 30 * 1024) << "resident memory grew by " << grown << " kB";
  SaveScreenshot(*Form, "sql-window-million-rows");
  Form.reset();
}

TEST_F(SqlFormTest, ShownAsADialogTheWindowRunsAtOnceAndStaysWithItsOwner) {
  ExecSql(*Admin, "create table " + Table("target") + " (id int)");
  ExecSql(*Admin, "insert into " + Table("target") + " values (7)");
  Form = std::make_unique<TSqlForm>();
  Form->SetFactory(&Target());
  Form->SetSqlText("select * from " + Table("target"));
  Ui->OnDialog([&](QDialog& shown) {
    // While shown as a dialog, the form sits inside it and has already run its SQL.
    EXPECT_EQ(Form->parentWidget(), &shown);
    EXPECT_TRUE(Form->GridShown());
    EXPECT_EQ(Cell(0, 0), "7");
    SaveScreenshot(shown, "sql-window-as-dialog");
    return static_cast<int>(QDialog::Rejected);
  });
  Form->ShowAsDialog(nullptr);
  // After the dialog closes, the form has no parent again.
  EXPECT_EQ(Form->parentWidget(), nullptr);
}

TEST_F(SqlFormTest, TheViewDataWindowCountsAndReadsInFetches) {
  ExecSql(*Admin,
          "create table " + Table("many") + " as select g as id from generate_series(1, 120) g");
  TViewDataForm view;
  view.Open(Target(), "select * from " + Table("many") + " order by id");
  EXPECT_EQ(view.windowTitle(), "View Data");
  // The record count comes from the full result, while only one fetch block is read at first.
  EXPECT_EQ(view.RecordsText(), "120 Records");
  EXPECT_EQ(view.Model()->FetchedRows(), TQueryTableModel::FetchBlock);
  SaveScreenshot(view, "view-data-window");
  // Opening a query on a table that does not exist throws, and the window does not handle it.
  EXPECT_THROW(view.Open(Target(), "select * from " + Table("nothing_here")), std::exception);
}
