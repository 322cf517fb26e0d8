// Loads interrupted half-way, in both write modes: the target backend terminated, PostgreSQL
// stopped, the source server killed, quillmoor itself ended by a signal. The item writes all or
// nothing: the target keeps its old rows, the log claims none of the new ones, and no row is
// written twice.
#include <csignal>
#include <filesystem>

#include "FaultSupport.h"

namespace {

constexpr int BigRows = 200000;

class InterruptedLoadTest : public FaultTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    UseWriteMode(GetParam());
  }

  // What every interrupted Replace leaves: a failed run, the old rows, and a log that says the
  // item was rolled back and counts none of its rows.
  void ExpectRolledBack(const TQuillmoorRun& run, TUniConnection& target, bool logWritten = true) {
    EXPECT_NE(run.ExitCode, 0) << run.Output << run.Log;
    EXPECT_EQ(TargetIds(target), OldIds) << run.Log;
    if (!logWritten) return;
    EXPECT_NE(run.Log.find("Rolled back: To Table: \"public\".\"big\" holds the rows it had "
                           "before this item"),
              std::string::npos)
        << run.Log;
    EXPECT_EQ(LoggedTotal(run.Log), 0) << run.Log;
    EXPECT_NE(run.Output.find("Rolled back"), std::string::npos) << run.Output;
  }
};

}  // namespace

TEST_P(InterruptedLoadTest, TargetBackendTerminatedMidLoad) {
  CreateTables(BigRows);
  // Replace (batches of the write mode) and Upsert (a statement per row).
  for (const std::string loadType : {"1", "3"}) {
    SCOPED_TRACE("LoadType=" + loadType);
    TRunningQuillmoor running = Start({"session=" + BigSession("load.uld", loadType)});
    ASSERT_TRUE(WaitUntilWriting(running, *Target));
    TargetExec("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" +
               TargetDB + "' and pid <> pg_backend_pid() and application_name = 'Quillmoor'");
    TQuillmoorRun run = Wait(running);
    EXPECT_EQ(run.ExitCode, 5) << run.Output << run.Log;
    ExpectRolledBack(run, *Target);
    EXPECT_NE(run.Log.find("Lost connection to the PostgreSQL server"), std::string::npos)
        << run.Log;
  }
}

// Update and Upsert stage each batch in a temporary table of the item's transaction: a lost
// connection while staging or applying ends the item as a fault (every row as it was, nothing
// counted as refused), not as a batch of refused rows.
TEST_P(InterruptedLoadTest, SetBasedUpdateTargetBackendTerminatedMidLoad) {
  CreateTables(BigRows);
  TargetExec("insert into public.big select g, 'old', -g from generate_series(1, " +
             std::to_string(BigRows) + ") g");
  // Upsert is set-based on a key with a unique index.
  TargetExec("create unique index on public.big (id)");
  for (const std::string loadType : {"2", "3"}) {
    SCOPED_TRACE("LoadType=" + loadType);
    std::filesystem::remove(BadFile());
    TRunningQuillmoor running = Start({"session=" + BigSession("update.uld", loadType)});
    ASSERT_TRUE(WaitUntilWriting(running, *Target));
    TargetExec("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" +
               TargetDB + "' and pid <> pg_backend_pid() and application_name = 'Quillmoor'");
    TQuillmoorRun run = Wait(running);
    EXPECT_EQ(run.ExitCode, 5) << run.Output << run.Log;
    EXPECT_NE(run.Log.find("Lost connection to the PostgreSQL server"), std::string::npos)
        << run.Log;
    EXPECT_NE(run.Log.find("Rolled back"), std::string::npos) << run.Log;
    EXPECT_EQ(LoggedTotal(run.Log), 0) << run.Log;
    EXPECT_EQ(run.Log.find("rows can not convert"), std::string::npos) << run.Log;
    EXPECT_FALSE(std::filesystem::exists(BadFile())) << run.Log;
    TTextRows rows = TargetRows(
        "select count(*), count(*) filter (where amount < 0 and name = 'old') from public.big");
    EXPECT_EQ(rows.at(0),
              (std::vector<std::string>{std::to_string(BigRows + 3), std::to_string(BigRows + 3)}))
        << run.Log;
  }
}

TEST_P(InterruptedLoadTest, PostgresStoppedMidLoad) {
  CreateTables(BigRows);
  TPrivateServer postgres("postgres");
  TServiceAddress sharedPg = Pg;
  Pg = postgres.Address();
  OpenConnection("Postgres", Pg, "postgres")->ExecSQL("create database " + TargetDB);
  auto target = OpenConnection("Postgres", Pg, TargetDB);
  target->ExecSQL("create table public.big (id integer, name varchar(40), amount integer)");
  target->ExecSQL(
      "insert into public.big values (-1, 'old', -1), (-2, 'old', -2), (-3, 'old', -3)");
  std::string session = BigSession("replace.uld");

  TRunningQuillmoor running = Start({"session=" + session});
  bool writing = WaitUntilWriting(running, *target);
  target.reset();
  postgres.StopPostgres();
  TQuillmoorRun run = Wait(running);
  postgres.StartPostgresAgain();
  target = OpenConnection("Postgres", Pg, TargetDB);
  Pg = sharedPg;
  ASSERT_TRUE(writing);
  EXPECT_EQ(run.ExitCode, 5) << run.Output << run.Log;
  ExpectRolledBack(run, *target);
  // The item ended at the first failed statement: it did not go on reading the source.
  EXPECT_EQ(run.Log.find("Write Data Error"), std::string::npos) << run.Log;
}

TEST_P(InterruptedLoadTest, SourceServerKilledMidLoad) {
  TPrivateServer tds("tds");
  TServiceAddress sharedTds = Tds;
  Tds = tds.Address();
  OpenConnection("MsSql", Tds, "master")->ExecSQL("CREATE DATABASE [" + SourceDB + "]");
  std::unique_ptr<TUniConnection> sharedSource = std::move(Source);
  Source = OpenConnection("MsSql", Tds, SourceDB);
  CreateTables(BigRows);
  std::string session = BigSession("replace.uld");
  Source.reset();

  TRunningQuillmoor running = Start({"session=" + session});
  bool writing = WaitUntilWriting(running, *Target);
  tds.KillTds();
  TQuillmoorRun run = Wait(running);
  Tds = sharedTds;
  Source = std::move(sharedSource);
  ASSERT_TRUE(writing);
  EXPECT_EQ(run.ExitCode, 5) << run.Output << run.Log;
  ExpectRolledBack(run, *Target);
  EXPECT_NE(run.Log.find("Read Data Error"), std::string::npos) << run.Log;
}

// A signal stops quillmoor in the middle of a load: the item ends as at a fault (its transaction
// rolled back, the target keeps its old rows), the log and stderr say so, and the exit code is
// 128 + the signal.
TEST_P(InterruptedLoadTest, SignalsStopTheRunMidLoad) {
  CreateTables(BigRows);
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    TRunningQuillmoor running = Start({"session=" + BigSession("replace.uld")});
    ASSERT_TRUE(WaitUntilWriting(running, *Target));
    kill(running.Pid, signal);
    TQuillmoorRun run = Wait(running);
    EXPECT_EQ(run.ExitCode, 128 + signal) << run.Output << run.Log;
    ExpectRolledBack(run, *Target);
    std::string said =
        std::string("Stopped by signal (") + (signal == SIGINT ? "SIGINT" : "SIGTERM");
    EXPECT_NE(run.Log.find(said), std::string::npos) << run.Log;
    EXPECT_NE(run.Output.find(said), std::string::npos) << run.Output;
    EXPECT_EQ(run.Log.find("Read Data Error"), std::string::npos) << run.Log;
  }
}

// A written field the target lacks fails the item before the table is emptied.
TEST_P(InterruptedLoadTest, WrittenFieldTheTargetLacks) {
  CreateTables(100);
  std::string session =
      WriteSession("fields.uld",
                   "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                   "SourceStoreType=\nSourceSchema=dbo\nSourceTable=Big\nDestSchema=public\n"
                   "DestTable=big\nLoadType=1\nDestFields=id;;;|name;;;|missing;;;\n");
  TQuillmoorRun run = Run({"session=" + session});
  EXPECT_EQ(run.ExitCode, 5) << run.Output << run.Log;
  EXPECT_NE(run.Log.find("the written fields do not fit the table"), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find("missing"), std::string::npos) << run.Log;
  EXPECT_EQ(TargetIds(*Target), OldIds) << run.Log;
  EXPECT_EQ(LoggedTotal(run.Log), 0) << run.Log;
}

INSTANTIATE_TEST_SUITE_P(WriteModes, InterruptedLoadTest,
                         ::testing::Values("values_array", "loader"));
