// Controlling a run from the conversion page: Stop in the middle of a long item, closing the
// wizard while it runs, a saved session reopened at its summary and run again, Cancel and Back.
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "WizardTestSupport.h"
#include "engine/UProcessMessages.h"
#include "platform/UStrings.h"

namespace {

class RunControlWizardTest : public TWizardTest {
 protected:
  // The hook set by DuringRun captures references to locals of the test body, so it is cleared
  // before the next test can call it.
  void TearDown() override {
    SetProcessMessagesHook({});
    TWizardTest::TearDown();
  }
  // A source table of count rows (Id 1..count, Name "n<Id>").
  std::string LongTable(int count) {
    // The rows are inserted in statements of up to 500 rows each, so 1500 rows take three inserts:
    // ids 1 to 500, 501 to 1000 and 1001 to 1500.
    std::string table = SourceTable("qm_Long", "Id int NOT NULL, Name nvarchar(20) NULL", "");
    for (int start = 1; start <= count; start += 500) {
      std::string values;
      for (int id = start; id < start + 500 && id <= count; ++id)
        values += (values.empty() ? "" : ", ") +
                  ("(" + std::to_string(id) + ", N'n" + std::to_string(id) + "')");
      SourceExec("insert into dbo." + table + " values " + values);
    }
    return table;
  }
  // After records records, the action runs (from inside the run, as a click would).
  void DuringRun(int records, std::function<void()> action) {
    // The counter lives in a shared_ptr because the stored hook outlives this call. The action
    // runs only on the hook's records-th call; later calls only keep counting, so it never runs
    // twice.
    auto calls = std::make_shared<int>(0);
    SetProcessMessagesHook([calls, records, action] {
      if (++*calls == records) action();
    });
  }
  // Returns the key stored under Qt::UserRole of the current item in the current page's step list,
  // not its visible text.
  static std::string StepOf(TWizardWindow& window) {
    return Find<QListWidget>(*window.CurrentPage(), "lstSteps")
        ->currentItem()
        ->data(Qt::UserRole)
        .toString()
        .toStdString();
  }
};

std::string ReadAll(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// A one-row table runs first and the 1500-row table second. Stop is pressed from inside the run on
// the hook's 200th call, so the second item is cut short.
TEST_F(RunControlWizardTest, StopDuringTheSecondItemLeavesItPartlyAndTheButtonsIdle) {
  const int total = 1500;
  std::string shortTable =
      SourceTable("qm_Long", "Id int NOT NULL, Name nvarchar(20) NULL", "(0, N'first')");
  std::string longTable = LongTable(total);
  TargetExec("create table " + Schema + ".all_rows (id integer, name varchar(20))");
  TNTo1Wizard wizard;
  Drive(wizard, [&](TWizardWindow& window) {
    Choose(*Page(window), "cbbSourceSchema", "dbo");
    TickOnly(*Page(window), {shortTable, longTable});
    Click(window, "btnNext");
    Choose(*Page(window), "cbbDestSchema", Schema);
    Choose(*Page(window), "cbbDestTable", "all_rows");
    Click(window, "btnNext");
    QPushButton* stop = Find<QPushButton>(window, "btnStop");
    bool stopWasEnabled = false;
    DuringRun(200, [&] {
      stopWasEnabled = stop->isEnabled();
      // While the run goes on, Close is disabled and only Stop is active.
      EXPECT_FALSE(Find<QPushButton>(window, "btnClose")->isEnabled()) << "only Stop while running";
      stop->click();
    });
    Click(window, "btnNext");
    EXPECT_TRUE(stopWasEnabled);
    std::string output = OutputText(window);
    EXPECT_NE(output.find("Stopped"), std::string::npos) << output;
    EXPECT_NE(output.find("Failed (partly) 1 tables"), std::string::npos) << output;
    EXPECT_NE(output.find("Failed (partly) tables:\n" + std::string("DB: ")), std::string::npos)
        << output;
    EXPECT_NE(output.substr(output.find("Failed (partly) tables:")).find(longTable),
              std::string::npos)
        << output;
    EXPECT_FALSE(stop->isEnabled());
    for (const char* idle : {"btnClose", "btnBack", "btnSaveConfig", "btnView"})
      EXPECT_TRUE(Find<QPushButton>(window, idle)->isEnabled()) << idle;
    // An answer of No is queued for the question the Close click may ask.
    Ui->Answers = {false};
    Click(window, "btnClose");
  });
  long long written = TargetCount("all_rows");
  // More than one row shows the first item's single row plus part of the long table; fewer than
  // 1501 shows the long table was not read to its end.
  EXPECT_GT(written, 1);
  EXPECT_LT(written, total + 1) << "the stopped item did not run to its end";
}

TEST_F(RunControlWizardTest, ClosingTheWizardWhileItRunsStopsTheRunAndSaysSo) {
  const int total = 1500;
  std::string table = LongTable(total);
  TargetExec("create table " + Schema + ".closing (id integer, name varchar(20))");
  std::string logFile = Folders->Root() + "/closing.log";
  T1To1Wizard wizard("TableToTable");
  Drive(wizard, [&](TWizardWindow& window) {
    Choose(*Page(window), "cbbSourceSchema", "dbo");
    Choose(*Page(window), "cbbSourceTable", table);
    Click(window, "btnNext");
    Choose(*Page(window), "cbbDestSchema", Schema);
    Choose(*Page(window), "cbbDestTable", "closing");
    Click(window, "btnNext");
    // Queues the path that the log-file chooser returns.
    Ui->FileNames = {QString::fromStdString(logFile)};
    Find<QToolButton>(*Page(window), "btnLogFile")->click();
    bool stillOpen = true;
    DuringRun(200, [&] {
      window.close();  // the window's close box
      // Closing during the run does not close the wizard yet: the run is stopped first, and the
      // reason goes into the output and the log file.
      stillOpen = !wizard.Closed();
    });
    Click(window, "btnNext");
    EXPECT_TRUE(stillOpen) << "the window waits for the run to stop";
    std::string output = OutputText(window);
    EXPECT_NE(output.find("Stopped"), std::string::npos) << output;
    EXPECT_NE(output.find("The wizard is closing: the conversion was stopped"), std::string::npos)
        << output;
  });
  EXPECT_TRUE(wizard.Closed());
  EXPECT_FALSE(wizard.Window().isVisible());
  EXPECT_LT(TargetCount("closing"), total);
  EXPECT_NE(ReadAll(logFile).find("The wizard is closing: the conversion was stopped"),
            std::string::npos)
      << "the log file says why the table is incomplete";
}

TEST_F(RunControlWizardTest, ASavedSessionReopensAtItsSummaryKeepsItsValuesAndRunsAgain) {
  std::string table = SourceTable("qm_Again", PeopleColumns, PeopleRows);
  TargetExec("create table " + Schema +
             ".again (id integer primary key, name varchar(40), "
             "born timestamp, amount numeric(10,2))");
  std::string sessionFile = Folders->Root() + "/again.uld";
  // Rows are joined by ';' and columns by '|'; NULL shows as <NULL>, and row 2's empty name shows
  // as nothing between two bars.
  const std::string expected =
      "1|Ann ⚓|1999-12-31 23:59:58|12.50;2||<NULL>|<NULL>;3|<NULL>|2024-02-29 08:00:00|-0.01";
  {
    T1To1Wizard wizard("TableToTable");
    Drive(wizard, [&](TWizardWindow& window) {
      Choose(*Page(window), "cbbSourceSchema", "dbo");
      Choose(*Page(window), "cbbSourceTable", table);
      Click(window, "btnNext");
      Choose(*Page(window), "cbbDestSchema", Schema);
      Choose(*Page(window), "cbbDestTable", "again");
      // Replace is what makes the second run restore the expected rows after the names are changed
      // below.
      Choose(*Page(window), "cbbLoadType", "Replace");
      Click(window, "btnNext");
      Click(window, "btnNext");
      Ui->OnDialog([&](QDialog& save) {
        EXPECT_EQ(save.windowTitle(), "Save Session");
        Find<QLineEdit>(save, "edtFileName")->setText(QString::fromStdString(sessionFile));
        Find<QPushButton>(save, "btnOK")->click();
        return save.result();
      });
      Click(window, "btnSaveConfig");
      Click(window, "btnClose");  // saved and unchanged: no question
    });
    // Saving and then closing asked nothing and showed no message.
    EXPECT_TRUE(Ui->Messages.empty()) << LastMessage();
  }
  ASSERT_EQ(TargetRows("again", "id, name, born, amount", "id"), expected);
  // The names are overwritten, so the rerun's Replace must bring back the expected values.
  TargetExec("update " + Schema + ".again set name = 'changed'");

  T1To1Wizard reopened("TableToTable");
  DriveSession(reopened, sessionFile, [&](TWizardWindow& window) {
    ASSERT_EQ(PageName(window), "PreviewSummaryDlg");
    EXPECT_EQ(StepOf(window), "Summary");
    EXPECT_EQ(window.windowTitle(), "Summary");
    Click(window, "btnBack");
    QWidget& dest = *Page(window);
    ASSERT_EQ(PageName(window), "SetTableDlg");
    EXPECT_EQ(Find<QComboBox>(dest, "cbbDestTable")->currentText(), "again");
    EXPECT_EQ(Find<QComboBox>(dest, "cbbLoadType")->currentText(), "Replace");
    auto* fields = Find<QTableWidget>(dest, "grdFields");
    // Row 1 of the field grid still maps to "name", so the saved column mapping survived reopening
    // the session.
    EXPECT_EQ(static_cast<QComboBox*>(fields->cellWidget(1, 2))->currentText(), "name");
    Click(window, "btnBack");
    EXPECT_EQ(Find<QComboBox>(*Page(window), "cbbSourceTable")->currentText().toStdString(), table);
    Click(window, "btnNext");
    // From the source page, the three Next clicks pass the destination page and the summary and
    // start the run.
    Click(window, "btnNext");
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "OutputDlg");
    Click(window, "btnClose");
  });
  EXPECT_EQ(TargetRows("again", "id, name, born, amount", "id"), expected);
}

TEST_F(RunControlWizardTest, CancelOnTheDestinationPageClosesTheWholeWizard) {
  std::string table = SourceTable("qm_Cancel", PeopleColumns, PeopleRows);
  T1To1Wizard wizard("TableToTable");
  Drive(wizard, [&](TWizardWindow& window) {
    Choose(*Page(window), "cbbSourceSchema", "dbo");
    Choose(*Page(window), "cbbSourceTable", table);
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "SetTableDlg");
    Click(window, "btnCancel");
  });
  EXPECT_TRUE(wizard.Closed());
  EXPECT_FALSE(wizard.Window().isVisible());
}

// The session file is written by hand with UpdateKey=amount while DestFields lists only id and
// name. The run must refuse before writing anything, so both existing rows stay as they were.
TEST_F(RunControlWizardTest, AnUpdateWhoseKeyIsNotWrittenIsRefusedBeforeAnythingIsWritten) {
  std::string table = SourceTable("qm_Key", PeopleColumns, PeopleRows);
  TargetExec("create table " + Schema +
             ".keyed (id integer primary key, name varchar(40), "
             "amount numeric(10,2))");
  TargetExec("insert into " + Schema + ".keyed values (1, 'old', 1), (7, 'keep', 7)");
  // A session edited outside the wizard: the key "amount" is a column of the table, but no
  // source column is written into it.
  std::string sessionFile = Folders->Root() + "/keyed.uld";
  std::ofstream(sessionFile)
      << "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
         "SourceStoreType=\r\nSourceSchema=dbo\r\nSourceTable="
      << table << "\r\nDestSchema=" << Schema
      << "\r\nDestTable=keyed\r\nLoadType=2\r\nUpdateKey=amount\r\n"
         "DestFields=id;;;|name;;;\r\nColumns=1|2\r\nSelectedColumnNames=Id|Name\r\n"
         "ErrorsToAllow=0\r\n";
  T1To1Wizard wizard("TableToTable");
  DriveSession(wizard, sessionFile, [&](TWizardWindow& window) {
    ASSERT_EQ(PageName(window), "PreviewSummaryDlg");
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "OutputDlg");
    std::string output = OutputText(window);
    EXPECT_NE(output.find("Table " + Schema +
                          ".keyed: the update key amount is not among the "
                          "written fields (id, name)"),
              std::string::npos)
        << output;
    Ui->Answers = {false};
    Click(window, "btnClose");
  });
  // Both rows keep their original names and amounts, so nothing was written before the refusal.
  EXPECT_EQ(TargetRows("keyed", "id, name, amount", "id"), "1|old|1.00;7|keep|7.00");
}
