// The rules of the pages as tables of cases: auto-mapping of source columns to destination
// fields, the checks of the destination page and their messages, the row selection of the summary
// page, the log-file check, and the missing-control error of the UI packages.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <fstream>
#include <sstream>

#include "WizardTestSupport.h"
#include "platform/UStrings.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UConvertRowsSelectOptions.h"
#include "ui/UDataConvertView.h"
#include "ui/UFieldMapController.h"
#include "ui/UOutputPages.h"
#include "ui/USessionCommands.h"
#include "ui/USummaryControllers.h"
#include "ui/USummaryPages.h"
#include "ui/UUIPackage.h"
#include "ui/UWizardGrids.h"

namespace {

using TNames = std::vector<std::string>;

// One row of the auto-map table. Expected holds, for each source column in order, the index of the
// destination field it maps to, or -1 when it maps to none.
struct TAutoMapCase {
  const char* Rule;
  TNames Source;
  TNames Dest;
  std::vector<int> Expected;
};

// Each case is traced through AutoMapFields. For example, in the third case "Order.Date" becomes
// "Order_Date" and matches "order_date" at index 1, and "a:b" matches "a_b" at index 0, giving {1,
// 0, 3, 2}. In the "A", "Q" case against three fields the counts differ (2 against 3), so "Q" gets
// no positional fallback and stays -1.
TEST(AutoMapFieldsTest, ByNameByUnderscoredNameAndByPosition) {
  const TAutoMapCase cases[] = {
      {"names without regard to case; a field no column has stays empty",
       {"Id", "Name"},
       {"id", "name", "created"},
       {0, 1}},
      {"blanks around a column name do not count", {" Id "}, {"x", "id"}, {1}},
      {"'.', ':', '\\' and '/' become '_'",
       {"Order.Date", "a:b", "c\\d", "e/f"},
       {"a_b", "order_date", "e_f", "c_d", "z"},
       {1, 0, 3, 2}},
      {"the same count of other names maps by position", {"A", "B"}, {"x", "y"}, {0, 1}},
      {"a name found wins over the position", {"B", "A"}, {"a", "b"}, {1, 0}},
      {"without the same count an unknown name stays unmapped",
       {"A", "Q"},
       {"a", "x", "y"},
       {0, -1}},
      {"no destination fields", {"A"}, {}, {-1}},
  };
  // Rule is streamed into the failure message so a broken case names its rule.
  for (const TAutoMapCase& c : cases)
    EXPECT_EQ(AutoMapFields(c.Source, c.Dest), c.Expected) << c.Rule;
}

// Adds a ready-made destination page on top of the connections and schema that TWizardTest sets
// up.
class WizardChecksTest : public TWizardTest {
 protected:
  // A 1-to-1 wizard standing on its destination page with the people table mapped onto people.
  void OnDestinationPage(const std::function<void(TWizardWindow&, QWidget&)>& check) {
    // The source table gets a unique name from SourceTable and is dropped in TearDown.
    std::string table = SourceTable("qm_Checks", PeopleColumns, PeopleRows);
    // Five destination fields stand against the four source columns, so auto-mapping cannot fall
    // back to position. Only names map, which leaves note as the one field no row maps to; the
    // Update-key case relies on that.
    TargetExec("create table " + Schema +
               ".people (id integer, name varchar(40), born timestamp, "
               "amount numeric(10,2), note text)");
    // Drive runs the wizard modally, and the lambda below runs while its window is shown.
    T1To1Wizard wizard("TableToTable");
    Drive(wizard, [&](TWizardWindow& window) {
      Choose(*Page(window), "cbbSourceSchema", "dbo");
      Choose(*Page(window), "cbbSourceTable", table);
      // Click asserts the button is enabled before clicking, so a disabled Next fails here and not
      // later.
      Click(window, "btnNext");
      Choose(*Page(window), "cbbDestSchema", Schema);
      Choose(*Page(window), "cbbDestTable", "people");
      check(window, *Page(window));
      // Cancelling ends the modal run, which lets Drive return.
      Click(window, "btnCancel");
    });
  }
  // Column 2 of grdFields holds each row's destination-field combo. The static_cast relies on that
  // cell widget being a QComboBox.
  static QComboBox* RowDest(QWidget& page, int row) {
    return static_cast<QComboBox*>(Find<QTableWidget>(page, "grdFields")->cellWidget(row, 2));
  }
};

// The cases run in the order the page checks them. Each arranges exactly one fault on top of a
// fully valid page, so the message names the first failing check. The wizard must also stay on
// SetTableDlg every time.
TEST_F(WizardChecksTest, TheDestinationPageChecksInOrderAndKeepsThePage) {
  struct TCase {
    const char* Situation;
    std::function<void(QWidget&)> Arrange;
    std::string Message;
  };
  OnDestinationPage([&](TWizardWindow& window, QWidget& page) {
    auto* grid = Find<QTableWidget>(page, "grdFields");
    // After reset every row is ticked and row r takes combo entry r+1, so the four rows take four
    // distinct non-empty fields and pass both the "config field" check and the duplicate check.
    auto reset = [&] {
      Find<QPushButton>(page, "btnSelectAll")->click();
      for (int row = 0; row < 4; ++row) RowDest(page, row)->setCurrentIndex(row + 1);
      Choose(page, "cbbLoadType", "Append");
    };
    const TCase cases[] = {
        {"no table", [&](QWidget& p) { Find<QComboBox>(p, "cbbDestTable")->setCurrentIndex(-1); },
         "select table name"},
        {"no row ticked", [&](QWidget& p) { Find<QPushButton>(p, "btnSelectNone")->click(); },
         "please select table fields."},
        {"a ticked row without field", [&](QWidget& p) { RowDest(p, 2)->setCurrentIndex(0); },
         "please config field #3"},
        {"an unticked row without field passes on to the next check",
         [&](QWidget& p) {
           // Row 1 loses its field but is unticked, so the empty-field check skips it. Row 3 then
           // takes entry 1, the same as row 0. The 0-based rows 3 and 0 are reported 1-based as
           // "#4" and "#1".
           RowDest(p, 1)->setCurrentIndex(0);
           grid->item(1, 0)->setCheckState(Qt::Unchecked);
           RowDest(p, 3)->setCurrentIndex(1);
         },
         "field #4 should not same as field #1 please change it."},
        {"Upsert without key", [&](QWidget& p) { Choose(p, "cbbLoadType", "Upsert"); },
         "select update key"},
        {"a key no ticked row maps to",
         [&](QWidget& p) {
           // Update is keyed, so the key check applies. Note is picked because, after reset, no
           // ticked row maps to it.
           Choose(p, "cbbLoadType", "Update");
           Choose(p, "cbbUpdateKey", "note");
         },
         "Please check Update Key: note"},
    };
    for (const TCase& c : cases) {
      // The table is chosen again first because the "no table" case cleared it, and reset needs
      // the rows back.
      Choose(page, "cbbDestTable", "people");
      reset();
      c.Arrange(page);
      // Clearing Messages makes LastMessage report only what this click raised, or "(no message)".
      Ui->Messages.clear();
      Click(window, "btnNext");
      EXPECT_EQ(LastMessage(), c.Message) << c.Situation;
      // Every failed check must keep the user on the destination page.
      EXPECT_EQ(PageName(window), "SetTableDlg") << c.Situation;
    }
    // Update Key shows only for the keyed load types.
    Choose(page, "cbbLoadType", "Upsert");
    // isVisibleTo(&page) judges visibility relative to the page, so the result does not depend on
    // whether the window itself is on screen.
    EXPECT_TRUE(Find<QComboBox>(page, "cbbUpdateKey")->isVisibleTo(&page));
    Choose(page, "cbbLoadType", "Replace");
    EXPECT_FALSE(Find<QComboBox>(page, "cbbUpdateKey")->isVisibleTo(&page));
  });
}

// Binds the rows-select package, controller and options by hand, without a wizard. The controller
// needs its model set before BindUI, and StoreModel and LoadSessionOptions then copy between the
// options and the package's controls.
TEST_F(WizardChecksTest, SummaryRowsPartShowsTheSkipBoxAndStoresWhatItShows) {
  TPreviewSummaryDlg page;
  TConvertRowsSelectUIPackage package;
  package.Bind(&page);
  TConvertRowsSelectOptions options;
  TConvertRowsSelectController controller;
  controller.SetModel(&options);
  controller.BindUI(&package);
  // The order is Rows, SkipRows and then SkipRowsLabel, matching the expected vectors below.
  auto shown = [&] {
    return std::vector<bool>{package.Rows->isVisibleTo(&page), package.SkipRows->isVisibleTo(&page),
                             package.SkipRowsLabel->isVisibleTo(&page)};
  };
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  package.ConvertRows->setCurrentText("Part");
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
  package.Rows->setValue(20);
  package.SkipRows->setValue(5);
  package.ConvertRows->setCurrentText("All");
  // Switching back to All hides the boxes but keeps the 20 and the 5 typed into them.
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  controller.StoreModel();
  EXPECT_EQ(options.LoadRowsType, "All");
  // Under All the row count is stored as 0 even though the hidden Rows box still holds 20.
  EXPECT_EQ(options.LoadRows, 0);
  EXPECT_EQ(options.SkipRows, 5) << "the hidden skip box still counts";

  // The upper-case "PART" still selects the "Part" entry, so loading matches the type without
  // regard to case. Storing then writes the combo's own spelling.
  options.LoadRowsType = "PART";
  options.LoadRows = 7;
  controller.LoadSessionOptions();
  EXPECT_EQ(package.ConvertRows->currentText(), "Part");
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
  controller.StoreModel();
  EXPECT_EQ(options.LoadRowsType, "Part");
  EXPECT_EQ(options.LoadRows, 7);
}

// CheckLogFile must accept an existing file without truncating it. Loading a session whose log
// file cannot be created must show the error and leave the field empty.
TEST_F(WizardChecksTest, TheLogFileCheckNeverEmptiesAFileAndRefusesOneThatCannotBeWritten) {
  std::string existing = Folders->Root() + "/kept.log";
  std::ofstream(existing) << "earlier run\n";
  std::string message;
  // The file already exists with one line, so any truncation or rewrite would show in the content
  // read back below.
  EXPECT_TRUE(TConvertMiscController::CheckLogFile(existing, message));
  std::stringstream kept;
  kept << std::ifstream(existing).rdbuf();
  EXPECT_EQ(kept.str(), "earlier run\n");

  TPreviewSummaryDlg page;
  TConvertMiscUIPackage package;
  package.Bind(&page);
  TConvertMiscController controller;
  TConvertMiscOptions options;
  controller.SetModel(&options);
  controller.BindUI(&package);
  // Right after BindUI, before any session is loaded, the field shows DefaultLogFile.
  EXPECT_EQ(package.LogFile->text().toStdString(), TConvertMiscController::DefaultLogFile());
  EXPECT_TRUE(package.LogFile->isReadOnly());
  // The parent folder does not exist, so creating the file fails with the system's "No such file
  // or directory" text, which the message embeds.
  std::string unwritable = Folders->Root() + "/no-such-folder/x.log";
  options.LogFile = unwritable;
  controller.LoadSessionOptions();
  EXPECT_EQ(LastMessage(), "Can not create log file \"" + unwritable +
                               "\": No such file or directory, please select another file.");
  EXPECT_TRUE(package.LogFile->text().isEmpty());
  // An empty log file in the options stays empty on loading and is not replaced by the default.
  options.LogFile = "";
  controller.LoadSessionOptions();
  EXPECT_TRUE(package.LogFile->text().isEmpty()) << "a session without log file keeps none";
}

// TOutputDlg has no cbbConvertRows, so Bind throws. The message names the missing control and the
// page's object name.
TEST_F(WizardChecksTest, APackageNamesTheControlAndWindowItCannotFind) {
  TOutputDlg page;
  TConvertRowsSelectUIPackage package;
  try {
    package.Bind(&page);
    // Reached only if Bind did not throw.
    ADD_FAILURE() << "bound to a page without the row controls";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Can not find 'cbbConvertRows' in 'OutputDlg'");
  }
}

}  // namespace

namespace {

// DisableEvents nests like a counter: two calls need two EnableEvents before Changed reaches
// OnChanged. A control whose signals were blocked before registration must still be blocked
// afterwards.
TEST(DataConvertViewTest, FillingIsNoUserChangeEvenWhenNestedAndBlockedControlsStayBlocked) {
  EnsureUiApplication();
  QComboBox filled, alreadyBlocked;
  filled.setObjectName("cbbFilled");
  alreadyBlocked.setObjectName("cbbBlocked");
  filled.addItems({"a", "b", "c"});
  // This control is blocked before it is registered, so re-enabling events must not unblock it.
  alreadyBlocked.blockSignals(true);
  TDataConvertView view;
  int changes = 0;
  view.OnChanged = [&] { ++changes; };
  view.RegisterEvent(&filled, "OnChange");
  view.RegisterEvent(&alreadyBlocked, "OnChange");
  // The connection stands in for a user edit: every index change calls Changed.
  QObject::connect(&filled, &QComboBox::currentIndexChanged, [&] { view.Changed(); });
  view.DisableEvents();
  view.DisableEvents();
  filled.setCurrentIndex(1);
  // This closes only the inner DisableEvents, so the change on the next line still must not count.
  view.EnableEvents();
  filled.setCurrentIndex(2);
  EXPECT_EQ(changes, 0) << "still inside the outer fill";
  view.EnableEvents();
  filled.setCurrentIndex(0);
  // Only the change made after the second EnableEvents counts.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(alreadyBlocked.signalsBlocked());
}

}  // namespace

// Moving back to the source page and choosing another table must reload the destination page. The
// target table whose name matches the source is proposed; when none exists the choice is cleared,
// and the field rows follow the new source.
TEST_F(WizardChecksTest, ChoosingTheSourceTableProposesTheTargetTableOfItsNameAndMapsItsFields) {
  std::string named =
      SourceTable("qm_Same", "Id int NOT NULL, Name nvarchar(10) NULL", "(1, N'x')");
  std::string other = SourceTable("qm_Other", "Code int NOT NULL", "(5)");
  // Only the lower-cased name exists on the target, so proposing it relies on a match without
  // regard to case.
  TargetExec("create table " + Schema + "." + LowerCase(named) + " (id integer, name varchar(10))");
  TargetExec("create table " + Schema + ".elsewhere (id integer)");
  T1To1Wizard wizard("TableToTable");
  Drive(wizard, [&](TWizardWindow& window) {
    QWidget& source = *Page(window);
    Choose(source, "cbbSourceSchema", "dbo");
    Click(window, "btnNext");
    // Next with no source table chosen is refused with this message.
    EXPECT_EQ(LastMessage(), "choice or input table name");
    Choose(source, "cbbSourceTable", named);
    Click(window, "btnNext");
    QWidget& dest = *Page(window);
    ASSERT_EQ(PageName(window), "SetTableDlg");
    Choose(dest, "cbbDestSchema", Schema);
    // A different table is chosen here so the later checks can see it replaced.
    Choose(dest, "cbbDestTable", "elsewhere");
    Click(window, "btnBack");
    Choose(source, "cbbSourceTable", other);
    Click(window, "btnNext");
    // The elsewhere choice from before is not kept; the index becomes -1.
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestTable")->currentIndex(), -1)
        << "no target table of that name: the choice becomes empty";
    auto* fields = Find<QTableWidget>(dest, "grdFields");
    // The rows are rebuilt from the new source, whose one column is Code.
    ASSERT_EQ(fields->rowCount(), 1);
    EXPECT_EQ(fields->item(0, 1)->text(), "Code");
    Click(window, "btnBack");
    Choose(source, "cbbSourceTable", named);
    Click(window, "btnNext");
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestTable")->currentText().toStdString(), LowerCase(named));
    ASSERT_EQ(fields->rowCount(), 2);
    // Row 1 is the Name column, auto-mapped to the name field of the proposed table.
    EXPECT_EQ(RowDest(dest, 1)->currentText(), "name");
    Click(window, "btnCancel");
  });
}

// Ticking chkShowViews reloads the table list with the views appended after the tables and keeps
// the current choice; unticking removes them again.
TEST_F(WizardChecksTest, ShowViewsAddsTheViewsAfterTheTablesAndTakesThemAway) {
  std::string table = SourceTable("qm_Seen", "Id int NOT NULL", "(1)");
  std::string view = UniqueTestName("qm_View");
  SourceExec("create view dbo." + view + " as select Id from dbo." + table);
  T1To1Wizard wizard("TableToTable");
  Drive(wizard, [&](TWizardWindow& window) {
    QWidget& source = *Page(window);
    Choose(source, "cbbSourceSchema", "dbo");
    auto* tables = Find<QComboBox>(source, "cbbSourceTable");
    auto index = [&](const std::string& name) {
      // MatchFixedString compares the whole text without regard to case.
      return tables->findText(QString::fromStdString(name), Qt::MatchFixedString);
    };
    EXPECT_GE(index(table), 0);
    EXPECT_EQ(index(view), -1);
    Choose(source, "cbbSourceTable", table);
    Find<QCheckBox>(source, "chkShowViews")->setChecked(true);
    ASSERT_GE(index(view), 0);
    EXPECT_LT(index(table), index(view)) << "views come after the tables";
    EXPECT_EQ(tables->currentText().toStdString(), table) << "the chosen table stays chosen";
    Find<QCheckBox>(source, "chkShowViews")->setChecked(false);
    EXPECT_EQ(index(view), -1);
    Click(window, "btnCancel");
  });
  // The view is dropped here because TearDown drops only the tables listed in SourceTables.
  SourceExec("drop view dbo." + view);
}

// Each session kind's wizard command is run through SessionCommands, and the name of the first
// page shown is recorded. The expected list assumes SessionKinds yields four kinds in this order.
TEST_F(WizardChecksTest, TheMainWindowsWizardCommandsRunTheWizardOfTheirKind) {
  // SetUp installed the wizards as the windowed run does.
  std::vector<std::string> firstPages;
  for (const TSessionKind& kind : SessionKinds()) {
    // The handler is installed again for each kind. It records the page, cancels, and returns the
    // dialog's result as the modal run's answer.
    Ui->OnDialog([&](QDialog& shown) {
      auto& window = static_cast<TWizardWindow&>(shown);
      firstPages.push_back(PageName(window));
      Click(window, "btnCancel");
      return shown.result();
    });
    SessionCommands().RunWizard(nullptr, kind, "");
  }
  EXPECT_EQ(firstPages,
            (std::vector<std::string>{"OpenTableDlg", "OpenQueryDlg", "SelectSourceDBSchemaDlg",
                                      "SelectSourceDBSchemaDlg"}));
}

// The SQL is only typed, without showing data, and Next must still read the query's columns. They
// appear in the query's own order, so Name comes first.
TEST_F(WizardChecksTest, AQueryTypedWithoutShowDataIsReadWhenTheUserGoesOn) {
  std::string table =
      SourceTable("qm_Typed", "Id int NOT NULL, Name nvarchar(10) NULL", "(1, N'x')");
  T1To1Wizard wizard("QueryToTable");
  Drive(wizard, [&](TWizardWindow& window) {
    Find<QPlainTextEdit>(*Page(window), "edtSql")
        ->setPlainText(QString::fromStdString("select Name, Id from dbo." + table));
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "SetTableDlg");
    auto* fields = Find<QTableWidget>(*Page(window), "grdFields");
    ASSERT_EQ(fields->rowCount(), 2);
    EXPECT_EQ(fields->item(0, 1)->text(), "Name");
    Click(window, "btnCancel");
  });
}

// With a 9-point font each character counts as 9 pixels. The width never shrinks below its current
// value, except that a width above 200 is cut back to 200 on the next write.
TEST(WizardGridsTest, ASampleColumnGrowsWithItsTextAndIsCutBackTo200OnTheNextWrite) {
  EnsureUiApplication();
  QTableWidget grid(1, 2);
  QFont font = grid.font();
  font.setPointSize(9);
  grid.setFont(font);
  // 64 is the starting width, so the first step's 45 pixels (5 × 9) leave it at 64.
  grid.setColumnWidth(1, 64);
  struct TStep {
    int Characters;
    int Width;
  };
  // 9 points times the characters, never narrower than before; beyond 200 only until the next
  // write.
  const TStep steps[] = {{5, 64}, {10, 90}, {30, 270}, {1, 200}, {40, 360}};
  // The fourth step shows the cut: 1 character is 9 pixels, but the width was 270, so it falls to
  // 200 and no lower. The fifth step then grows to 360 (40 × 9).
  for (const TStep& step : steps) {
    FitColumnToText(grid, 1, QString(step.Characters, 'x'));
    EXPECT_EQ(grid.columnWidth(1), step.Width) << step.Characters << " characters";
  }
}
