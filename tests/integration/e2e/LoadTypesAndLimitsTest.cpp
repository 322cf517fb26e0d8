// Update and Upsert on a key, skipped and limited rows, the error limit and the bad-record file.
#include <filesystem>

#include "E2eSupport.h"
#include "platform/UTextFile.h"

namespace {

// Builds a table-to-table session from dbo.People into public.people keyed on id. loadType is the
// numeric code: the cases below show 2 as Update, and LoadTypeNumber maps Replace to 1 and Upsert
// to 3. Each extra line must end in \n.
std::string PeopleSession(const std::string& loadType, const std::string& extra) {
  return "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceStoreType=\n"
         "SourceSchema=dbo\nSourceTable=People\nDestSchema=public\nDestTable=people\n"
         "LoadType=" +
         loadType + "\nUpdateKey=id\nDestFields=id;;;|name;;;|age;;;\n" + extra;
}

// The source stores ages as nvarchar while the target column is integer, so an age that is not a
// number fails its own row only.
class LoadTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    SourceExec(
        "CREATE TABLE dbo.People (id int NOT NULL PRIMARY KEY, name nvarchar(40) NULL, "
        "age nvarchar(10) NULL)");
    SourceExec(
        "INSERT INTO dbo.People VALUES (1, N'Ann', N'31'), (2, N'Bob', N'42'), "
        "(3, N'Cas', N'27'), (4, N'Dee', N'55'), (5, N'Eve', N'19')");
    TargetExec(
        "create table public.people (id integer primary key, name varchar(40), age integer)");
  }
};

}  // namespace

// Upsert into a table without a primary key or unique index on its key writes row by row, with
// the same result, and the log says why.
TEST_F(LoadTest, UpsertWithoutAKeyIndexGoesRowByRowAndSaysSo) {
  // Recreated without a primary key, so no unique index covers id.
  TargetExec("drop table people");
  TargetExec("create table public.people (id integer, name varchar(40), age integer)");
  // Row 1 must be updated, not duplicated, and row 9, absent from the source, must stay.
  TargetExec("insert into people values (1, 'old', 1), (9, 'keep', 9)");
  TQuillmoorRun run = Run({"session=" + WriteSession("upsert.uld", PeopleSession("3", ""))});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_NE(run.Log.find("Upsert into \"public\".\"people\" writes one row at a time: the table "
                         "has no primary key or unique index on its key id alone."),
            std::string::npos)
      << run.Log;
  EXPECT_EQ(
      TargetRows("select id, name from people order by id"),
      (TTextRows{
          {"1", "Ann"}, {"2", "Bob"}, {"3", "Cas"}, {"4", "Dee"}, {"5", "Eve"}, {"9", "keep"}}));
}

TEST_F(LoadTest, UpdateChangesExistingRowsOnlyAndUpsertAlsoInserts) {
  // Only ids 1 and 3 are in both tables: Update rewrites those two, inserts none of 2, 4 and 5,
  // and leaves 9.
  TargetExec("insert into people values (1, 'old', 1), (3, 'old', 3), (9, 'keep', 9)");
  TQuillmoorRun run = Run({"session=" + WriteSession("update.uld", PeopleSession("2", ""))});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_EQ(TargetRows("select id, name, age from people order by id"),
            (TTextRows{{"1", "Ann", "31"}, {"3", "Cas", "27"}, {"9", "keep", "9"}}));

  // Upsert on the same table then adds 2, 4 and 5 and rewrites 1 and 3 again.
  run = Run({"session=" + WriteSession("upsert.uld", PeopleSession("3", ""))});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_EQ(
      TargetRows("select id, name from people order by id"),
      (TTextRows{
          {"1", "Ann"}, {"2", "Bob"}, {"3", "Cas"}, {"4", "Dee"}, {"5", "Eve"}, {"9", "keep"}}));
}

TEST_F(LoadTest, PartOfTheRowsAfterSkippingSome) {
  struct Case {
    std::string type;
    int skip, rows;
    TTextRows ids;
  };
  // Part with skip 1 and 2 rows gives ids 2 and 3; PART shows the type matches in any letter case,
  // and 10 rows after skipping 4 leaves only id 5; All ignores both numbers. Load type 1 replaces
  // the target each time, so no case sees an earlier case's rows.
  const Case cases[] = {{"Part", 1, 2, {{"2"}, {"3"}}},
                        {"PART", 4, 10, {{"5"}}},
                        {"All", 3, 1, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}}};
  for (const Case& c : cases) {
    std::string session = WriteSession(
        "part.uld",
        PeopleSession("1", "LoadRowsType=" + c.type + "\nSkipRows=" + std::to_string(c.skip) +
                               "\nLoadRows=" + std::to_string(c.rows) + "\n"));
    TQuillmoorRun run = Run({"session=" + session});
    ASSERT_EQ(run.ExitCode, 0) << c.type << run.Log;
    EXPECT_EQ(TargetRows("select id from people order by id"), c.ids) << c.type;
  }
}

TEST_F(LoadTest, SkippingEveryRowFailsTheItemAndWritesNothing) {
  TargetExec("insert into people values (7, 'before', 7)");
  // SkipRows equal to the source's five rows leaves none to load, and the item fails with exit
  // code 5.
  std::string session =
      WriteSession("skip.uld", PeopleSession("1", "LoadRowsType=Part\nSkipRows=5\nLoadRows=1\n"));
  TQuillmoorRun run = Run({"session=" + session});
  EXPECT_EQ(run.ExitCode, 5) << run.Log;
  EXPECT_NE(run.Log.find("Error: Skip rows (5) >= Total rows (5)"), std::string::npos) << run.Log;
  EXPECT_EQ(TargetRows("select id from people"), (TTextRows{{"7"}})) << "Replace never ran";
}

TEST_F(LoadTest, TheErrorLimitStopsTheItemAndBadRowsGoToTheBadFile) {
  // Rows 2 and 4 get ages that do not convert to integer; with ErrorsToAllow=1 the first of them
  // is tolerated and the second stops the item.
  SourceExec("UPDATE dbo.People SET age = N'old' WHERE id IN (2, 4)");
  std::string session = WriteSession("limit.uld", PeopleSession("3", "ErrorsToAllow=1\n"));
  TQuillmoorRun run = Run({"session=" + session});
  EXPECT_EQ(run.ExitCode, 5) << run.Log;
  EXPECT_NE(run.Log.find("Maxinum error count (1) exceeded. "), std::string::npos) << run.Log;
  // Rows 1 and 3 were written; row 5 came after the second failure.
  EXPECT_EQ(TargetRows("select id from people order by id"), (TTextRows{{"1"}, {"3"}}));

  // The bad file lies under the documents folder that Run sets, named after the source table; it
  // must hold the failed rows of Bob and Dee and not the written row of Ann.
  std::string badFile = Folder + "/documents/Quillmoor/dbo.People_bad.csv";
  ASSERT_TRUE(std::filesystem::exists(badFile)) << run.Log;
  std::string bad = ReadTextFile(badFile);
  EXPECT_NE(bad.find("Bob"), std::string::npos) << bad;
  EXPECT_NE(bad.find("Dee"), std::string::npos) << bad;
  EXPECT_EQ(bad.find("Ann"), std::string::npos) << bad;
  EXPECT_NE(run.Log.find("Please see the Bad File: " + badFile), std::string::npos) << run.Log;

  // Without a limit every good row arrives; the run still reports the failed ones.
  run = Run({"session=" + WriteSession("nolimit.uld", PeopleSession("3", "ErrorsToAllow=0\n"))});
  // The exit code is 5 again even though every good row was written.
  EXPECT_EQ(run.ExitCode, 5) << run.Log;
  // Rows 1 and 3 are upserted again and row 5 now arrives, while the log counts both bad rows.
  EXPECT_EQ(TargetRows("select id from people order by id"), (TTextRows{{"1"}, {"3"}, {"5"}}));
  EXPECT_NE(run.Log.find("2 rows can not convert."), std::string::npos) << run.Log;
}

// Each refused case must leave the target's two rows unchanged, log "Nothing was written." and
// create no script file; the case with the key in other letter case is the only one that writes.
TEST_F(LoadTest, UpdateAndUpsertWithoutAUsableKeyAreRefusedBeforeAnythingIsWritten) {
  TargetExec("insert into people values (1, 'old', 1), (9, 'keep', 9)");
  struct Case {
    std::string name, loadType, key, fields, scriptFile;
    int exitCode;
    std::string message;  // in the log
  };
  const std::string fields = "DestFields=id;;;|name;;;|age;;;\n";
  // Update without a key, Upsert with a key no field has, a key whose field is left out of
  // DestFields, the keyless Update aimed at a script file, and a key matching its field in another
  // letter case.
  const Case cases[] = {
      {"no key", "2", "", fields, "", 5,
       "Table public.people: load type Update needs an update key"},
      {"unknown key", "3", "nokey", fields, "", 5,
       "Table public.people: the update key nokey is not among the written fields (id, name, "
       "age)"},
      {"key not written", "2", "age", "DestFields=id;;;|name;;;\n", "", 5,
       "the update key age is not among the written fields (id, name)"},
      {"script without key", "2", "", fields, Folder + "/update.sql", 5,
       "load type Update needs an update key"},
      // A key that differs from its field in letter case only is that field.
      {"key in other case", "3", "ID", fields, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string session =
        WriteSession("key.uld",
                     "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                     "SourceStoreType=\nSourceSchema=dbo\nSourceTable=People\nDestSchema=public\n"
                     "DestTable=people\nLoadType=" +
                         c.loadType + "\nUpdateKey=" + c.key + "\n" + c.fields +
                         "SaveToSqlFile=" + c.scriptFile + "\nErrorsToAllow=0\n");
    TQuillmoorRun run = Run({"session=" + session});
    EXPECT_EQ(run.ExitCode, c.exitCode) << run.Log;
    // The successful case writes rows, so the unchanged-target checks below do not apply to it.
    if (c.exitCode == 0) continue;
    EXPECT_NE(run.Log.find(c.message), std::string::npos) << run.Log;
    EXPECT_NE(run.Log.find("Nothing was written."), std::string::npos) << run.Log;
    EXPECT_EQ(TargetRows("select id, name, age from people order by id"),
              (TTextRows{{"1", "old", "1"}, {"9", "keep", "9"}}));
    // A refused load must not leave even an empty script file behind.
    if (!c.scriptFile.empty()) EXPECT_FALSE(std::filesystem::exists(c.scriptFile));
  }
  // Only the ID case wrote: its Upsert brought ids 1 to 5 from the source and kept 9.
  EXPECT_EQ(
      TargetRows("select id, name from people order by id"),
      (TTextRows{
          {"1", "Ann"}, {"2", "Bob"}, {"3", "Cas"}, {"4", "Dee"}, {"5", "Eve"}, {"9", "keep"}}));

  // Tables to tables has no key to give: an Update of it is refused per table.
  TargetExec("create schema copy");
  TargetExec("create table copy.people (id integer primary key, name varchar(40), age integer)");
  TargetExec("insert into copy.people values (1, 'old', 1)");
  // The table-set session has no UpdateKey line and names its load type as text; People maps to
  // the existing copy.people.
  TQuillmoorRun run = Run(
      {"session=" +
       WriteSession("set.ula",
                    "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                    "SourceStoreType=\nSourceSchema=dbo\nShowViews=0\nSelectedItems=People\n"
                    "DestSchema=copy\nLoadType=Update\nTableMaps=-1;People;people\nFieldsMaps=\n"
                    "ErrorsToAllow=50\n")});
  EXPECT_EQ(run.ExitCode, 5) << run.Log;
  EXPECT_NE(run.Log.find("Table copy.people: load type Update needs an update key"),
            std::string::npos)
      << run.Log;
  // The refused table keeps its old row.
  EXPECT_EQ(TargetRows("select id, name from copy.people"), (TTextRows{{"1", "old"}}));
}
