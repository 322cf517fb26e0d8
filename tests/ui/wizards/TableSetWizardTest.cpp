// The wizards of several tables driven end to end: many tables into as many tables (the table
// map with an existing and a "To Be Created" destination, "Map Fields" with a renamed column) and
// similar tables into one table.
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

#include "WizardTestSupport.h"
#include "platform/UStrings.h"
#include "ui/UItemMapDlg.h"
#include "ui/USqlMessageForm.h"
#include "ui/UViewDataForm.h"

namespace {

class TableSetWizardTest : public TWizardTest {
 protected:
  // Returns the table map grid of the current page, so it is only used while the wizard shows
  // "ItemMapDlg", where column 1 holds a source name and column 2 a destination combo box.
  QTableWidget* TableMap(TWizardWindow& window) {
    return Find<QTableWidget>(*Page(window), "grdTables");
  }
  // Finds a row by a linear search on the source name in column 1. On a miss it records a
  // non-fatal failure and returns row 0, so the test goes on and its later checks report against
  // row 0.
  int MapRow(QTableWidget& grid, const std::string& source) {
    for (int row = 0; row < grid.rowCount(); ++row)
      if (grid.item(row, 1)->text().toStdString() == source) return row;
    ADD_FAILURE() << "no table-map row for " << source;
    return 0;
  }
  // Reads the combo box placed in column 2 of the row and returns its current text. This is a
  // target table name, or "To Be Created" when the target schema has no table for that source.
  std::string MapDest(QTableWidget& grid, int row) {
    return static_cast<QComboBox*>(grid.cellWidget(row, 2))->currentText().toStdString();
  }
};

}  // namespace

// Two source tables, where only the orders table has a target of its name: one pair maps to an
// existing table, and the other is created during the run.
TEST_F(TableSetWizardTest, TablesToTablesMapsFieldsCreatesMissingTablesAndShowsThemAfterTheRun) {
  std::string orders =
      SourceTable("qm_Orders", "Id int NOT NULL, Total decimal(10,2) NULL, Placed datetime NULL",
                  "(1, 10.50, '2023-01-02T03:04:05'), (2, NULL, NULL)");
  std::string lines =
      SourceTable("qm_Lines", "Id int NOT NULL, Item nvarchar(20) NULL", "(7, N'bolt'), (8, N'')");
  // The target gets the lowercased source name, so the map must match it without regard to case,
  // as checked below.
  std::string ordersTarget = LowerCase(orders);
  // "note" keeps the counts apart, so Total has no field until it is mapped by hand.
  TargetExec("create table " + Schema + "." + ordersTarget +
             " (id integer, amount numeric(10,2), placed timestamp, note text)");
  TNToNWizard wizard;
  Drive(wizard, [&](TWizardWindow& window) {
    QWidget& source = *Page(window);
    ASSERT_EQ(PageName(window), "SelectSourceDBSchemaDlg");
    EXPECT_EQ(window.windowTitle(), "Open Source");
    Choose(source, "cbbSourceSchema", "dbo");
    // Clearing every tick first makes Next meet an empty selection, which the page refuses with
    // "Please select items.".
    Find<QPushButton>(source, "btnSelectNone")->click();
    Click(window, "btnNext");
    EXPECT_EQ(LastMessage(), "Please select items.");
    TickOnly(source, {orders, lines});
    Shot(window, "wizard-tables-to-tables-1-source");
    Click(window, "btnNext");

    QWidget& dest = *Page(window);
    ASSERT_EQ(PageName(window), "SelectDestDBSchemaDlg");
    Choose(dest, "cbbDestSchema", Schema);
    auto* tables = Find<QTableWidget>(dest, "grdTableList");
    // The target schema holds only the orders table created above, so the destination list has
    // exactly that one row.
    ASSERT_EQ(tables->rowCount(), 1);
    EXPECT_EQ(tables->item(0, 0)->text().toStdString(), ordersTarget);
    // "Replace" is the import type the page starts with.
    EXPECT_TRUE(Find<QRadioButton>(dest, "rbReplace")->isChecked());
    Shot(window, "wizard-tables-to-tables-2-destination");
    Click(window, "btnNext");

    ASSERT_EQ(PageName(window), "ItemMapDlg");
    QTableWidget& map = *TableMap(window);
    // One map row per ticked source table, found by name, since the order of the rows is not
    // assumed.
    ASSERT_EQ(map.rowCount(), 2);
    int orderRow = MapRow(map, orders), lineRow = MapRow(map, lines);
    EXPECT_EQ(MapDest(map, orderRow), ordersTarget) << "found without regard to case";
    EXPECT_EQ(MapDest(map, lineRow), "To Be Created");
    // Columns 0, 4 and 5 of the table map stay hidden, so only the source, destination, fields and
    // view-source cells are used.
    EXPECT_TRUE(map.isColumnHidden(0) && map.isColumnHidden(4) && map.isColumnHidden(5));
    // Column 3 opens "Map Fields", but the lines row has no existing destination, so the page
    // refuses with a message instead of a dialog.
    emit map.cellClicked(lineRow, 3);
    EXPECT_EQ(LastMessage(), "You need choice a destination item before config fields.");
    // The handler answers the next dialog, which opens from the lines row's view-source button; "2
    // Records" matches the two rows inserted into the lines table.
    Ui->OnDialog([&](QDialog& shown) {
      EXPECT_EQ(shown.windowTitle(), "View Data");
      EXPECT_EQ(static_cast<TViewDataForm&>(shown).RecordsText(), "2 Records");
      return static_cast<int>(QDialog::Accepted);
    });
    map.cellWidget(lineRow, 1)->findChild<QToolButton*>("btnViewSource")->click();
    // Next is refused because orders' Total (source field 2) has no target field; the table number
    // is the map row plus one, e.g. row 0 is "table #1".
    Click(window, "btnNext");
    EXPECT_EQ(LastMessage(), "please config table #" + std::to_string(orderRow + 1) + " " + orders +
                                 " field #2 Total");
    // Handler for the "Map Fields" dialog opened from the orders row: id is matched by name, and
    // Total is mapped to amount by hand.
    Ui->OnDialog([&](QDialog& fields) {
      EXPECT_EQ(fields.windowTitle(), "Map Fields");
      auto* grid = Find<QTableWidget>(fields, "grdFields");
      EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Source Field");
      EXPECT_EQ(static_cast<QComboBox*>(grid->cellWidget(0, 2))->currentText(), "id");
      MapField(fields, "Total", "amount");
      SaveScreenshot(fields, "wizard-tables-to-tables-map-fields");
      Find<QPushButton>(fields, "btnOK")->click();
      return fields.result();
    });
    emit map.cellClicked(orderRow, 3);
    Shot(window, "wizard-tables-to-tables-3-map");
    // Going through the earlier pages again, with a change of the import type on the way, keeps
    // the pairs and the field map edited in "Map Fields".
    Click(window, "btnBack");
    // Switching the import type away and back must not reset the pairs or the field map built on
    // the map page.
    Find<QRadioButton>(*Page(window), "rbAppend")->click();
    Find<QRadioButton>(*Page(window), "rbReplace")->click();
    Click(window, "btnBack");
    Click(window, "btnNext");
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "ItemMapDlg");
    EXPECT_EQ(MapDest(*TableMap(window), orderRow), ordersTarget);
    // Clearing the messages lets the check after Next see only what that Next reported.
    Ui->Messages.clear();
    Click(window, "btnNext");
    EXPECT_TRUE(Ui->Messages.empty()) << LastMessage();

    ASSERT_EQ(PageName(window), "SimpleSummaryDlg");
    Shot(window, "wizard-tables-to-tables-4-summary");
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "OutputAllDlg");
    std::string output = OutputText(window);
    // Both pairs must succeed: the orders table with the hand-mapped field, and the lines table
    // created during the run.
    EXPECT_NE(output.find("Succeeded 2 tables"), std::string::npos) << output;
    EXPECT_EQ(Find<QPushButton>(window, "btnView")->text(), "View Last");
    Shot(window, "wizard-tables-to-tables-5-convert");
    // The item converted last is the orders table (the table map lists the lines first).
    Ui->OnDialog([&](QDialog& shown) {
      EXPECT_NE(shown.windowTitle().toStdString().find(ordersTarget), std::string::npos)
          << shown.windowTitle().toStdString();
      // The query window may hold more than one table view, so it is enough that any of them has a
      // model with the two orders rows.
      QList<QTableView*> grids = shown.findChildren<QTableView*>();
      EXPECT_TRUE(std::any_of(grids.begin(), grids.end(), [](QTableView* grid) {
        return grid->model() != nullptr && grid->model()->rowCount() == 2;
      })) << "the query window shows the two rows of the table";
      return static_cast<int>(QDialog::Accepted);
    });
    Click(window, "btnView");
    // Two steps back from the output page return to the table map, where the created table now
    // stands in the lines row instead of "To Be Created".
    Click(window, "btnBack");
    Click(window, "btnBack");
    ASSERT_EQ(PageName(window), "ItemMapDlg");
    EXPECT_EQ(MapDest(*TableMap(window), lineRow), lines) << "the created table is shown";
    // The empty answer list is set before Cancel so the question it raises is answered No.
    Ui->Answers = {false};
    Click(window, "btnCancel");
  });
  EXPECT_TRUE(wizard.Closed());
  // amount holds Total's values through the hand mapping; note has no source field and stays NULL
  // in every row.
  EXPECT_EQ(TargetRows(ordersTarget, "id, amount, placed, note", "id"),
            "1|10.50|2023-01-02 03:04:05|<NULL>;2|<NULL>|<NULL>|<NULL>");
  // A table made during the run keeps the source's names as they are written.
  EXPECT_EQ(TargetRows("\"" + lines + "\"", "\"Id\", \"Item\"", "\"Id\""), "7|bolt;8|");
}

// Checks that the target is found by the name the creator would give it, and that a field-map row
// whose source column was dropped is still built like the others.
TEST_F(TableSetWizardTest, ATargetNamedByTheCreatorsRulesIsFoundAndEveryMapFieldsRowIsAlike) {
  // A source name with blanks; the target table has the name the creator would give it.
  std::string source = UniqueTestName("qm Order Lines");
  // The brackets are needed because the name contains blanks.
  SourceExec("create table dbo.[" + source +
             "] (Id int NOT NULL, Item nvarchar(20) NULL, Shipped datetime NULL)");
  // The table is made with SourceExec, so its bracketed name is added to the fixture's
  // SourceTables list by hand.
  SourceTables.push_back("[" + source + "]");
  SourceExec("insert into dbo.[" + source +
             "] values (1, N'bolt', '2023-05-06T07:08:09'), (2, NULL, NULL)");
  // Blanks become underscores and the result is lowercased, e.g. "A B" becomes "a_b".
  std::string target = LowerCase(ReplaceAll(source, " ", "_"));
  TargetExec("create table " + Schema + "." + target +
             " (id integer, item varchar(20), shipped timestamp)");
  TNToNWizard wizard;
  Drive(wizard, [&](TWizardWindow& window) {
    Choose(*Page(window), "cbbSourceSchema", "dbo");
    TickOnly(*Page(window), {source});
    Click(window, "btnNext");
    Choose(*Page(window), "cbbDestSchema", Schema);
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "ItemMapDlg");
    QTableWidget& map = *TableMap(window);
    ASSERT_EQ(map.rowCount(), 1);
    EXPECT_EQ(MapDest(map, 0), target);

    // The source lost a column since its map was made: "Map Fields" still shows the stored
    // record, and that row is a row like the others.
    SourceExec("drop table dbo.[" + source + "]");
    SourceExec("create table dbo.[" + source + "] (Id int NOT NULL, Item nvarchar(20) NULL)");
    SourceExec("insert into dbo.[" + source + "] values (1, N'bolt'), (2, NULL)");
    Ui->OnDialog([&](QDialog& fields) {
      auto* grid = Find<QTableWidget>(fields, "grdFields");
      // Three rows: the stored field record still includes Shipped although the source no longer
      // has it.
      EXPECT_EQ(grid->rowCount(), 3);
      // Collects the items of the format combo box in column 3 of a row.
      auto formats = [&](int row) {
        auto* box = static_cast<QComboBox*>(grid->cellWidget(row, 3));
        std::vector<std::string> items;
        for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
        return items;
      };
      EXPECT_FALSE(formats(0).empty());
      // The Shipped row gets the same format list and the same widget naming (by row index) as the
      // rows whose columns still exist.
      EXPECT_EQ(formats(2), formats(0));
      EXPECT_EQ(grid->cellWidget(2, 2)->objectName().toStdString(), "cbbDestField2");
      EXPECT_EQ(grid->item(2, 1)->text(), "Shipped");
      // Unticking Shipped leaves the dropped column out of the run, so only Id and Item are
      // copied.
      grid->item(2, 0)->setCheckState(Qt::Unchecked);
      Find<QPushButton>(fields, "btnOK")->click();
      return fields.result();
    });
    emit map.cellClicked(0, 3);
    Click(window, "btnNext");
    // On failure the last message tells why Next did not advance.
    ASSERT_EQ(PageName(window), "SimpleSummaryDlg") << LastMessage();
    Click(window, "btnNext");
    std::string output = OutputText(window);
    EXPECT_NE(output.find("To Table: \"" + Schema + "\".\"" + target + "\""), std::string::npos)
        << output;
    Ui->Answers = {false};
    Click(window, "btnClose");
  });
  // shipped stays NULL in both rows because its field was unticked.
  EXPECT_EQ(TargetRows(target, "id, item, shipped", "id"), "1|bolt|<NULL>;2|<NULL>|<NULL>");
  // Exactly one table in the test schema shows that the source was paired with the existing target
  // rather than a new one.
  EXPECT_EQ(QueryText(*TargetAdmin,
                      "select count(*) from information_schema.tables where table_schema = '" +
                          Schema + "'"),
            "1")
      << "no second table is made for the source";
}

// Two sources with identical columns are appended into one existing target table.
TEST_F(TableSetWizardTest, SimilarTablesGoIntoOneTable) {
  // Both sources are made from the same prefix, so their names come from SourceTable and are
  // compared only through the returned strings.
  std::string first =
      SourceTable("qm_Part", "Id int NOT NULL, Name nvarchar(20) NULL", "(1, N'a'), (2, NULL)");
  std::string second =
      SourceTable("qm_Part", "Id int NOT NULL, Name nvarchar(20) NULL", "(3, N'c')");
  TargetExec("create table " + Schema + ".parts (id integer, name varchar(20))");
  TNTo1Wizard wizard;
  Drive(wizard, [&](TWizardWindow& window) {
    QWidget& source = *Page(window);
    Choose(source, "cbbSourceSchema", "dbo");
    TickOnly(source, {first, second});
    Shot(window, "wizard-similar-tables-1-source");
    Click(window, "btnNext");
    QWidget& dest = *Page(window);
    ASSERT_EQ(PageName(window), "SetTableDlg");
    Choose(dest, "cbbDestSchema", Schema);
    Choose(dest, "cbbDestTable", "parts");
    // The step list marks the current step through the item's Qt::UserRole data, here "Target".
    EXPECT_EQ(Find<QListWidget>(dest, "lstSteps")->currentItem()->data(Qt::UserRole).toString(),
              "Target");
    Shot(window, "wizard-similar-tables-2-destination");
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "PreviewSummaryDlg");
    Shot(window, "wizard-similar-tables-3-summary");
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "OutputAllDlg");
    Shot(window, "wizard-similar-tables-4-convert");
    Ui->Answers = {false};
    Click(window, "btnClose");
  });
  // Rows from both sources end up in one table; ordered by id: 1 and 2 from the first, 3 from the
  // second.
  EXPECT_EQ(TargetRows("parts", "id, name", "id"), "1|a;2|<NULL>;3|c");
}

// The target-schema page chooses the style of the tables "To Be Created"; the table map shows the
// statements a row's table will be created with ("View SQL"), and the run makes it so.
TEST_F(TableSetWizardTest, TheTableStyleIsChosenOnTheTargetPageAndViewSqlShowsTheTable) {
  // The source carries an identity starting at 5 with step 5, a default, a money column and a
  // CHECK constraint, so each should appear in the generated statements.
  std::string source = SourceTable("qm_NativeItems",
                                   "ItemID int IDENTITY(5,5) NOT NULL PRIMARY KEY, "
                                   "Label nvarchar(20) NOT NULL DEFAULT N'none', Cost money NULL "
                                   "CONSTRAINT CK_Cost CHECK (Cost >= 0)",
                                   "(N'bolt', 1.5)");
  // No target table of this name exists, so the map row will be "To Be Created".
  std::string target = LowerCase(source);
  TNToNWizard wizard;
  Drive(wizard, [&](TWizardWindow& window) {
    Choose(*Page(window), "cbbSourceSchema", "dbo");
    TickOnly(*Page(window), {source});
    Click(window, "btnNext");
    QWidget& dest = *Page(window);
    ASSERT_EQ(PageName(window), "SelectDestDBSchemaDlg");
    Choose(dest, "cbbDestSchema", Schema);
    auto* style = Find<QComboBox>(dest, "cbbTableStyle");
    EXPECT_TRUE(style->isVisibleTo(&dest));
    // With no style set in config.ini, the combo box starts on "classic".
    EXPECT_EQ(style->currentText(), "classic") << "config.ini names no style";
    Choose(dest, "cbbTableStyle", "native");
    Shot(window, "wizard-tables-to-tables-native-style");
    Click(window, "btnNext");

    ASSERT_EQ(PageName(window), "ItemMapDlg");
    QTableWidget& map = *TableMap(window);
    ASSERT_EQ(map.rowCount(), 1);
    EXPECT_EQ(MapDest(map, 0), "To Be Created");
    // Column 6 of the map holds the "View SQL" button for a row whose table is to be created.
    auto* viewSql = static_cast<QToolButton*>(map.cellWidget(0, 6));
    ASSERT_NE(viewSql, nullptr);
    EXPECT_EQ(viewSql->text(), "View SQL");
    EXPECT_TRUE(viewSql->isEnabled());
    std::string shown;
    // The handler copies the statements shown by the Sql Message form so they can be searched
    // after the click.
    Ui->OnDialog([&](QDialog& form) {
      EXPECT_EQ(form.windowTitle(), "Sql Message");
      shown = static_cast<TSqlMessageForm&>(form).SqlText().toStdString();
      return static_cast<int>(QDialog::Accepted);
    });
    viewSql->click();
    EXPECT_NE(shown.find("CREATE TABLE \"" + Schema + "\".\"" + target + "\" (\n"),
              std::string::npos)
        << shown;
    // Identity start and increment are carried over as 5 and 5, and the column name is lowercased.
    EXPECT_NE(shown.find("\"itemid\" integer GENERATED BY DEFAULT AS IDENTITY (START WITH 5 "
                         "INCREMENT BY 5) NOT NULL"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\"label\" varchar(20) DEFAULT 'none' NOT NULL"), std::string::npos)
        << shown;
    // money becomes numeric(19,4), which is why the copied cost reads 1.5000 below.
    EXPECT_NE(shown.find("\"cost\" numeric(19,4)"), std::string::npos) << shown;
    // The CHECK constraint is added by a separate ALTER TABLE, with its name lowercased and the
    // expression in parentheses.
    EXPECT_NE(shown.find("ALTER TABLE \"" + Schema + "\".\"" + target +
                         "\" ADD CONSTRAINT \"ck_cost\" CHECK ((\"cost\" >= (0)))"),
              std::string::npos)
        << shown;
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "SimpleSummaryDlg") << LastMessage();
    Click(window, "btnNext");
    std::string output = OutputText(window);
    // The summary counts one table and one CHECK constraint, matching the statements checked
    // above.
    EXPECT_NE(output.find(
                  "Created: 1 tables, 0 indexes, 0 foreign keys, 1 CHECK constraints; 0 warnings"),
              std::string::npos)
        << output;
    Ui->Answers = {false};
    Click(window, "btnClose");
  });
  // The copied row keeps its source identity value 5; cost shows four decimal places from
  // numeric(19,4).
  EXPECT_EQ(TargetRows(target, "itemid, label, cost", "itemid"), "5|bolt|1.5000");
  // Inserting only cost tests the created table itself: the identity gives 5 + 5 = 10 and the
  // default fills label with "none".
  TargetExec("insert into " + Schema + "." + target + " (cost) values (2)");
  EXPECT_EQ(TargetRows(target, "itemid, label", "itemid"), "5|bolt;10|none")
      << "the identity goes on with its increment, the default fills the label";
}
