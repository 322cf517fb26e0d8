// The table-to-table and query-to-table wizards driven as a user would, against the TDS test
// server and PostgreSQL: source, destination (an existing table with a renamed column, or one made
// with "Create New Table", its indexes included), field map with a date column, run (verified by
// the program itself when asked), rows checked value by value.
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <algorithm>

#include "WizardTestSupport.h"
#include "platform/UStrings.h"

namespace {

// The tests need only the shared wizard fixture, without helpers of their own.
class TableToTableWizardTest : public TWizardTest {};

// Expected target rows for the people source, in the form "|" between values and ";" between rows;
// an empty name (row 2) differs from "<NULL>" (row 3).
const char* const PeopleExpected =
    "1|Ann ⚓|1999-12-31 23:59:58|12.50;2||<NULL>|<NULL>;3|<NULL>|2024-02-29 08:00:00|-0.01";

}  // namespace

// Copies into an existing table whose name column is called differently and which has an extra
// column with no source.
TEST_F(TableToTableWizardTest, CopiesIntoAnExistingTableWithARenamedColumnAndADateColumn) {
  std::string table = SourceTable("qm_People", PeopleColumns, PeopleRows);
  // "note" keeps the field counts apart, so Name is mapped by hand, not by position.
  TargetExec("create table " + Schema +
             ".people_copy (id integer, full_name varchar(40), "
             "born timestamp, amount numeric(10,2), note text)");
  T1To1Wizard wizard("TableToTable");
  Drive(wizard, [&](TWizardWindow& window) {
    QWidget& source = *Page(window);
    EXPECT_EQ(PageName(window), "OpenTableDlg");
    EXPECT_EQ(window.windowTitle(), "Source");
    // The first page has no way back, so its Back button is hidden.
    EXPECT_FALSE(Find<QPushButton>(source, "btnBack")->isVisibleTo(&source));
    Choose(source, "cbbSourceSchema", "dbo");
    Choose(source, "cbbSourceTable", table);
    auto* data = Find<QTableWidget>(source, "grdData");
    ASSERT_EQ(data->rowCount(), 3);
    EXPECT_EQ(data->horizontalHeaderItem(2)->text(), "Name");
    EXPECT_EQ(data->item(0, 2)->text(), "Ann ⚓");
    Shot(window, "wizard-table-to-table-1-source");
    Click(window, "btnNext");

    QWidget& dest = *Page(window);
    ASSERT_EQ(PageName(window), "SetTableDlg");
    Choose(dest, "cbbDestSchema", Schema);
    // No table is preselected because the target schema has no table named like the source.
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestTable")->currentIndex(), -1)
        << "no table of the source's name in the target schema";
    Choose(dest, "cbbDestTable", "people_copy");
    auto* fields = Find<QTableWidget>(dest, "grdFields");
    // One field row per source column: four rows against the target's five columns.
    ASSERT_EQ(fields->rowCount(), 4);
    // Column 2 holds the destination field combo box and column 3 the format combo box.
    auto destOf = [&](int row) {
      return static_cast<QComboBox*>(fields->cellWidget(row, 2))->currentText();
    };
    auto formatOf = [&](int row) {
      return static_cast<QComboBox*>(fields->cellWidget(row, 3))->currentText();
    };
    EXPECT_EQ(destOf(0), "id");
    EXPECT_EQ(destOf(1), "") << "Name has no field of its name";
    EXPECT_EQ(destOf(2), "born");
    EXPECT_FALSE(formatOf(2).isEmpty()) << "the date column gets a date format";
    EXPECT_TRUE(formatOf(0).isEmpty());
    EXPECT_TRUE(fields->isColumnHidden(4)) << "NULLIF is not shown";
    Click(window, "btnNext");
    // Next is refused while source field 2 (Name) has no destination, and the page stays put.
    EXPECT_EQ(LastMessage(), "please config field #2");
    EXPECT_EQ(PageName(window), "SetTableDlg");
    MapField(dest, "Name", "full_name");
    // Upsert shows the update-key box; switching back to Append must keep the hand mapping.
    Choose(dest, "cbbLoadType", "Upsert");
    EXPECT_TRUE(Find<QComboBox>(dest, "cbbUpdateKey")->isVisibleTo(&dest));
    EXPECT_EQ(destOf(1), "full_name") << "another load type keeps the mapping";
    Choose(dest, "cbbLoadType", "Append");
    Shot(window, "wizard-table-to-table-2-destination");
    Click(window, "btnNext");

    QWidget& summary = *Page(window);
    ASSERT_EQ(PageName(window), "PreviewSummaryDlg");
    std::string text = Find<QPlainTextEdit>(summary, "memSummary")->toPlainText().toStdString();
    EXPECT_NE(text.find("From : "), std::string::npos) << text;
    EXPECT_NE(text.find("people_copy"), std::string::npos) << text;
    auto* preview = Find<QTableWidget>(summary, "grdPreview");
    // The preview uses destination field names, so the renamed column appears as full_name.
    EXPECT_EQ(preview->horizontalHeaderItem(2)->text(), "full_name");
    EXPECT_EQ(preview->item(0, 2)->text(), "Ann ⚓");
    std::string logFile = Find<QLineEdit>(summary, "edtLogFile")->text().toStdString();
    // A new session proposes a log file under the app-data folder named by today's date, e.g.
    // "20240229.log".
    EXPECT_EQ(logFile, Folders->AppData() + "/Quillmoor/" +
                           QDate::currentDate().toString("yyyyMMdd").toStdString() + ".log")
        << "a new session proposes the log file of the day";
    auto* verify = Find<QCheckBox>(summary, "chkVerify");
    EXPECT_EQ(verify->text(), "Verify the copy");
    EXPECT_FALSE(verify->isChecked()) << "config.ini does not ask for it";
    // Ticking Verify makes the run compare the copy, which yields the "verified" line on the
    // output page.
    verify->setChecked(true);
    Shot(window, "wizard-table-to-table-3-summary");
    Click(window, "btnNext");

    ASSERT_EQ(PageName(window), "OutputDlg");
    std::string output = OutputText(window);
    EXPECT_NE(output.find("Total Convert Records: 3"), std::string::npos) << output;
    EXPECT_NE(output.find(Schema + ".people_copy verified: 3 rows, every value equal"),
              std::string::npos)
        << output;
    // After the run has finished, Stop is disabled and Close is enabled.
    EXPECT_FALSE(Find<QPushButton>(window, "btnStop")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(window, "btnClose")->isEnabled());
    Shot(window, "wizard-table-to-table-4-convert");
    Ui->Answers = {false};  // a new session: "Save changed session now?" - No
    Click(window, "btnClose");
  });
  EXPECT_TRUE(wizard.Closed());
  EXPECT_EQ(TargetRows("people_copy", "id, full_name, born, amount", "id"), PeopleExpected);
  // note has no source field, so it is NULL in every copied row.
  EXPECT_EQ(TargetRows("people_copy", "note", "id"), "<NULL>;<NULL>;<NULL>");
}

// The destination table is made through "Create New Table" and then selected by the page.
TEST_F(TableToTableWizardTest, CreatesTheDestinationWithCreateNewTable) {
  std::string table = SourceTable("qm_Made", PeopleColumns, PeopleRows);
  T1To1Wizard wizard("TableToTable");
  Drive(wizard, [&](TWizardWindow& window) {
    Choose(*Page(window), "cbbSourceSchema", "dbo");
    Choose(*Page(window), "cbbSourceTable", table);
    Click(window, "btnNext");
    QWidget& dest = *Page(window);
    Choose(dest, "cbbDestSchema", Schema);
    // The handler for the create dialog sets up the answer for the dialog its OK opens next,
    // before clicking OK.
    Ui->OnDialog([&](QDialog& shown) {
      Ui->OnDialog([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
      Find<QPushButton>(shown, "OKBtn")->click();
      return shown.result();
    });
    Find<QToolButton>(dest, "btnNewTable")->click();
    // The created table takes the lowercased source name.
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestTable")->currentText().toStdString(), LowerCase(table));
    auto* fields = Find<QTableWidget>(dest, "grdFields");
    ASSERT_EQ(fields->rowCount(), 4);
    // Names now match, so Name maps to "name" without help.
    EXPECT_EQ(static_cast<QComboBox*>(fields->cellWidget(1, 2))->currentText(), "name");
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "PreviewSummaryDlg");
    Click(window, "btnNext");
    Ui->Answers = {false};
    Click(window, "btnClose");
  });
  EXPECT_EQ(TargetRows(LowerCase(table), "id, name, born, amount", "id"), PeopleExpected);
}

// The query source decides both the rows copied and the columns of the created table.
TEST_F(TableToTableWizardTest, QueryToTableCopiesTheQueryRowsIntoATableMadeFromTheQuery) {
  std::string table = SourceTable("qm_Query", PeopleColumns, PeopleRows);
  T1To1Wizard wizard("QueryToTable");
  std::string created;
  Drive(wizard, [&](TWizardWindow& window) {
    QWidget& source = *Page(window);
    ASSERT_EQ(PageName(window), "OpenQueryDlg");
    // Next with an empty query editor is refused with "Please input query.".
    Click(window, "btnNext");
    EXPECT_EQ(LastMessage(), "Please input query.");
    // The filter Id > 1 leaves two of the three people rows.
    Find<QPlainTextEdit>(source, "edtSql")
        ->setPlainText(
            QString::fromStdString("select Id, Name, Born from dbo." + table + " where Id > 1;"));
    Find<QPushButton>(source, "btnGetFields")->click();
    auto* data = Find<QTableWidget>(source, "grdData");
    ASSERT_EQ(data->rowCount(), 2);
    // Column 1 of the data grid holds Id, so the second row reads 3.
    EXPECT_EQ(data->item(1, 1)->text(), "3");
    Shot(window, "wizard-query-to-table-1-source");
    Click(window, "btnNext");
    QWidget& dest = *Page(window);
    Choose(dest, "cbbDestSchema", Schema);
    Ui->OnDialog([&](QDialog& shown) {
      auto* columns = Find<QTableWidget>(shown, "grdColumns");
      // The create dialog proposes one column for each of the query's three columns.
      EXPECT_EQ(columns->rowCount(), 3) << "the query's columns are proposed";
      Ui->OnDialog([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
      Find<QPushButton>(shown, "OKBtn")->click();
      return shown.result();
    });
    Find<QToolButton>(dest, "btnNewTable")->click();
    created = Find<QComboBox>(dest, "cbbDestTable")->currentText().toStdString();
    // The table made from a query is named "Data", compared without regard to case.
    EXPECT_TRUE(SameText(created, "Data")) << created;
    Shot(window, "wizard-query-to-table-2-destination");
    Click(window, "btnNext");
    Shot(window, "wizard-query-to-table-3-summary");
    Click(window, "btnNext");
    Shot(window, "wizard-query-to-table-4-convert");
    Ui->Answers = {false};
    Click(window, "btnClose");
  });
  ASSERT_FALSE(created.empty());
  EXPECT_EQ(QueryText(*TargetAdmin,
                      "select string_agg(column_name, ',' order by ordinal_position) "
                      "from information_schema.columns where table_schema = '" +
                          Schema + "' and table_name = '" + created + "'"),
            "id,name,born");
  // The name is quoted because its case is not known in advance.
  EXPECT_EQ(TargetRows("\"" + created + "\"", "id, name, born", "id"),
            "2||<NULL>;3|<NULL>|2024-02-29 08:00:00");
}

// Source indexes are carried into the created table with cleaned column names, and an index that
// cannot be made is named in the result message.
TEST_F(TableToTableWizardTest, CreateNewTableIndexesTheCleanedColumnsAndNamesAnIndexThatFailed) {
  std::string table = SourceTable("qm_Cust",
                                  "Id int NOT NULL PRIMARY KEY, [Customer Name] nvarchar(40) NULL, "
                                  "Title nvarchar(20) NULL",
                                  "(1, N'Ann', N'Dr'), (2, N'Bob', NULL)");
  SourceExec("create index IX_Customer on dbo." + table + " ([Customer Name])");
  SourceExec("create index IX_Title on dbo." + table + " (Title)");
  // The created table takes the lowercased source name.
  const std::string created = LowerCase(table);
  // The name IX_Title gets in PostgreSQL is taken already: that index cannot be made.
  TargetExec("create table " + Schema + ".ix_title_" + created + " (x integer)");
  T1To1Wizard wizard("TableToTable");
  Drive(wizard, [&](TWizardWindow& window) {
    Choose(*Page(window), "cbbSourceSchema", "dbo");
    Choose(*Page(window), "cbbSourceTable", table);
    Click(window, "btnNext");
    QWidget& dest = *Page(window);
    Choose(dest, "cbbDestSchema", Schema);
    std::string message;
    Ui->OnDialog([&](QDialog& shown) {
      // Rows are sorted before comparing; "Customer Name" appears cleaned to customer_name.
      auto* indexes = Find<QTableWidget>(shown, "grdIndexes");
      std::vector<std::string> rows;
      for (int row = 0; row < indexes->rowCount(); ++row)
        rows.push_back(indexes->item(row, 0)->text().toStdString() + " " +
                       indexes->item(row, 1)->text().toStdString());
      std::sort(rows.begin(), rows.end());
      EXPECT_EQ(rows, (std::vector<std::string>{"IX_Customer customer_name", "IX_Title title"}));
      // The result dialog's text is kept so it can be checked after the button click returns.
      Ui->OnDialog([&](QDialog& result) {
        message = Find<QLabel>(result, "txtMessage")->text().toStdString();
        return static_cast<int>(QDialog::Accepted);
      });
      Find<QPushButton>(shown, "OKBtn")->click();
      return shown.result();
    });
    Find<QToolButton>(dest, "btnNewTable")->click();
    // Only the blocked index is reported; IX_Customer, created without trouble, is not mentioned.
    EXPECT_EQ(message.rfind("Table created.\n", 0), 0u) << message;
    EXPECT_NE(message.find("Index IX_Title_" + created + " was not created: "), std::string::npos)
        << message;
    EXPECT_NE(message.find("already exists"), std::string::npos) << message;
    EXPECT_EQ(message.find("IX_Customer"), std::string::npos) << message;
    // Despite the failed index, the page selects the table that was created.
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestTable")->currentText().toStdString(), created)
        << "the page takes the table that was created";
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "PreviewSummaryDlg");
    Click(window, "btnNext");
    Ui->Answers = {false};
    Click(window, "btnClose");
  });
  EXPECT_EQ(TargetRows(created, "id, customer_name, title", "id"), "1|Ann|Dr;2|Bob|<NULL>");
  // The LIKE pattern escapes "_" (a wildcard in LIKE), so only the ix_ indexes are listed and the
  // primary-key index is left out; only the customer index exists.
  EXPECT_EQ(
      QueryText(*TargetAdmin,
                "select string_agg(indexdef, ';' order by indexname) from pg_indexes "
                "where schemaname = '" +
                    Schema + "' and tablename = '" + created + "' and indexname like 'ix\\_%'"),
      "CREATE INDEX ix_customer_" + created + " ON " + Schema + "." + created +
          " USING btree (customer_name)");
}
