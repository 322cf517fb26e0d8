// Several items at once ("workers="): a tables-to-tables session run with four workers gives what
// the same session gives one table after another (every target row, the summary, the exit code),
// with every log line whole and naming its item; tables that go into one table keep their order;
// migrate= makes its foreign keys once every table is loaded; a workspace runs its sessions at
// once; the workers of a session logged on through the SSH tunnel share it.
#include <algorithm>
#include <filesystem>
#include <regex>

#include "E2eSupport.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

class ParallelItemsTest : public E2eTest {
 protected:
  // dbo.<name> (id int key, label nvarchar, amount decimal) with rows id = 1 .. count.
  void NumberedSource(const std::string& name, int count) {
    SourceExec("CREATE TABLE dbo." + name +
               " (id int NOT NULL PRIMARY KEY, label nvarchar(40) NULL, amount decimal(12,2) "
               "NULL)");
    SourceExec("WITH n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(count) + ") INSERT INTO dbo." + name + " SELECT i, N'" + name +
               " é ' + CAST(i AS nvarchar(10)), i * 1.25 FROM n OPTION (MAXRECURSION 0)");
  }

  // Every row of a target table, ordered by id, as texts.
  TTextRows Rows(const std::string& table) {
    return TargetRows("select * from " + table + " order by 1, 2");
  }

  // The lines of a log without their timestamps ("[yyyy-mm-dd hh:mm:ss:zzz] ").
  static std::vector<std::string> LogLines(const std::string& log) {
    std::vector<std::string> lines;
    for (std::string line : SplitText(ReplaceAll(log, "\r\n", "\n"), "\n")) {
      if (line.empty()) continue;
      static const std::regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )");
      lines.push_back(std::regex_replace(line, stamp, ""));
    }
    return lines;
  }

  // The summary: the log's lines from "Total Convert Records" on.
  static std::vector<std::string> Summary(const std::string& log) {
    std::vector<std::string> lines = LogLines(log);
    auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return StartsText("Total Convert Records", line);
    });
    return std::vector<std::string>(first, lines.end());
  }

  // Lines of the log between "Start Convert" and "Total Convert Records" that are not whole: a
  // line that neither starts with a timestamp nor continues the line before it, or that does not
  // name one of the items (after the level tag, if any).
  static std::vector<std::string> LinesNotNamingAnItem(const std::string& log,
                                                       const std::vector<std::string>& items) {
    std::vector<std::string> bad;
    bool inside = false;
    static const std::regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )");
    static const std::regex level(R"(^\[(debug|info|warn|error|fatal)\]\t)");
    for (const std::string& raw : SplitText(ReplaceAll(log, "\r\n", "\n"), "\n")) {
      if (raw.empty()) continue;
      std::string line = std::regex_replace(raw, stamp, "");
      if (line == "Start Convert") {
        inside = true;
        continue;
      }
      if (StartsText("Total Convert Records", line)) inside = false;
      if (!inside) continue;
      line = std::regex_replace(line, level, "");
      bool named = false;
      for (const std::string& item : items) named = named || line.rfind("[" + item + "] ", 0) == 0;
      if (!named) bad.push_back(raw);
    }
    return bad;
  }

  std::string Workers(int count) { return "workers=" + std::to_string(count); }
};

// Four tables, one of them into a table that refuses its rows: four workers give every target row,
// the summary and the exit code of the run one table after another, in both write modes; every
// log line of the items names its item.
TEST_F(ParallelItemsTest, AParallelRunEqualsASequentialRunRowForRow) {
  for (const char* table : {"T1", "T2", "T3", "T4"})
    NumberedSource(table, table == std::string("T2") ? 9000 : 4000);
  std::string session = WriteSession(
      "four.ula",
      "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
      "SourceStoreType=\nSourceSchema=dbo\nShowViews=0\nSelectedItems=T1,T2,T3,T4\n"
      "DestSchema=public\nLoadType=Replace\n"
      "TableMaps=-1;T1;To Be Created|-1;T2;To Be Created|-1;T3;refusing|-1;T4;To Be Created\n"
      "FieldsMaps=\nErrorsToAllow=5\n");
  const std::vector<std::string> items = {"dbo.T1", "dbo.T2", "dbo.T3", "dbo.T4"};
  for (const std::string mode : {"loader", "values_array"}) {
    SCOPED_TRACE(mode);
    WriteImportSettings({"WriteMode=" + mode});
    struct TOutcome {
      int ExitCode;
      std::vector<TTextRows> Tables;
      std::vector<std::string> Summary;
      std::string Log;
    };
    auto runWith = [&](int workers) {
      TargetExec("drop table if exists \"T1\", \"T2\", \"T4\", refusing");
      // Every amount above 100 is refused: T3 fails from its 81st row on, past its error limit.
      TargetExec(
          "create table refusing (id int primary key, label varchar(40), amount numeric(12,2) "
          "check (amount <= 100))");
      TQuillmoorRun run = Run({"session=" + session, Workers(workers)});
      TOutcome outcome{run.ExitCode, {}, Summary(run.Log), run.Log};
      for (const char* table : {"\"T1\"", "\"T2\"", "refusing", "\"T4\""})
        outcome.Tables.push_back(Rows(table));
      return outcome;
    };
    TOutcome sequential = runWith(1);
    TOutcome parallel = runWith(4);
    EXPECT_EQ(sequential.ExitCode, 5) << sequential.Log;
    EXPECT_EQ(parallel.ExitCode, sequential.ExitCode) << parallel.Log;
    ASSERT_EQ(sequential.Tables.size(), parallel.Tables.size());
    EXPECT_EQ(sequential.Tables[1].size(), 9000u);
    for (size_t t = 0; t < sequential.Tables.size(); ++t)
      EXPECT_TRUE(sequential.Tables[t] == parallel.Tables[t]) << "table " << t;
    EXPECT_EQ(parallel.Summary, sequential.Summary) << parallel.Log;
    EXPECT_NE(
        std::find(sequential.Summary.begin(), sequential.Summary.end(), "Failed (partly) 1 tables"),
        sequential.Summary.end())
        << sequential.Log;
    // Run one after another, no line carries an item's name; at once, every line does.
    EXPECT_EQ(sequential.Log.find("[dbo.T1] "), std::string::npos) << sequential.Log;
    EXPECT_EQ(LinesNotNamingAnItem(parallel.Log, items), std::vector<std::string>{})
        << parallel.Log;
    for (const std::string& item : items)
      EXPECT_NE(parallel.Log.find("[" + item + "] "), std::string::npos) << item;
    EXPECT_NE(parallel.Log.find("[dbo.T2] 9000 records"), std::string::npos) << parallel.Log;
  }
}

// Two tables into one table stay one after another in their order (the second one's Replace
// empties what the first one loaded, as in a run in order), beside the other tables.
TEST_F(ParallelItemsTest, TablesIntoOneTableStayInTheirOrder) {
  for (const char* table : {"A1", "A2", "B1", "B2"}) NumberedSource(table, 3000);
  SourceExec("UPDATE dbo.A2 SET id = id + 100000");
  std::string session = WriteSession(
      "shared.ula",
      "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
      "SourceStoreType=\nSourceSchema=dbo\nShowViews=0\nSelectedItems=A1,B1,A2,B2\n"
      "DestSchema=public\nLoadType=Replace\n"
      "TableMaps=-1;A1;together|-1;B1;To Be Created|-1;A2;together|-1;B2;To Be Created\n"
      "FieldsMaps=\nErrorsToAllow=0\n");
  for (const std::string mode : {"loader", "values_array"}) {
    SCOPED_TRACE(mode);
    WriteImportSettings({"WriteMode=" + mode});
    auto runWith = [&](int workers) {
      TargetExec("drop table if exists together, \"B1\", \"B2\"");
      TargetExec("create table together (id int primary key, label varchar(40), amount numeric)");
      TQuillmoorRun run = Run({"session=" + session, Workers(workers)});
      EXPECT_EQ(run.ExitCode, 0) << run.Log;
      return std::vector<TTextRows>{Rows("together"), Rows("\"B1\""), Rows("\"B2\"")};
    };
    std::vector<TTextRows> sequential = runWith(1);
    std::vector<TTextRows> parallel = runWith(4);
    EXPECT_EQ(TargetRows("select min(id), count(*) from together"), (TTextRows{{"100001", "3000"}}))
        << "A2 came after A1 and replaced its rows";
    EXPECT_TRUE(parallel == sequential);
    EXPECT_EQ(TargetCount("\"B1\""), 3000);
    EXPECT_EQ(TargetCount("\"B2\""), 3000);
  }
}

// migrate= with two workers: tables of a schema load at once and the foreign keys between them are
// made after the last one, so a child table loaded before its parent is no fault.
TEST_F(ParallelItemsTest, MigrateMakesItsForeignKeysAfterEveryTable) {
  SourceExec("CREATE TABLE dbo.Parent (id int NOT NULL PRIMARY KEY, name nvarchar(20) NULL)");
  SourceExec(
      "CREATE TABLE dbo.Child (id int NOT NULL PRIMARY KEY, parent_id int NOT NULL "
      "REFERENCES dbo.Parent (id))");
  SourceExec(
      "CREATE TABLE dbo.GrandChild (id int NOT NULL PRIMARY KEY, child_id int NULL "
      "REFERENCES dbo.Child (id))");
  SourceExec(
      "WITH n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO "
      "dbo.Parent SELECT i, N'p' + CAST(i AS nvarchar(10)) FROM n OPTION (MAXRECURSION 0)");
  SourceExec(
      "WITH n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 6000) INSERT INTO "
      "dbo.Child SELECT i, (i % 3000) + 1 FROM n OPTION (MAXRECURSION 0)");
  SourceExec(
      "WITH n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO "
      "dbo.GrandChild SELECT i, i FROM n OPTION (MAXRECURSION 0)");
  std::vector<std::string> arguments = LogonParams();
  arguments.insert(arguments.end(), {"migrate=dbo", Workers(2)});
  TQuillmoorRun run = Run(arguments);
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  std::string report;
  EXPECT_TRUE(CopyMatches(
      {"dbo.Parent=public.parent", "dbo.Child=public.child", "dbo.GrandChild=public.grandchild"},
      &report))
      << report;
  EXPECT_EQ(TargetRows("select conrelid::regclass || ' ' || pg_get_constraintdef(oid) from "
                       "pg_constraint where contype = 'f' order by 1"),
            (TTextRows{{"child FOREIGN KEY (parent_id) REFERENCES parent(id)"},
                       {"grandchild FOREIGN KEY (child_id) REFERENCES child(id)"}}));
  EXPECT_NE(run.Output.find("2 foreign keys"), std::string::npos) << run.Output;
  // The tables did run at once: their lines name them.
  EXPECT_NE(run.Log.find("[dbo.Child] "), std::string::npos) << run.Log;
}

// A workspace with two workers runs its session files at once; each session's lines name its file
// and the exit code is the one of a run in order (one session fails).
TEST_F(ParallelItemsTest, AWorkspaceRunsItsSessionsAtOnce) {
  NumberedSource("W1", 5000);
  NumberedSource("W2", 5000);
  NumberedSource("W3", 100);
  TargetExec("create table w3 (id int primary key, label varchar(3), amount numeric)");
  auto tableSession = [&](const std::string& file, const std::string& table,
                          const std::string& dest) {
    return WriteSession(file,
                        "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                        "SourceStoreType=\nSourceSchema=dbo\nSourceTable=" +
                            table + "\nDestSchema=public\nDestTable=" + dest +
                            "\nLoadType=1\nErrorsToAllow=0\n");
  };
  std::string s1 = tableSession("w1.uld", "W1", "w1");
  std::string s2 = tableSession("w2.uld", "W2", "w2");
  std::string s3 = tableSession("w3.uld", "W3", "w3");  // labels too long: every row refused
  TargetExec("create table w1 (id int primary key, label varchar(40), amount numeric)");
  TargetExec("create table w2 (id int primary key, label varchar(40), amount numeric)");
  std::string workspace = WriteFile("all.workspace", s1 + "\n" + s2 + "\n" + s3 + "\n");
  TQuillmoorRun sequential = Run({"workspace=" + workspace, "session=" + s1});
  TargetExec("truncate w1, w2, w3");
  TQuillmoorRun parallel = Run({"workspace=" + workspace, "session=" + s1, Workers(2)});
  EXPECT_EQ(sequential.ExitCode, 5) << sequential.Log;
  EXPECT_EQ(parallel.ExitCode, sequential.ExitCode) << parallel.Log;
  std::string report;
  EXPECT_TRUE(CopyMatches({"dbo.W1=public.w1", "dbo.W2=public.w2"}, &report)) << report;
  EXPECT_EQ(TargetCount("w3"), 0);
  EXPECT_NE(parallel.Log.find("[w1.uld] 5000 records"), std::string::npos) << parallel.Log;
  EXPECT_NE(parallel.Log.find("[w2.uld] 5000 records"), std::string::npos) << parallel.Log;
  EXPECT_EQ(LinesNotNamingAnItem(parallel.Log, {"w1.uld", "w2.uld", "w3.uld"}),
            std::vector<std::string>{})
      << parallel.Log;
}

// Logged on through the SSH tunnel, every worker's connection goes through that one tunnel.
TEST_F(ParallelItemsTest, WorkersShareTheSshTunnel) {
  for (const char* table : {"S1", "S2", "S3"}) NumberedSource(table, 2000);
  std::string session =
      WriteSession("tunnel.ula",
                   "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                   "SourceStoreType=\nSourceSchema=dbo\nShowViews=0\nSelectedItems=S1,S2,S3\n"
                   "DestSchema=public\nLoadType=Replace\n"
                   "TableMaps=-1;S1;To Be Created|-1;S2;To Be Created|-1;S3;To Be Created\n"
                   "FieldsMaps=\nErrorsToAllow=0\n",
                   false);
  AddLogonSections(session, Tds.Password, Pg.Password, true);
  TQuillmoorRun run = Run({"session=" + session, Workers(3)});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  std::string report;
  EXPECT_TRUE(CopyMatches({"dbo.S1=public.S1", "dbo.S2=public.S2", "dbo.S3=public.S3"}, &report))
      << report;
  EXPECT_NE(run.Log.find("[dbo.S3] 2000 records"), std::string::npos) << run.Log;
}

}  // namespace
