// Whole conversions from the TDS test server into PostgreSQL: batch sizes, a refused row inside a
// batch and in the last batch, Replace on a referenced table, writing on a day of a clock change,
// and the SQL script of a Replace.
#include <gtest/gtest.h>

#include <filesystem>

#include "ReadWriteSides.h"
#include "TestConversion.h"
#include "TestUserFolders.h"
#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "platform/UTextFile.h"
#include "writers/UWriteModeSetting.h"

namespace {

// A source table of count rows: id 1..count and v = id.
std::string NumberedSource(TReadWriteSides& sides, int count) {
  std::string table = sides.NewSourceTable("num");
  sides.SourceExec("create table dbo." + table + " (id int primary key, v int)");
  sides.SourceExec("with n as (select 1 as i union all select i + 1 from n where i < " +
                   std::to_string(count) + ") insert into dbo." + table +
                   " select i, i from n option (maxrecursion 0)");
  return table;
}

std::string BadFileText(const TTestUserFolders& folders, const std::string& table) {
  std::string file = folders.Documents() + "/Quillmoor/dbo." + table + "_bad.csv";
  return std::filesystem::exists(file) ? ReadFileBytes(file) : std::string("<no bad file>");
}

std::string QueryTimeZone(TUniConnection& connection) {
  TUniQuery query(&connection);
  query.SetParamCheck(false);
  query.SetSQL("select current_setting('TimeZone')");
  query.Open();
  return query.Fields(0).AsString();
}

class ModeSetting {
 public:
  explicit ModeSetting(const std::string& mode) { TWriteModeSetting::Override(mode); }
  ~ModeSetting() { TWriteModeSetting::Override(""); }
};

}  // namespace

TEST(Conversion, TwoHundredFiftyRowsGoInThreeInserts) {
  TTestUserFolders folders;
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string source = NumberedSource(sides, 250);
  std::string schema = sides.TargetSchema();
  auto& pg = sides.Checker();
  pg.Exec("create table " + schema + ".t (id integer primary key, v integer)");
  // Every statement that inserts into the table records how many rows it brought.
  pg.Exec("create table " + schema + ".statements (n bigint, at serial)");
  pg.Exec("create function " + schema + ".count_rows() returns trigger language plpgsql as $$ " +
          "begin insert into " + schema + ".statements (n) select count(*) from new_rows; " +
          "return null; end $$");
  pg.Exec("create trigger count_rows after insert on " + schema +
          ".t referencing new table as new_rows for each statement execute function " + schema +
          ".count_rows()");
  ModeSetting mode("values_array");
  TTestConversion conversion(sides, source, "t", "Append");
  TConvertStatus status = conversion.Run();
  EXPECT_EQ(status.ErrorCount, 0) << status.LastError;
  EXPECT_EQ(status.Converted, 250);
  auto statements = pg.Rows("select n::text from " + schema + ".statements order by at");
  EXPECT_EQ(statements, (std::vector<std::vector<TValueText>>{{"100"}, {"100"}, {"50"}}));
  EXPECT_EQ(pg.Value("select sum(v)::text from " + schema + ".t"), "31375");
}

TEST(Conversion, ARefusedRowCostsOnlyItselfAndGoesToTheBadFile) {
  struct Case {
    std::string mode;
    int rows;
    int badRow;
  };
  // Row 37 of a full batch of 100; row 120 in the last batch, sent only when the writer finishes;
  // row 37 of the loader's one load; row 2100 in the loader's second load, while the rows stream
  // into it.
  const Case cases[] = {{"values_array", 100, 37},
                        {"values_array", 150, 120},
                        {"loader", 100, 37},
                        {"loader", 2500, 2100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + std::to_string(c.rows));
    TTestUserFolders folders;
    TReadWriteSides sides;
    ASSERT_TRUE(sides.Ready());
    std::string source = NumberedSource(sides, c.rows);
    std::string target = sides.TargetSchema() + ".t";
    sides.Checker().Exec("create table " + target +
                         " (id integer primary key, v integer check (v <> " +
                         std::to_string(c.badRow) + "))");
    ModeSetting mode(c.mode);
    TTestConversion conversion(sides, source, "t", "Append");
    TConvertStatus status = conversion.Run();
    EXPECT_EQ(status.ErrorCount, 1);
    EXPECT_EQ(sides.Checker().Value("select count(*)::text from " + target),
              std::to_string(c.rows - 1));
    EXPECT_EQ(sides.Checker().Value("select count(*)::text from " + target +
                                    " where id = " + std::to_string(c.badRow)),
              "0");
    std::string bad = std::to_string(c.badRow);
    EXPECT_EQ(BadFileText(folders, source), "\xEF\xBB\xBF\"" + bad + "\",\"" + bad + "\"\r\n");
  }
}

TEST(Conversion, ReplaceOfAReferencedTableFallsBackToDelete) {
  TTestUserFolders folders;
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string source = NumberedSource(sides, 5);
  std::string schema = sides.TargetSchema();
  auto& pg = sides.Checker();
  pg.Exec("create table " + schema + ".t (id integer primary key, v integer)");
  pg.Exec("create table " + schema + ".child (parent integer references " + schema + ".t (id))");
  pg.Exec("insert into " + schema + ".t values (100, 100), (101, 101)");
  TTestConversion conversion(sides, source, "t", "Replace");
  TConvertStatus status = conversion.Run();
  EXPECT_EQ(status.ErrorCount, 0) << status.LastError;
  EXPECT_EQ(pg.Value("select string_agg(id::text, ',' order by id) from " + schema + ".t"),
            "1,2,3,4,5");
}

TEST(Conversion, ClockChangeTimesKeepTheirWallTimeUnderABerlinServerDefault) {
  TPgTestDatabase database({"set timezone = 'Europe/Berlin'"});
  for (std::string loadType : {"Append", "Update"}) {
    for (std::string mode : {"values_array", "loader"}) {
      SCOPED_TRACE(loadType + " " + mode);
      TTestUserFolders folders;
      TReadWriteSides sides(database.Name());
      ASSERT_TRUE(sides.Ready());
      std::string source = sides.NewSourceTable("dst");
      sides.SourceExec("create table dbo." + source +
                       " (id int primary key, at datetime2(0), d datetime)");
      sides.SourceExec("insert into dbo." + source +
                       " values (1, '2021-03-28 02:30:00', '2021-03-28 02:30:00'), "
                       "(2, '2021-10-31 02:30:00', '2021-10-31 02:30:00')");
      std::string target = sides.TargetSchema() + ".t";
      sides.Checker().Exec("create table " + target +
                           " (id integer primary key, at timestamp, d timestamp(3))");
      if (loadType == "Update")
        sides.Checker().Exec("insert into " + target + " (id) values (1), (2)");
      ASSERT_EQ(QueryTimeZone(sides.TargetConnection()), "Europe/Berlin");
      ModeSetting setting(mode);
      TTestConversion conversion(sides, source, "t", loadType, "id");
      TConvertStatus status = conversion.Run();
      EXPECT_EQ(status.ErrorCount, 0) << status.LastError;
      EXPECT_EQ(
          sides.Checker().Rows("select at::text, d::text from " + target + " order by id"),
          (std::vector<std::vector<TValueText>>{{"2021-03-28 02:30:00", "2021-03-28 02:30:00"},
                                                {"2021-10-31 02:30:00", "2021-10-31 02:30:00"}}));
      // The writer's own time zone does not outlive the conversion.
      EXPECT_EQ(QueryTimeZone(sides.TargetConnection()), "Europe/Berlin");
    }
  }
}

TEST(Conversion, ReplaceScriptStartsWithItsDeleteAndRecreatesTheRows) {
  TTestUserFolders folders;
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string source = sides.NewSourceTable("script");
  sides.SourceExec("create table dbo." + source +
                   " (id int primary key, note nvarchar(20) null, at datetime2(3) null)");
  sides.SourceExec("insert into dbo." + source +
                   " values (1, N'it''s', '2024-03-05 10:20:30.123'), (2, null, null), (3, N'', "
                   "'2024-03-06 00:00:00')");
  std::string schema = sides.TargetSchema();
  sides.Checker().Exec("create table " + schema +
                       ".t (id integer, note varchar(20), at timestamp(3))");
  sides.Checker().Exec("insert into " + schema + ".t values (9, 'old', null)");
  std::string file = folders.Root() + "/out_#yyyy#.sql";
  TTestConversion conversion(sides, source, "t", "Replace");
  conversion.UseScriptFile(file);
  TConvertStatus status = conversion.Run();
  EXPECT_EQ(status.ErrorCount, 0) << status.LastError;
  std::string written;
  for (const auto& entry : std::filesystem::directory_iterator(folders.Root()))
    if (entry.path().extension() == ".sql") written = ReadFileBytes(entry.path().string());
  std::string head =
      "SET standard_conforming_strings = on;\r\ndelete from \"" + schema + "\".\"t\";\r\n";
  ASSERT_EQ(written.substr(0, head.size()), head);
  // Nothing reached the target while the script was written; running it replaces the rows.
  EXPECT_EQ(sides.Checker().Value("select count(*)::text from " + schema + ".t"), "1");
  sides.Checker().Exec(written);
  EXPECT_EQ(
      sides.Checker().Rows("select id::text, note, at::text from " + schema + ".t order by id"),
      (std::vector<std::vector<TValueText>>{{"1", "it's", "2024-03-05 10:20:30.123"},
                                            {"2", std::nullopt, std::nullopt},
                                            {"3", "", "2024-03-06 00:00:00"}}));
}
