// What a run reports against what the target holds: refused rows counted one by one in both write
// modes and in the row-by-row load types, several tables into one table when one of them fails,
// and an output file that cannot be finished.
#include <filesystem>
#include <regex>

#include "E2eSupport.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The converted counts of the items' closing lines ("N records    Elapsed: ...").
std::vector<int> ClosingCounts(const std::string& log) {
  std::vector<int> counts;
  std::regex line(R"((\d+) records    Elapsed: )");
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    counts.push_back(std::stoi((*it)[1]));
  return counts;
}

class RowCountsTest : public E2eTest {
 protected:
  // dbo.<name> with the rows id = v = first .. first + count - 1.
  void NumberedSource(const std::string& name, int first, int count) {
    SourceExec("CREATE TABLE dbo." + name + " (id int NOT NULL PRIMARY KEY, v int NULL)");
    SourceExec("WITH n AS (SELECT " + std::to_string(first) +
               " AS i UNION ALL SELECT i + 1 FROM n "
               "WHERE i < " +
               std::to_string(first + count - 1) + ") INSERT INTO dbo." + name +
               " SELECT i, i FROM n OPTION (MAXRECURSION 0)");
  }

  // The append write mode of the settings file: "values_array" (the default) or "loader".
  void UseWriteMode(const std::string& mode) {
    std::filesystem::create_directories(Folder + "/config/Quillmoor");
    WriteFile("config/Quillmoor/config.ini", "[DBImport]\r\nWriteMode=" + mode + "\r\n");
  }

  // The bad-record file of a source table of schema dbo.
  std::string BadFile(const std::string& table) {
    return Folder + "/documents/Quillmoor/dbo." + table + "_bad.csv";
  }
};

}  // namespace

// Rows refused by the target count one by one, wherever they are in a batch: the log's counts, the
// closing line, the error limit, the bad-record file and the exit code all agree with the target.
TEST_F(RowCountsTest, RefusedRowsAreCountedAsRowsInEveryWriteMode) {
  struct Case {
    std::string mode;      // the settings file's append write mode
    std::string loadType;  // 1 Replace, 3 Upsert (one statement per row)
    int errorsToAllow;
    std::vector<int> refused;
    int stored;  // rows in the target afterwards
    bool limitReached;
  };
  // 37 and 38 fall into the first insert of 100 rows, 150 into the last one, sent only when the
  // writer finishes; the loader sends all 160 rows in one load at the end.
  const Case cases[] = {
      {"values_array", "1", 50, {37, 38, 150}, 157, false},
      {"loader", "1", 50, {37, 38, 150}, 157, false},
      {"values_array", "3", 50, {37, 38, 150}, 157, false},
      // Three refused rows exceed a limit of two: the loop stops after the batch that held them.
      {"values_array", "1", 2, {37, 38, 39}, 97, true},
      {"values_array", "3", 2, {37, 38, 39}, 36, true},
  };
  NumberedSource("Numbers", 1, 160);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " LoadType=" + c.loadType +
                 " ErrorsToAllow=" + std::to_string(c.errorsToAllow));
    std::string refusedList;
    for (int id : c.refused) refusedList += (refusedList.empty() ? "" : ",") + std::to_string(id);
    TargetExec("drop table if exists public.numbers");
    TargetExec("create table public.numbers (id integer primary key, v integer check (v not in (" +
               refusedList + ")))");
    std::filesystem::remove(BadFile("Numbers"));
    UseWriteMode(c.mode);
    std::string session = WriteSession(
        "numbers.uld",
        "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceStoreType=\n"
        "SourceSchema=dbo\nSourceTable=Numbers\nDestSchema=public\nDestTable=numbers\n"
        "LoadType=" +
            c.loadType + "\nUpdateKey=id\nDestFields=id;;;|v;;;\nErrorsToAllow=" +
            std::to_string(c.errorsToAllow) + "\n");

    TQuillmoorRun run = Run({"session=" + session});
    EXPECT_EQ(run.ExitCode, 5) << run.Log;
    ASSERT_EQ(TargetCount("public.numbers"), c.stored) << run.Log;
    EXPECT_EQ(TargetRows("select count(*) from numbers where id in (" + refusedList + ")"),
              (TTextRows{{"0"}}));
    // The item's closing line, with its source and target lines before it, and the total.
    EXPECT_EQ(ClosingCounts(run.Log), std::vector<int>{c.stored}) << run.Log;
    EXPECT_NE(run.Log.find("3 rows can not convert."), std::string::npos) << run.Log;
    EXPECT_NE(run.Log.find("Total Convert Records: " + std::to_string(c.stored)), std::string::npos)
        << run.Log;
    EXPECT_LT(run.Log.find("From Table"), run.Log.find(" records    Elapsed: ")) << run.Log;
    EXPECT_EQ(run.Log.find("Maxinum error count (2) exceeded. ") != std::string::npos,
              c.limitReached)
        << run.Log;
    // Each refused row is reported at its own row number with its own values; no statement
    // placeholder stands in for them.
    for (int id : c.refused) {
      std::string n = std::to_string(id);
      EXPECT_NE(run.Log.find("Write Data Error, at:  Row " + n + "\r\nCol: 0  Value: " + n +
                             "  Length: " + std::to_string(n.size()) + "\r\nCol: 1  Value: " + n),
                std::string::npos)
          << run.Log;
    }
    EXPECT_FALSE(std::regex_search(run.Log, std::regex(R"(:(r\d+_\d+|p_\w+))"))) << run.Log;
    ASSERT_TRUE(std::filesystem::exists(BadFile("Numbers"))) << run.Log;
    std::string bad = ReadTextFile(BadFile("Numbers"));
    for (int id : c.refused)
      EXPECT_EQ(Occurrences(bad, "\"" + std::to_string(id) + "\",\"" + std::to_string(id) + "\""),
                1)
          << bad;
    EXPECT_EQ(Occurrences(bad, "\n"), 3) << bad;
  }
}

// Several tables into one table where one table cannot be read: the rows of the tables that were
// read are in the target (or in the SQL file) whatever happens after them, each of those tables
// is "Success", the failing one is reported, and a Replace empties the table exactly once.
TEST_F(RowCountsTest, SimilarTablesKeepTheirRowsWhenAnotherTableFails) {
  NumberedSource("PartA", 1, 130);
  NumberedSource("PartB", 131, 30);
  // A view whose every row fails: its reader fails on its first row.
  SourceExec("CREATE VIEW dbo.Broken AS SELECT id, v / (v - v) AS v FROM dbo.PartB");
  struct Case {
    std::string mode;  // "values_array", "loader", or "sqlfile" (the statements go to a file)
    std::string items;
  };
  const Case cases[] = {{"values_array", "PartA,PartB,Broken"}, {"loader", "PartA,PartB,Broken"},
                        {"values_array", "Broken,PartA,PartB"}, {"loader", "Broken,PartA,PartB"},
                        {"sqlfile", "PartA,PartB,Broken"},      {"sqlfile", "Broken,PartA,PartB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.items);
    TargetExec("drop table if exists public.merged");
    TargetExec("create table public.merged (id integer primary key, v integer)");
    TargetExec("insert into merged values (0, 0)");
    UseWriteMode(c.mode == "loader" ? "loader" : "values_array");
    std::string sqlFile = Folder + "/merged.sql";
    std::filesystem::remove(sqlFile);
    std::string session = WriteSession(
        "merged.uls",
        "ConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\nSourceStoreType=\n"
        "SourceSchema=dbo\nShowViews=1\nSelectedItems=" +
            c.items +
            "\n"
            "Columns=\nSelectedColumnNames=\nMapColumns=0\nSourceTable=PartA\n"
            "DestSchema=public\nDestTable=merged\nLoadType=1\nDestFields=id;;;|v;;;\n"
            "ErrorsToAllow=50\n" +
            (c.mode == "sqlfile" ? "SaveToSqlFile=" + sqlFile + "\n" : ""));

    TQuillmoorRun run = Run({"session=" + session});
    EXPECT_EQ(run.ExitCode, 5) << run.Log;
    if (c.mode == "sqlfile") {
      ASSERT_TRUE(std::filesystem::exists(sqlFile)) << run.Log;
      std::string script = ReadTextFile(sqlFile);
      EXPECT_EQ(Occurrences(script, "delete from"), 1) << script.substr(0, 300);
      EXPECT_EQ(script.find("SET standard_conforming_strings = on;\r\ndelete from"), 0u)
          << script.substr(0, 300);
      EXPECT_EQ(Occurrences(script, "SET standard_conforming_strings"), 1) << "once, at the top";
      EXPECT_EQ(Occurrences(script, "insert into"), 160) << run.Log;
      EXPECT_EQ(TargetCount("merged"), 1) << "a script run writes nothing into the target";
    } else {
      EXPECT_EQ(TargetRows("select count(*), min(id), max(id) from merged"),
                (TTextRows{{"160", "1", "160"}}))
          << run.Log;
    }
    EXPECT_NE(run.Log.find("Total Convert Records: 160"), std::string::npos) << run.Log;
    EXPECT_NE(run.Log.find("Succeeded 2 tables"), std::string::npos) << run.Log;
    EXPECT_NE(run.Log.find("Failed (partly) 1 tables"), std::string::npos) << run.Log;
    EXPECT_EQ(run.Log.find("The writer was not started"), std::string::npos) << run.Log;
  }
}

// The SQL file cannot be finished (the disk fills up as it is closed): the item fails, and the
// run says so in its log and its exit code.
TEST_F(RowCountsTest, AnOutputFileThatCannotBeClosedFailsTheItem) {
  NumberedSource("Numbers", 1, 3000);
  TargetExec("create table public.numbers (id integer primary key, v integer)");
  std::string sqlFile = Folder + "/numbers.sql";
  std::string session =
      WriteSession("script.uld",
                   "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceStoreType=\n"
                   "SourceSchema=dbo\nSourceTable=Numbers\nDestSchema=public\nDestTable=numbers\n"
                   "LoadType=0\nDestFields=id;;;|v;;;\nErrorsToAllow=50\nSaveToSqlFile=" +
                       sqlFile + "\n");
  TQuillmoorRun run = Run({"session=" + session});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  ASSERT_EQ(Occurrences(ReadTextFile(sqlFile), "insert into"), 3000);
  uintmax_t size = std::filesystem::file_size(sqlFile);
  std::filesystem::remove(sqlFile);

  // Files may grow to one byte less than the script needs: every statement fits into the stream's
  // buffer, and only closing the file finds no room for its last bytes.
  run = Run({"session=" + session}, size - 1);
  EXPECT_EQ(run.ExitCode, 5) << run.Log << run.Output;
  EXPECT_NE(run.Log.find("Convert Failed"), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find("Cannot write file \"" + sqlFile + "\""), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find("Total Convert Records: 0"), std::string::npos) << run.Log;
}
