// A run stopped by a signal and run again with resume=1, in both write modes: the tables that
// finished before the signal are skipped (their rows written once), the stopped one is loaded
// again from the start, the ones never started are loaded, and every table ends equal to its
// source. Also: a state file of another run is ignored with a warning, and migrate= resumes too.
#include <csignal>
#include <filesystem>
#include <regex>

#include "FaultSupport.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

constexpr int BigRows = 100000;
constexpr int SmallRows = 500;
// In item order: two small tables, the big one the signal falls into, one small table after it.
const std::vector<std::string> SmallTables = {"A1", "A2", "Z4"};

class SignalResumeTest : public FaultTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    UseWriteMode(GetParam());
    CreateTables(BigRows);
    for (const std::string& table : SmallTables) {
      SourceExec("CREATE TABLE dbo." + table + " (id int NOT NULL PRIMARY KEY, name nvarchar(40))");
      SourceExec("INSERT INTO dbo." + table + " SELECT k + 1, N'" + table +
                 " ' + CAST(k AS nvarchar(10)) FROM dbo.Seed WHERE k < " +
                 std::to_string(SmallRows));
    }
  }

  // The small target tables, each counting the rows inserted into it and kept (a trigger whose
  // inserts go with the item's transaction).
  void CreateCountedTargets() {
    TargetExec("create table public.inserts (tab text)");
    TargetExec(
        "create function public.count_insert() returns trigger language plpgsql as $$ begin "
        "insert into public.inserts values (TG_TABLE_NAME); return null; end $$");
    for (const std::string& table : SmallTables) {
      std::string name = LowerCase(table);
      TargetExec("create table public." + name + " (id integer, name varchar(40))");
      TargetExec("create trigger counted after insert on public." + name +
                 " for each row execute function public.count_insert()");
    }
  }

  std::string FourTableSession(const std::string& name = "four.ula",
                               const std::string& extra = "") {
    return WriteSession(name,
                        "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                        "SourceStoreType=\nSourceSchema=dbo\nShowViews=0\n"
                        "SelectedItems=A1,A2,Big,Z4\nDestSchema=public\nLoadType=Replace\n"
                        "TableMaps=-1;A1;a1|-1;A2;a2|-1;Big;big|-1;Z4;z4\nFieldsMaps=\n"
                        "ErrorsToAllow=0\n" +
                            extra);
  }

  long long Inserted(const std::string& table) {
    return std::stoll(
        TargetRows("select count(*) from public.inserts where tab = '" + table + "'").at(0).at(0));
  }

  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  static std::string SignalText(int signal) {
    return std::string("Stopped by signal (") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ")";
  }
};

}  // namespace

TEST_P(SignalResumeTest, StoppedRunResumesWhereItStopped) {
  CreateCountedTargets();
  std::string session = FourTableSession();
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    TargetExec("truncate public.inserts, public.a1, public.a2, public.z4, public.big");
    TargetExec("insert into public.big values (-1, 'old', -1), (-2, 'old', -2), (-3, 'old', -3)");
    std::filesystem::remove(Folder + "/run.log.state");

    TRunningQuillmoor running = Start({"session=" + session});
    ASSERT_TRUE(WaitUntilWriting(running, *Target, "big"));
    kill(running.Pid, signal);
    TQuillmoorRun stopped = Wait(running);
    EXPECT_EQ(stopped.ExitCode, 128 + signal) << stopped.Output << stopped.Log;
    EXPECT_NE(stopped.Log.find(SignalText(signal)), std::string::npos) << stopped.Log;
    EXPECT_NE(stopped.Output.find(SignalText(signal)), std::string::npos) << stopped.Output;
    // The two tables before the big one are in; the big one keeps its old rows; the last one
    // never started.
    EXPECT_EQ(TargetCount("a1"), SmallRows);
    EXPECT_EQ(TargetCount("a2"), SmallRows);
    EXPECT_EQ(TargetIds(*Target), OldIds) << stopped.Log;
    EXPECT_EQ(TargetCount("z4"), 0);
    EXPECT_NE(stopped.Log.find("Not run 1 tables"), std::string::npos) << stopped.Log;

    TQuillmoorRun resumed = Run({"session=" + session, "resume=1"});
    EXPECT_EQ(resumed.ExitCode, 0) << resumed.Output << resumed.Log;
    EXPECT_EQ(Count(resumed.Log, "Skipped: finished in the previous run"), 2) << resumed.Log;
    EXPECT_NE(resumed.Log.find("Skipped 2 tables"), std::string::npos) << resumed.Log;
    std::string report;
    EXPECT_TRUE(CopyMatches(
        {"dbo.A1=public.a1", "dbo.A2=public.a2", "dbo.Big=public.big", "dbo.Z4=public.z4"},
        &report))
        << report << resumed.Log;
    // Each small table's rows were written once over both runs.
    for (const std::string& table : {"a1", "a2", "z4"})
      EXPECT_EQ(Inserted(table), SmallRows) << table;

    // Everything finished: a further resume skips all four and succeeds.
    TQuillmoorRun again = Run({"session=" + session, "resume=1"});
    EXPECT_EQ(again.ExitCode, 0) << again.Output << again.Log;
    EXPECT_EQ(Count(again.Log, "Skipped: finished in the previous run"), 4) << again.Log;
    EXPECT_NE(again.Output.find("Nothing to resume"), std::string::npos) << again.Output;
    for (const std::string& table : {"a1", "a2", "z4"})
      EXPECT_EQ(Inserted(table), SmallRows) << table;
    EXPECT_EQ(TargetCount("big"), BigRows);
  }
}

// Items running at once: a signal reaches every running item (each rolls back or had already
// committed whole), no item starts after it, and resume=1 with workers runs exactly the items that
// had not finished, each small table's rows written once over both runs.
TEST_P(SignalResumeTest, WorkersStopTogetherAndResume) {
  CreateCountedTargets();
  std::string session = FourTableSession();
  TRunningQuillmoor running = Start({"session=" + session, "workers=2"});
  ASSERT_TRUE(WaitUntilWriting(running, *Target, "big"));
  kill(running.Pid, SIGTERM);
  TQuillmoorRun stopped = Wait(running);
  EXPECT_EQ(stopped.ExitCode, 143) << stopped.Output << stopped.Log;
  EXPECT_NE(stopped.Log.find("[dbo.Big] " + SignalText(SIGTERM)), std::string::npos) << stopped.Log;
  EXPECT_EQ(TargetIds(*Target), OldIds) << stopped.Log;
  int finished = 0;
  for (const std::string& table : SmallTables) {
    long long rows = TargetCount(LowerCase(table));
    EXPECT_TRUE(rows == 0 || rows == SmallRows) << table << ": " << rows;
    if (rows == SmallRows) ++finished;
  }

  TQuillmoorRun resumed = Run({"session=" + session, "resume=1", "workers=2"});
  EXPECT_EQ(resumed.ExitCode, 0) << resumed.Output << resumed.Log;
  EXPECT_EQ(Count(resumed.Log, "Skipped: finished in the previous run"), finished) << resumed.Log;
  std::string report;
  EXPECT_TRUE(CopyMatches(
      {"dbo.A1=public.a1", "dbo.A2=public.a2", "dbo.Big=public.big", "dbo.Z4=public.z4"}, &report))
      << report << resumed.Log;
  for (const char* table : {"a1", "a2", "z4"}) EXPECT_EQ(Inserted(table), SmallRows) << table;
}

// Without resume=1 a run converts everything again, whatever the state file says.
TEST_P(SignalResumeTest, WithoutResumeEveryItemRuns) {
  CreateCountedTargets();
  std::string session = FourTableSession();
  ASSERT_EQ(Run({"session=" + session}).ExitCode, 0) << RunLog;
  TQuillmoorRun second = Run({"session=" + session});
  EXPECT_EQ(second.ExitCode, 0) << second.Log;
  EXPECT_EQ(second.Log.find("Skipped"), std::string::npos) << second.Log;
  EXPECT_EQ(Inserted("a1"), 2 * SmallRows);
  EXPECT_EQ(TargetCount("a1"), SmallRows);
}

// A state file left by another run of the same log file is not taken: a warning says so and every
// item runs. Another run is another session file, or the same file with other content.
TEST_P(SignalResumeTest, StateOfAnotherRunIsIgnoredWithAWarning) {
  CreateCountedTargets();
  std::string four = FourTableSession();
  struct TCase {
    const char* Name;
    std::string Session;
  };
  for (const TCase& c :
       {TCase{"another session file", FourTableSession("other.ula")},
        TCase{"the same file edited", FourTableSession("four.ula", "Verify=0\n")}}) {
    SCOPED_TRACE(c.Name);
    FourTableSession();  // the original content again
    ASSERT_EQ(Run({"session=" + four}).ExitCode, 0) << RunLog;
    if (std::string(c.Name) == "the same file edited") FourTableSession("four.ula", "Verify=0\n");
    long long before = Inserted("a1");
    TQuillmoorRun run = Run({"session=" + c.Session, "resume=1"});
    EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Log;
    EXPECT_NE(run.Output.find("is of another run"), std::string::npos) << run.Output;
    EXPECT_NE(run.Log.find("is of another run"), std::string::npos) << run.Log;
    EXPECT_EQ(run.Log.find("Skipped: finished"), std::string::npos) << run.Log;
    EXPECT_EQ(Inserted("a1"), before + SmallRows);
  }
}

// migrate= with resume=1: the tables the stopped run finished are skipped, the one it stopped in
// and those after it are loaded, and every copy equals its source.
TEST_P(SignalResumeTest, MigrationResumes) {
  TargetExec("drop table public.big");
  std::vector<std::string> migrate = LogonParams();
  migrate.push_back("migrate=dbo");
  TRunningQuillmoor running = Start(migrate);
  ASSERT_TRUE(WaitUntilWriting(running, *Target, "big"));
  kill(running.Pid, SIGTERM);
  TQuillmoorRun stopped = Wait(running);
  EXPECT_EQ(stopped.ExitCode, 143) << stopped.Output << stopped.Log;
  EXPECT_NE(stopped.Log.find("Foreign keys not created"), std::string::npos) << stopped.Log;

  std::vector<std::string> resume = migrate;
  resume.push_back("resume=1");
  TQuillmoorRun resumed = Run(resume);
  EXPECT_EQ(resumed.ExitCode, 0) << resumed.Output << resumed.Log;
  // The two tables sorted before Big finished first.
  EXPECT_EQ(Count(resumed.Log, "Skipped: finished in the previous run"), 2) << resumed.Log;
  std::string report;
  EXPECT_TRUE(CopyMatches(
      {"dbo.A1=public.a1", "dbo.A2=public.a2", "dbo.Big=public.big", "dbo.Z4=public.z4"}, &report))
      << report << resumed.Log;
}

INSTANTIATE_TEST_SUITE_P(WriteModes, SignalResumeTest, ::testing::Values("values_array", "loader"));
