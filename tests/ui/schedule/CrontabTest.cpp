// The crontab class against the crontab stand-in: an empty crontab, the user's other lines kept
// byte for byte, adding and removing tasks, batch file names the shell and cron would misread,
// and the messages of invalid schedules and batch files.
#include <sys/stat.h>

#include <filesystem>

#include "ScheduleTestSupport.h"
#include "platform/UPlatformError.h"
#include "platform/UProgramRun.h"
#include "ui/UCrontab.h"

namespace {

// Fixture whose environment sends crontab reads and writes to a test script that keeps the crontab
// in a file under Folder.
class CrontabTest : public TScheduleTest {};

// Builds a schedule from its five fields in the order minute, hour, day of month, month, day of
// week, as the message cases confirm.
TCronSchedule ScheduleOf(std::array<std::string, TCronSchedule::FieldCount> fields) {
  TCronSchedule schedule;
  schedule.Fields = std::move(fields);
  return schedule;
}

// The message AddTask raises; empty when it adds.
std::string AddMessage(const TCrontab& crontab, const TCronSchedule& schedule,
                       const std::string& batchFile) {
  // Only EQuillmoorError is turned into its text; any other exception escapes and fails the test.
  try {
    crontab.AddTask(schedule, batchFile);
  } catch (const EQuillmoorError& e) {
    return e.what();
  }
  return "";
}

// User lines that must survive unchanged: a comment, a variable, a blank line, a pipe with
// trailing blank and tab, both escaped and bare %, an @reboot line, and a quoted command without
// the marker comment.
const std::string UserLines =
    "# m h dom mon dow command\n"
    "MAILTO=\"ops@example.com\"\n"
    "\n"
    "*/5 * * * * /usr/bin/backup --to '/srv/back up' 2>&1 | logger  \t\n"
    "0 3 * * * date +\\%F > /tmp/today %stdin text\n"
    "@reboot /home/u/start.sh\n"
    "0 4 * * * \"/home/u/other.sh\"\n";

}  // namespace

// With no stored crontab, the text is empty and there are no tasks; the default schedule is 0 2 *
// * *, and the line ends with the marker comment that identifies tasks.
TEST_F(CrontabTest, NoCrontabIsAnEmptyListAndTheFirstTaskCreatesIt) {
  TCrontab crontab;
  EXPECT_EQ(crontab.ReadText(), "");
  EXPECT_TRUE(crontab.Tasks().empty());
  std::string batch = MakeBatchFile("orders.sh");
  crontab.AddTask(TCronSchedule{}, batch);
  EXPECT_EQ(Stored(), "0 2 * * * \"" + batch + "\" # Quillmoor batch file\n");
  std::vector<TScheduledTask> tasks = crontab.Tasks();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].Schedule, "0 2 * * *");
  EXPECT_EQ(tasks[0].BatchFile, batch);
}

// Adding and removing tasks keeps the user's text exactly; a last line without a line break gets
// one before a task is appended, so the two do not merge.
TEST_F(CrontabTest, OtherLinesStayByteForByte) {
  struct TCase {
    const char* What;
    std::string Before;
    std::string Joined;  // what the user's lines read as once a task follows them
  };
  const TCase cases[] = {
      {"ends with a line break", UserLines, UserLines},
      {"last line without a line break", "MAILTO=\"\"\n0 4 * * * /bin/true",
       "MAILTO=\"\"\n0 4 * * * /bin/true\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Store(c.Before);
    TCrontab crontab;
    // Even the quoted "/home/u/other.sh" line lacks the marker comment, so it is not a task.
    EXPECT_TRUE(crontab.Tasks().empty()) << "no line of the user is taken for a task";
    std::string first = MakeBatchFile("first.sh"), second = MakeBatchFile("second.sh");
    crontab.AddTask(ScheduleOf({"15", "1", "*", "*", "*"}), first);
    crontab.AddTask(ScheduleOf({"30", "6", "*", "*", "1-5"}), second);
    const std::string firstLine = "15 1 * * * \"" + first + "\" # Quillmoor batch file\n";
    const std::string secondLine = "30 6 * * 1-5 \"" + second + "\" # Quillmoor batch file\n";
    // Tasks are appended after the user's text in the order they are added.
    EXPECT_EQ(Stored(), c.Joined + firstLine + secondLine);

    std::vector<TScheduledTask> tasks = crontab.Tasks();
    ASSERT_EQ(tasks.size(), 2u);
    // Removing the two tasks in turn brings the store back to the user's text.
    crontab.RemoveTask(tasks[0]);
    EXPECT_EQ(Stored(), c.Joined + secondLine);
    crontab.RemoveTask(crontab.Tasks().at(0));
    EXPECT_EQ(Stored(), c.Joined);
  }
}

// A task carries its line index (tasks[1] sits at index 2, after "# keep"), so of two equal lines
// only the chosen one is removed.
TEST_F(CrontabTest, RemovesOnlyTheChosenLineAmongEqualOnes) {
  std::string batch = MakeBatchFile("orders.sh");
  const std::string line = "0 2 * * * \"" + batch + "\" # Quillmoor batch file";
  const std::string other = "0 5 * * 0 \"" + batch + "\" # Quillmoor batch file";
  Store(line + "\n# keep\n" + line + "\n" + other + "\n");
  TCrontab crontab;
  std::vector<TScheduledTask> tasks = crontab.Tasks();
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_EQ(tasks[1].LineIndex, 2u);
  crontab.RemoveTask(tasks[1]);
  EXPECT_EQ(Stored(), line + "\n# keep\n" + other + "\n");

  // A line edited away meanwhile is reported, and nothing is written.
  TScheduledTask gone = tasks[2];
  Store(line + "\n");
  try {
    crontab.RemoveTask(gone);
    ADD_FAILURE() << "a line no longer there was removed";
  } catch (const EQuillmoorError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The scheduled task \"" + other + "\" is no longer in the crontab.");
  }
  EXPECT_EQ(Stored(), line + "\n");
}

// Each name holds characters that the shell or cron treat specially; the written line, undone as
// cron does and run by /bin/sh -c, must start the batch file itself, which leaves a ".ran" file.
TEST_F(CrontabTest, AwkwardBatchFileNamesRunAsThemselves) {
  const char* names[] = {"with blanks.sh",       "it's.sh",      "say \"hi\".sh",
                         "cost $HOME.sh",        "100% done.sh", "back\\slash `tick`.sh",
                         "semi;colon && more.sh"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::filesystem::remove(StoreFile);
    std::string batch = MakeBatchFile(name);
    TCrontab crontab;
    crontab.AddTask(TCronSchedule{}, batch);
    std::vector<TScheduledTask> tasks = crontab.Tasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].BatchFile, batch);

    // The command as cron hands it to the shell: "\%" becomes "%", an unescaped "%" would end it.
    std::string command = tasks[0].Line.substr(std::string("0 2 * * * ").size());
    std::string shellText;
    // Mimics cron: "\%" becomes "%", and a bare % fails the test; for example, "100\% done.sh"
    // reaches the shell as "100% done.sh".
    for (size_t i = 0; i < command.size(); ++i) {
      if (command[i] == '\\' && i + 1 < command.size() && command[i + 1] == '%') {
        shellText += '%';
        ++i;
        continue;
      }
      ASSERT_NE(command[i], '%') << "an unescaped % in " << command;
      shellText += command[i];
    }
    TProgramRunResult run = RunProgram("/bin/sh", {"-c", shellText}, "");
    EXPECT_EQ(run.ExitCode, 0) << run.ErrorOutput;
    EXPECT_TRUE(std::filesystem::exists(batch + ".ran")) << shellText;
  }
}

// Each bad schedule or batch file must raise its exact message and leave the stored "# mine" line
// untouched.
TEST_F(CrontabTest, InvalidTasksAreRejectedWithTheirMessage) {
  std::string batch = MakeBatchFile("orders.sh");
  std::string plain = Folder + "/plain.sh";
  Store("# mine\n");
  // plain.sh is created and then set to 0644, so it exists but is not executable; the folder
  // itself also fails the executable check.
  chmod(MakeBatchFile("plain.sh").c_str(), 0644);
  struct TCase {
    TCronSchedule Schedule;
    std::string BatchFile;
    std::string Message;
  };
  const TCase cases[] = {
      {ScheduleOf({"60", "2", "*", "*", "*"}), batch,
       "Minute \"60\" is not a valid cron field: use *, numbers from 0 to 59, lists (1,3), "
       "ranges (1-5) and steps (*/2)."},
      {ScheduleOf({"0", "24", "*", "*", "*"}), batch,
       "Hour \"24\" is not a valid cron field: use *, numbers from 0 to 23, lists (1,3), "
       "ranges (1-5) and steps (*/2)."},
      {ScheduleOf({"0", "2", "0", "*", "*"}), batch,
       "Day of month \"0\" is not a valid cron field: use *, numbers from 1 to 31, lists (1,3), "
       "ranges (1-5) and steps (*/2)."},
      {ScheduleOf({"0", "2", "*", "13", "*"}), batch,
       "Month \"13\" is not a valid cron field: use *, numbers from 1 to 12 (or one name such "
       "as \"feb\"), lists (1,3), ranges (1-5) and steps (*/2)."},
      {ScheduleOf({"0", "2", "*", "*", "8"}), batch,
       "Day of week \"8\" is not a valid cron field: use *, numbers from 0 to 7 (or one name "
       "such as \"mon\"), lists (1,3), ranges (1-5) and steps (*/2)."},
      {ScheduleOf({"0", "", "*", "*", "*"}), batch, "Please enter Hour."},
      {TCronSchedule{}, "", "Please enter batch file name."},
      {TCronSchedule{}, "orders.sh", "The batch file name \"orders.sh\" is not a full path."},
      {TCronSchedule{}, Folder + "/gone.sh", "Can not find batch file \"" + Folder + "/gone.sh\"."},
      {TCronSchedule{}, plain, "The batch file \"" + plain + "\" is not executable."},
      {TCronSchedule{}, Folder, "The batch file \"" + Folder + "\" is not executable."},
      {TCronSchedule{}, Folder + "/two\nlines.sh",
       "The batch file name \"" + Folder + "/two\nlines.sh\" cannot be written in a crontab line."},
  };
  TCrontab crontab;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    EXPECT_EQ(AddMessage(crontab, c.Schedule, c.BatchFile), c.Message);
    EXPECT_EQ(Stored(), "# mine\n");
  }
}

// Steps need * or a range, ranges must ascend, step 0 and empty list items fail, and names are
// accepted singly in any case but only in month and day of week; a number too large for any field
// fails.
TEST_F(CrontabTest, CronFieldsAsCronReadsThem) {
  struct TCase {
    TCronSchedule::TField Field;
    const char* Text;
    bool Valid;
  };
  const TCase cases[] = {
      {TCronSchedule::Minute, "*", true},        {TCronSchedule::Minute, "0,15,30,45", true},
      {TCronSchedule::Minute, "*/10", true},     {TCronSchedule::Minute, "10-50/5", true},
      {TCronSchedule::Minute, "07", true},       {TCronSchedule::Minute, "5/10", false},
      {TCronSchedule::Minute, "*/0", false},     {TCronSchedule::Minute, "50-10", false},
      {TCronSchedule::Minute, "1,,2", false},    {TCronSchedule::Minute, "1,", false},
      {TCronSchedule::Minute, "-1", false},      {TCronSchedule::Minute, "1 2", false},
      {TCronSchedule::Minute, "@daily", false},  {TCronSchedule::Hour, "23", true},
      {TCronSchedule::DayOfMonth, "1-31", true}, {TCronSchedule::DayOfMonth, "32", false},
      {TCronSchedule::Month, "Jan", true},       {TCronSchedule::Month, "dec", true},
      {TCronSchedule::Month, "jan-mar", false},  {TCronSchedule::Month, "0", false},
      {TCronSchedule::DayOfWeek, "SUN", true},   {TCronSchedule::DayOfWeek, "7", true},
      {TCronSchedule::DayOfWeek, "1-5", true},   {TCronSchedule::DayOfWeek, "jan", false},
      {TCronSchedule::Hour, "jan", false},       {TCronSchedule::Hour, "99999999999", false},
  };
  // The failure output names the field through FieldNames, indexed by the field value.
  for (const TCase& c : cases)
    EXPECT_EQ(IsValidCronField(c.Field, c.Text), c.Valid)
        << TCronSchedule::FieldNames()[c.Field] << " \"" << c.Text << "\"";
}

// A line is a task only with five fields or an @ keyword, one quoted absolute path and the
// trailing marker; the schedule keeps its inner spacing, and '\'' decodes to a quote.
TEST_F(CrontabTest, OnlyLinesThisProgramWroteAreTasks) {
  struct TCase {
    std::string Line;
    bool Task;
    std::string Schedule, BatchFile;
  };
  const TCase cases[] = {
      {"@weekly '/a b.sh' # Quillmoor batch file", true, "@weekly", "/a b.sh"},
      {"  0  2 * * *\t\"/a.sh\"   # Quillmoor batch file  ", true, "0  2 * * *", "/a.sh"},
      {"0 2 * * * '/a'\\''b.sh' # Quillmoor batch file", true, "0 2 * * *", "/a'b.sh"},
      {"0 2 * * * \"/a.sh\"", false, "", ""},
      {"0 2 * * * /a.sh # Quillmoor batch file", false, "", ""},
      {"0 2 * * * \"/a.sh\"; rm -rf ~ # Quillmoor batch file", false, "", ""},
      {"0 2 * * * \"/a.sh\" % # Quillmoor batch file", false, "", ""},
      {"0 2 * * * \"$HOME/a.sh\" # Quillmoor batch file", false, "", ""},
      {"# 0 2 * * * \"/a.sh\" # Quillmoor batch file", false, "", ""},
      {"A=1 B=2 C=3 D=4 E=5 \"/a.sh\" # Quillmoor batch file", false, "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    // An extra command, an unquoted path, a %, a variable in the path, a leading # or non-schedule
    // fields all yield no task.
    std::optional<TScheduledTask> task = ParseScheduledTaskLine(c.Line);
    ASSERT_EQ(task.has_value(), c.Task);
    if (!task) continue;
    EXPECT_EQ(task->Schedule, c.Schedule);
    EXPECT_EQ(task->BatchFile, c.BatchFile);
  }
}

// A crontab program that cannot start gives an install hint; one that exits non-zero reports its
// command line and exit code.
TEST_F(CrontabTest, CrontabProgramFailuresAreClearMessages) {
  struct TCase {
    std::string Program;
    std::string Message;
  };
  const TCase cases[] = {
      {Folder + "/no-such-crontab",
       "Scheduled tasks need the program \"" + Folder +
           "/no-such-crontab\", which cannot be run. Install the Debian package \"cron\"."},
      {"/bin/false", "Cannot read the crontab: \"/bin/false -l\" ended with exit code 1."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Program);
    try {
      // Tasks() runs the program with "-l", as the second message shows.
      TCrontab(c.Program).Tasks();
      ADD_FAILURE() << "no failure";
    } catch (const EQuillmoorError& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
}
