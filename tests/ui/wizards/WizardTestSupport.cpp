// Shared helpers of the wizard tests.
#include "WizardTestSupport.h"

#include <QPlainTextEdit>

#include "platform/UStrings.h"
#include "ui/USaveSessionDlg.h"
#include "ui/UWizardDlg.h"

// The four source columns used by several tests, with Id as the primary key.
const char* const PeopleColumns =
    "Id int NOT NULL PRIMARY KEY, Name nvarchar(40) NULL, Born datetime NULL, Amount decimal(10,2) "
    "NULL";
// Three rows that cover a non-ASCII name, an empty string beside NULLs, and a NULL name with a
// negative amount.
const char* const PeopleRows =
    "(1, N'Ann ⚓', '1999-12-31T23:59:58', 12.50), (2, N'', NULL, NULL), "
    "(3, NULL, '2024-02-29T08:00:00', -0.01)";

// SetUp runs in a fixed order. It installs the save dialog and the wizards, then connects both
// sides, opens the admin connections, and finally creates the test's own PostgreSQL schema.
void TWizardTest::SetUp() {
  // What the windowed run installs: the save dialog with its question, and the wizard commands.
  InstallSaveSessionDialog();
  InstallWizards();
  Connect(Source());
  Connect(Target());
  SourceAdmin = OpenServiceConnection("MsSql");
  TargetAdmin = OpenServiceConnection("Postgres");
  // If either admin connection is missing the test stops here. TearDown checks both pointers
  // because of that.
  ASSERT_TRUE(SourceAdmin && TargetAdmin);
  // The name is lower-cased to match PostgreSQL, which folds unquoted names to lower case, so
  // later unquoted SQL and text comparisons refer to the same schema.
  Schema = LowerCase(UniqueTestName("qm_wiz"));
  TargetExec("create schema " + Schema);
}

// Dropping the schema with cascade removes every target table a test created in it. Source tables
// live in dbo and are dropped one by one from SourceTables.
void TWizardTest::TearDown() {
  RemoveSaveSessionDialog();
  if (TargetAdmin) ExecSql(*TargetAdmin, "drop schema if exists " + Schema + " cascade");
  if (SourceAdmin)
    for (const std::string& table : SourceTables) ExecSql(*SourceAdmin, "drop table dbo." + table);
}

// The table is recorded before the insert, so a failing insert still leaves it to be dropped in
// TearDown. With empty rows no insert runs.
std::string TWizardTest::SourceTable(const std::string& prefix, const std::string& columns,
                                     const std::string& rows) {
  std::string table = UniqueTestName(prefix);
  SourceExec("create table dbo." + table + " (" + columns + ")");
  SourceTables.push_back(table);
  if (!rows.empty()) SourceExec("insert into dbo." + table + " values " + rows);
  return table;
}

// Both helpers dereference the admin connections, so they may be used only after SetUp succeeded.
void TWizardTest::SourceExec(const std::string& sql) { ExecSql(*SourceAdmin, sql); }
void TWizardTest::TargetExec(const std::string& sql) { ExecSql(*TargetAdmin, sql); }

// Columns are split on commas, trimmed, cast to text and joined with "|". Rows are joined with ";"
// in orderBy order, NULL becomes "<NULL>", and an empty table gives "". For example, columns "id,
// name" over rows (1,'a') and (2,NULL) give "1|a;2|<NULL>".
std::string TWizardTest::TargetRows(const std::string& table, const std::string& columns,
                                    const std::string& orderBy) {
  std::vector<std::string> parts;
  for (const std::string& column : SplitText(columns, ","))
    parts.push_back("coalesce((" + TrimBlanks(column) + ")::text, '<NULL>')");
  return QueryText(*TargetAdmin, "select coalesce(string_agg(concat_ws('|', " +
                                     JoinText(parts, ", ") + "), ';' order by " + orderBy +
                                     "), '') from " + Schema + "." + table);
}

long long TWizardTest::TargetCount(const std::string& table) {
  // count(*) comes back as text and is parsed with stoll.
  return std::stoll(QueryText(*TargetAdmin, "select count(*) from " + Schema + "." + table));
}

// The dialog handler must be installed before RunNew because the wizard's window runs modally. The
// handler checks that the dialog shown is the wizard's window, drives it, and returns its result
// to end the modal run.
void TWizardTest::Drive(TConvertWizard& wizard, const std::function<void(TWizardWindow&)>& drive) {
  Ui->OnDialog([&](QDialog& shown) {
    EXPECT_EQ(&shown, &wizard.Window());
    drive(wizard.Window());
    return shown.result();
  });
  wizard.RunNew();
}

void TWizardTest::DriveSession(TConvertWizard& wizard, const std::string& file,
                               const std::function<void(TWizardWindow&)>& drive) {
  // Unlike Drive, this does not check which dialog was shown before driving.
  Ui->OnDialog([&](QDialog& shown) {
    drive(wizard.Window());
    return shown.result();
  });
  wizard.RunSession(file);
}

std::string TWizardTest::PageName(TWizardWindow& window) {
  return window.CurrentPage()->objectName().toStdString();
}

void TWizardTest::Click(TWizardWindow& window, const char* button) {
  QPushButton* found = Find<QPushButton>(*window.CurrentPage(), button);
  // A failed ASSERT here returns from Click only; the calling test goes on running.
  ASSERT_NE(found, nullptr);
  ASSERT_TRUE(found->isEnabled()) << button << " is disabled on " << PageName(window);
  found->click();
}

void TWizardTest::Choose(QWidget& page, const char* combo, const std::string& text) {
  auto* box = Find<QComboBox>(page, combo);
  ASSERT_NE(box, nullptr);
  // The text is matched whole and without regard to case; the assertion fails if it is not
  // offered.
  int index = box->findText(QString::fromStdString(text), Qt::MatchFixedString);
  ASSERT_GE(index, 0) << text << " is not offered by " << combo;
  box->setCurrentIndex(index);
}

// Takes the first row whose column-1 text equals sourceColumn exactly, with case counting. The
// field name in the row's combo is then matched without regard to case.
void TWizardTest::MapField(QWidget& page, const std::string& sourceColumn,
                           const std::string& field) {
  auto* grid = Find<QTableWidget>(page, "grdFields");
  ASSERT_NE(grid, nullptr);
  for (int row = 0; row < grid->rowCount(); ++row) {
    if (grid->item(row, 1)->text().toStdString() != sourceColumn) continue;
    auto* box = static_cast<QComboBox*>(grid->cellWidget(row, 2));
    int index = box->findText(QString::fromStdString(field), Qt::MatchFixedString);
    ASSERT_GE(index, 0) << field << " is not a destination field";
    box->setCurrentIndex(index);
    return;
  }
  // Reached only when no row's source column matches.
  ADD_FAILURE() << "no field-map row for " << sourceColumn;
}

// Every table is unticked first, so only the named tables end up ticked. findItems searches every
// column, and exactly one match is required before the tick in column 0 of that row is set.
void TWizardTest::TickOnly(QWidget& page, const std::vector<std::string>& tables) {
  Find<QPushButton>(page, "btnSelectNone")->click();
  auto* grid = Find<QTableWidget>(page, "grdTableList");
  for (const std::string& table : tables) {
    auto found = grid->findItems(QString::fromStdString(table), Qt::MatchFixedString);
    ASSERT_EQ(found.size(), 1) << table << " is not listed";
    grid->item(found[0]->row(), 0)->setCheckState(Qt::Checked);
  }
}

std::string TWizardTest::LastMessage() const {
  // Returns "(no message)" when nothing was shown, so comparisons fail with readable text rather
  // than an empty string.
  return Ui->Messages.empty() ? std::string("(no message)")
                              : Ui->Messages.back().Text.toStdString();
}

std::string TWizardTest::OutputText(TWizardWindow& window) {
  // memOutput is searched for in the whole window, not only in the current page.
  return Find<QPlainTextEdit>(window, "memOutput")->toPlainText().toStdString();
}

void TWizardTest::Shot(TWizardWindow& window, const std::string& name) {
  SaveScreenshot(window, name);
}
