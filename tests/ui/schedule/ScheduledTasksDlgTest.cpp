// The "Scheduled Tasks" window over the crontab stand-in: adding through the schedule dialog
// (its messages name the wrong field or file), the list, removing after the question, the
// "Create && Schedule Task" path with the batch file filled in, a missing crontab program, and
// screenshots of the window and the dialog.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "ScheduleTestSupport.h"
#include "ui/UScheduleTaskDlg.h"
#include "ui/UScheduledTasksDlg.h"
#include "ui/USessionCommands.h"

namespace {

// Fixture that adds two helpers: one reads the task list back as text pairs and one fills a line
// edit found by its object name.
class ScheduledTasksDlgTest : public TScheduleTest {
 protected:
  // Reads each top-level row of "lvTasks" as a pair of column 0 (the five cron fields) and column
  // 1 (the batch file), in list order, so comparing with TRows also checks the order of the rows.
  static std::vector<std::pair<std::string, std::string>> Rows(QDialog& window) {
    std::vector<std::pair<std::string, std::string>> rows;
    QTreeWidget* list = Find<QTreeWidget>(window, "lvTasks");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      rows.emplace_back(list->topLevelItem(i)->text(0).toStdString(),
                        list->topLevelItem(i)->text(1).toStdString());
    return rows;
  }
  static void SetText(QDialog& dialog, const char* name, const std::string& text) {
    Find<QLineEdit>(dialog, name)->setText(QString::fromStdString(text));
  }
};

using TRows = std::vector<std::pair<std::string, std::string>>;

}  // namespace

// One Add walk that exercises both refusals: hour 25 is rejected first, then the empty batch file,
// and only after Browse fills the file does OK close the dialog and append the task.
TEST_F(ScheduledTasksDlgTest, AddThroughTheDialogNamesWhatIsWrong) {
  // The crontab starts with a MAILTO line, so the expected store at the end shows that existing
  // lines stay ahead of the appended task.
  Store("MAILTO=\"\"\n");
  std::string batch = MakeBatchFile("orders.sh");
  TScheduledTasksDlg window(std::make_unique<TCrontab>());
  EXPECT_TRUE(Rows(window).empty());
  Ui->OnDialog([&](QDialog& dialog) {
    EXPECT_EQ(Find<QLineEdit>(dialog, "edtBatchFile")->text(), "");
    // The dialog's starting schedule is minute 0, hour 2, every day, which is also the schedule
    // later tests expect when they only press OK.
    const char* defaults[][2] = {{"edtMinute", "0"},
                                 {"edtHour", "2"},
                                 {"edtDayOfMonth", "*"},
                                 {"edtMonth", "*"},
                                 {"edtDayOfWeek", "*"}};
    for (auto& field : defaults) EXPECT_EQ(Find<QLineEdit>(dialog, field[0])->text(), field[1]);
    SetText(dialog, "edtHour", "25");
    // Hour 25 is outside 0 to 23, so this OK yields the first expected message and the dialog
    // stays open.
    Find<QPushButton>(dialog, "btnOK")->click();
    SetText(dialog, "edtHour", "6");
    SetText(dialog, "edtMinute", "30");
    SetText(dialog, "edtDayOfWeek", "1-5");
    // All five fields are now valid but the batch file is still empty, so this OK yields the
    // second message, "Please enter batch file name."
    Find<QPushButton>(dialog, "btnOK")->click();
    // Queues the path that the file chooser opened by Browse will return.
    Ui->FileNames.push_back(QString::fromStdString(batch));
    Find<QPushButton>(dialog, "btnBrowseBatchFile")->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << "still open after the messages";
    Find<QPushButton>(dialog, "btnOK")->click();
    // The handler returns the dialog's own result, so the window adds a task only when the dialog
    // was accepted.
    return dialog.result();
  });
  Find<QPushButton>(window, "btnAdd")->click();
  EXPECT_EQ(Ui->DialogTitles, std::vector<std::string>{"Add Scheduled Task"});
  EXPECT_EQ(Ui->MessageTexts(),
            (std::vector<std::string>{
                "Hour \"25\" is not a valid cron field: use *, numbers from 0 to 23, lists (1,3), "
                "ranges (1-5) and steps (*/2).",
                "Please enter batch file name."}));
  EXPECT_EQ(Rows(window), (TRows{{"30 6 * * 1-5", batch}}));
  // The stored line quotes the batch path and ends with the marker comment; the MAILTO line is
  // kept unchanged above it.
  EXPECT_EQ(Stored(), "MAILTO=\"\"\n30 6 * * 1-5 \"" + batch + "\" # Quillmoor batch file\n");

  // Cancelling adds nothing.
  Ui->OnDialog([](QDialog& dialog) {
    Find<QPushButton>(dialog, "btnCancel")->click();
    return dialog.result();
  });
  Find<QPushButton>(window, "btnAdd")->click();
  EXPECT_EQ(Rows(window).size(), 1u);
}

// Two tasks with a plain comment line between them; the second path holds a blank, which the
// quotes in the stored line keep as one word.
TEST_F(ScheduledTasksDlgTest, RemoveAsksAndTakesOnlyTheChosenTask) {
  std::string first = MakeBatchFile("first.sh"), second = MakeBatchFile("second one.sh");
  const std::string firstLine = "0 2 * * * \"" + first + "\" # Quillmoor batch file\n";
  const std::string secondLine = "15 3 * * 0 \"" + second + "\" # Quillmoor batch file\n";
  Store(firstLine + "# keep me\n" + secondLine);
  TScheduledTasksDlg window(std::make_unique<TCrontab>());
  EXPECT_EQ(Rows(window), (TRows{{"0 2 * * *", first}, {"15 3 * * 0", second}}));
  QPushButton* remove = Find<QPushButton>(window, "btnRemove");
  // Remove stays disabled until a row is current.
  EXPECT_FALSE(remove->isEnabled()) << "nothing chosen yet";
  QTreeWidget* list = Find<QTreeWidget>(window, "lvTasks");
  list->setCurrentItem(list->topLevelItem(1));
  ASSERT_TRUE(remove->isEnabled());

  // A No answer leaves the crontab exactly as stored; the Yes answer after it removes only the
  // second task's line and keeps "# keep me".
  Ui->Answers = {false};
  remove->click();
  EXPECT_EQ(Stored(), firstLine + "# keep me\n" + secondLine);
  Ui->Answers = {true};
  remove->click();
  // Each click asked one question, so the second message, index 1, belongs to the click that was
  // answered Yes.
  ASSERT_EQ(Ui->Messages.size(), 2u);
  EXPECT_EQ(Ui->Messages[1].Kind, TMessageKind::Question);
  EXPECT_EQ(Ui->Messages[1].Text.toStdString(),
            "Remove the scheduled task \"15 3 * * 0\" running \"" + second + "\"?");
  EXPECT_EQ(Stored(), firstLine + "# keep me\n");
  EXPECT_EQ(Rows(window), (TRows{{"0 2 * * *", first}}));
}

TEST_F(ScheduledTasksDlgTest, CreateAndScheduleOpensTheDialogFilledIn) {
  // SessionCommands() is replaced by InstallScheduledTasksWindow and is restored from this copy
  // before the checks, so later tests see it as it was.
  TSessionCommands saved = SessionCommands();
  InstallScheduledTasksWindow();
  std::string batch = MakeBatchFile("orders.sh");
  TRows shown;
  Ui->OnDialog([&](QDialog& window) {
    SaveScreenshot(window, "scheduled-tasks-adding");  // shows it: the schedule dialog follows
    shown = Rows(window);
    Find<QPushButton>(window, "btnClose")->click();
    return window.result();
  });
  Ui->OnDialog([&](QDialog& dialog) {
    EXPECT_EQ(Find<QLineEdit>(dialog, "edtBatchFile")->text().toStdString(), batch);
    Find<QPushButton>(dialog, "btnOK")->click();
    return dialog.result();
  });
  // Asks to schedule the batch file with no parent; the window must open and the Add dialog must
  // come up with edtBatchFile already set to that path.
  SessionCommands().ScheduleBatchFile(nullptr, batch);
  SessionCommands() = saved;
  EXPECT_EQ(Ui->DialogTitles, (std::vector<std::string>{"Scheduled Tasks", "Add Scheduled Task"}));
  // By the time the window's handler reads the list, the new task must already be in it with the
  // default schedule 0 2 * * *.
  EXPECT_EQ(shown, (TRows{{"0 2 * * *", batch}}));
  EXPECT_EQ(Stored(), "0 2 * * * \"" + batch + "\" # Quillmoor batch file\n");
}

TEST_F(ScheduledTasksDlgTest, MissingCrontabProgramIsShownInTheWindow) {
  std::string program = Folder + "/no-crontab";
  // TCrontab is given a program path inside the test folder where no file was made, so the window
  // cannot run it.
  TScheduledTasksDlg window(std::make_unique<TCrontab>(program));
  EXPECT_EQ(Find<QLabel>(window, "lblStatus")->text().toStdString(),
            "Scheduled tasks need the program \"" + program +
                "\", which cannot be run. Install the Debian package \"cron\".");
  // With the program missing, Add is disabled and the list stays empty.
  EXPECT_FALSE(Find<QPushButton>(window, "btnAdd")->isEnabled());
  EXPECT_TRUE(Rows(window).empty());
}

TEST_F(ScheduledTasksDlgTest, Screenshots) {
  std::string batch = MakeBatchFile("orders.sh");
  Store("0 2 * * * \"" + batch +
        "\" # Quillmoor batch file\n"
        "30 6 * * 1-5 \"" +
        MakeBatchFile("weekday import.sh") + "\" # Quillmoor batch file\n");
  TScheduledTasksDlg window(std::make_unique<TCrontab>());
  SaveScreenshot(window, "scheduled-tasks");
  // The Add dialog is built directly, with the batch path and the window as parent, only to take
  // its screenshot.
  TScheduleTaskDlg dialog(batch, &window);
  SaveScreenshot(dialog, "schedule-task-add");
  EXPECT_EQ(Rows(window).size(), 2u);
}
