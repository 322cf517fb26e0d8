// A migration stopped by a signal and run again with resume=1 ends with what one uninterrupted
// migration makes: every table's rows and its indexes, constraints (foreign keys between a table
// finished before the stop and one loaded again after it, both ways), identity columns that go
// on where the uninterrupted run's do; and the target's own tables keep what the user gave them.
// In both table styles and both write modes.
#include <algorithm>
#include <csignal>
#include <tuple>

#include "FaultSupport.h"
#include "platform/UStrings.h"

namespace {

constexpr int BigRows = 100000;
constexpr int SmallRows = 500;

using TStyleAndMode = std::tuple<const char*, const char*>;

class MigrationResumeTest : public FaultTest, public ::testing::WithParamInterface<TStyleAndMode> {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    UseWriteMode(std::get<1>(GetParam()));
    CreateTables(BigRows);
    TargetExec("drop table public.big");
    // In the order the migration takes them: A1 and A2 finish before the signal falls into Big,
    // Z4 never starts. A2 references Big (a finished table referencing the stopped one), Z4
    // references A1 and Big (a table not started referencing a finished and the stopped one).
    SourceExec("CREATE NONCLUSTERED INDEX IX_Big_Amount ON dbo.Big (amount DESC)");
    SourceExec("ALTER TABLE dbo.Big ADD CONSTRAINT CK_Big_Amount CHECK (amount > 0)");
    SourceExec(
        "CREATE TABLE dbo.A1 (id int IDENTITY(1,1) NOT NULL, code nvarchar(10) NOT NULL, name "
        "nvarchar(40) NULL, CONSTRAINT PK_A1 PRIMARY KEY (id))");
    SourceExec("CREATE UNIQUE NONCLUSTERED INDEX UX_A1_Code ON dbo.A1 (code)");
    SourceExec(
        "INSERT INTO dbo.A1 (code, name) SELECT N'c' + CAST(k AS nvarchar(10)), N'a1 ' + "
        "CAST(k AS nvarchar(10)) FROM dbo.Seed WHERE k < " +
        std::to_string(SmallRows));
    SourceExec(
        "CREATE TABLE dbo.A2 (id int NOT NULL, ref_b int NOT NULL, name nvarchar(40) NULL, "
        "CONSTRAINT PK_A2 PRIMARY KEY (id))");
    SourceExec(
        "ALTER TABLE dbo.A2 ADD CONSTRAINT FK_A2_B FOREIGN KEY (ref_b) REFERENCES dbo.Big (id)");
    SourceExec("CREATE NONCLUSTERED INDEX IX_A2_Ref ON dbo.A2 (ref_b)");
    SourceExec("INSERT INTO dbo.A2 SELECT k + 1, k * 7 + 1, N'a2' FROM dbo.Seed WHERE k < " +
               std::to_string(SmallRows));
    SourceExec(
        "CREATE TABLE dbo.Z4 (id int IDENTITY(10,5) NOT NULL, ref_a int NULL, ref_b int NULL, "
        "name nvarchar(40) NULL, CONSTRAINT PK_Z4 PRIMARY KEY (id))");
    SourceExec(
        "ALTER TABLE dbo.Z4 ADD CONSTRAINT FK_Z4_A1 FOREIGN KEY (ref_a) REFERENCES dbo.A1 (id)");
    SourceExec(
        "ALTER TABLE dbo.Z4 ADD CONSTRAINT FK_Z4_B FOREIGN KEY (ref_b) REFERENCES dbo.Big (id) "
        "ON DELETE CASCADE");
    SourceExec(
        "INSERT INTO dbo.Z4 (ref_a, ref_b, name) SELECT k + 1, k + 2, N'z4' FROM dbo.Seed "
        "WHERE k < " +
        std::to_string(SmallRows));
  }

  bool Native() const { return std::string(std::get<0>(GetParam())) == "native"; }

  std::vector<std::string> Migrate(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = LogonParams();
    arguments.push_back("migrate=dbo");
    arguments.push_back(std::string("table_style=") + std::get<0>(GetParam()));
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
  }

  // The target's public schema as a run leaves it: its tables with their row count and a digest
  // of their rows, every constraint and index, and where each identity column goes on.
  std::vector<std::string> TargetState() {
    std::vector<std::string> lines;
    auto add = [&](const std::string& sql) {
      for (const auto& row : TargetRows(sql)) lines.push_back(JoinText(row, " "));
    };
    for (const auto& row : TargetRows("select quote_ident(table_name) from "
                                      "information_schema.tables where table_schema = 'public' "
                                      "order by 1")) {
      std::string table = "public." + row[0];
      add("select '" + ReplaceAll(table, "'", "''") +
          "', count(*), md5(coalesce(string_agg(t::text, "
          "',' order by t::text), '')) from " +
          table + " t");
    }
    add("select conrelid::regclass::text, conname, contype::text, pg_get_constraintdef(oid) from "
        "pg_constraint where connamespace = 'public'::regnamespace order by 1, 2");
    add("select indexdef from pg_indexes where schemaname = 'public' order by 1");
    for (const auto& row : TargetRows(
             "select pg_get_serial_sequence(quote_ident(c.relname), a.attname), c.relname, "
             "a.attname from pg_attribute a join pg_class c on c.oid = a.attrelid where "
             "c.relnamespace = 'public'::regnamespace and a.attidentity <> '' order by 2, 3")) {
      // The value the next row without an id gets.
      add("select '" + row[1] + "." + row[2] +
          " goes on at', case when is_called then last_value + "
          "(select seqincrement from pg_sequence where seqrelid = '" +
          row[0] + "'::regclass) else last_value end from " + row[0]);
    }
    return lines;
  }

  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  void EmptyTarget() { TargetExec("drop schema public cascade; create schema public"); }

  // Runs quillmoor with the arguments, stopped by SIGTERM while it writes Big, then again with
  // resume=1; returns the resumed run.
  TQuillmoorRun StopAndResume(std::vector<std::string> arguments) {
    TRunningQuillmoor running = Start(arguments);
    if (!WaitUntilWriting(running, *Target, "big")) return {};
    kill(running.Pid, SIGTERM);
    TQuillmoorRun stopped = Wait(running);
    EXPECT_EQ(stopped.ExitCode, 143) << stopped.Output << stopped.Log;
    arguments.push_back("resume=1");
    return Run(arguments);
  }
};

}  // namespace

TEST_P(MigrationResumeTest, ResumedMigrationEndsAsAnUninterruptedOne) {
  TQuillmoorRun whole = Run(Migrate());
  ASSERT_EQ(whole.ExitCode, 0) << whole.Output << whole.Log;
  std::vector<std::string> expected = TargetState();
  // The native style adds the source's CHECK after the rows, like the indexes.
  if (Native())
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const std::string& line) {
      return line.find(" c CHECK ((amount > 0))") != std::string::npos;
    })) << JoinText(expected, "\n");
  EmptyTarget();

  TQuillmoorRun resumed = StopAndResume(Migrate());
  EXPECT_EQ(resumed.ExitCode, 0) << resumed.Output << resumed.Log;
  // The signal fell into Big: the two tables before it finished.
  EXPECT_EQ(Count(resumed.Log, "Skipped: finished in the previous run"), 2) << resumed.Log;
  EXPECT_EQ(TargetState(), expected) << resumed.Log;
  // Nothing is left for a further resume.
  TQuillmoorRun again = Run(Migrate({"resume=1"}));
  EXPECT_EQ(again.ExitCode, 0) << again.Output << again.Log;
  EXPECT_NE(again.Output.find("Nothing to resume"), std::string::npos) << again.Output;
  EXPECT_EQ(TargetState(), expected) << again.Log;
}

// A table the target had before the migration is not the run's to drop: resumed with
// if_exists=replace it is emptied and loaded again, keeps what the user gave it (here a comment)
// and the user's own foreign key that references it, and gets the keys of the tables around it.
TEST_P(MigrationResumeTest, TheTargetsOwnTableKeepsTheIfExistsRule) {
  std::string big = Native() ? "public.big" : "public.\"Big\"";
  auto prepare = [&] {
    TargetExec("create table " + big +
               " (id integer primary key, name varchar(40), amount integer)");
    TargetExec("comment on table " + big + " is 'the user''s'");
    TargetExec("create table public.notes (ref integer constraint notes_big_fkey references " +
               big + " (id))");
  };
  prepare();
  TQuillmoorRun whole = Run(Migrate({"if_exists=replace"}));
  ASSERT_EQ(whole.ExitCode, 0) << whole.Output << whole.Log;
  std::vector<std::string> expected = TargetState();
  EmptyTarget();
  prepare();

  TQuillmoorRun resumed = StopAndResume(Migrate({"if_exists=replace"}));
  EXPECT_EQ(resumed.ExitCode, 0) << resumed.Output << resumed.Log;
  EXPECT_EQ(Count(resumed.Log, "Skipped: finished in the previous run"), 2) << resumed.Log;
  EXPECT_EQ(TargetState(), expected) << resumed.Log;
  EXPECT_EQ(TargetRows("select obj_description('" + big + "'::regclass)"),
            (TTextRows{{"the user's"}}));
}

// A tables-to-tables session that creates its tables is resumed the same way: the stopped run
// makes no foreign keys, the resumed one makes them all.
TEST_P(MigrationResumeTest, ResumedSessionEndsAsAnUninterruptedOne) {
  std::string session = WriteSession(
      "tables.ula",
      std::string("ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                  "SourceStoreType=\nSourceSchema=dbo\nShowViews=0\nSelectedItems=A1,A2,Big,Z4\n"
                  "DestSchema=public\nLoadType=Replace\nTableMaps=-1;A1;To Be Created|-1;A2;To Be "
                  "Created|-1;Big;To Be Created|-1;Z4;To Be Created\nFieldsMaps=\n"
                  "ErrorsToAllow=0\nTableStyle=") +
          std::get<0>(GetParam()) + "\n");
  TQuillmoorRun whole = Run({"session=" + session});
  ASSERT_EQ(whole.ExitCode, 0) << whole.Output << whole.Log;
  std::vector<std::string> expected = TargetState();
  EmptyTarget();

  TQuillmoorRun resumed = StopAndResume({"session=" + session});
  EXPECT_EQ(resumed.ExitCode, 0) << resumed.Output << resumed.Log;
  EXPECT_EQ(Count(resumed.Log, "Skipped: finished in the previous run"), 2) << resumed.Log;
  EXPECT_EQ(TargetState(), expected) << resumed.Log;
}

INSTANTIATE_TEST_SUITE_P(StylesAndWriteModes, MigrationResumeTest,
                         ::testing::Combine(::testing::Values("native", "classic"),
                                            ::testing::Values("values_array", "loader")),
                         [](const ::testing::TestParamInfo<TStyleAndMode>& info) {
                           return std::string(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param);
                         });
