// Update and Upsert applied set-based leave the target exactly as one statement per row leaves it:
// a key repeated within a batch (its later row wins, each of its rows checked), keys the target
// lacks, rows the target refuses among them, NULL values and a NULL key, a target without a key
// index, and the error limit stopping the item at the same row. The refused rows, the counts and
// the bad-record file agree as well.
#include <gtest/gtest.h>

#include <filesystem>

#include "ReadWriteSides.h"
#include "TestConversion.h"
#include "TestUserFolders.h"
#include "engine/UBadFileCreator.h"
#include "platform/UTextFile.h"
#include "writers/postgres/UPostgresWriter.h"

namespace {

// The PostgreSQL writer held to one statement per row.
class TRowByRowWriter : public TPostgresWriter {
 public:
  void SetWriteMode() override { FWriteMode = "one_by_one"; }
};

// Rows in source order; n = 13 is refused by the target's check. Key 1 comes four times (once
// refused), key 2 is not in the target and comes twice, key 4 is refused alone, key 5 is refused
// after a good row of it, one row has no key.
const char* const kSourceRows =
    "(1, N'a', 1, '2024-01-02 03:04:05.1234567', 1.25), (2, N'b', 2, null, null), "
    "(1, N'a2', 3, '2024-02-02 00:00:00', -7.5), (3, null, null, null, null), "
    "(null, N'nokey', 5, null, 5), (4, N'refused', 13, null, null), "
    "(1, N'a3', 13, null, null), (2, N'b2', 8, '1999-12-31 23:59:59.9999999', 0), "
    "(5, N'x', 9, null, 9.99), (5, N'y', 13, null, null), (6, N'six', 11, null, 6), "
    "(1, N'a4 ''q''', 12, null, null)";

// Rows the target holds before each run; key 6 twice where the target has no key index.
const char* const kTargetRows =
    "(1, 'old1', 100, '2000-01-01', 1), (3, 'old3', 300, '2000-01-01', 3), "
    "(4, 'old4', 400, null, 4), (5, 'old5', 500, null, 5)";

struct TCase {
  std::string LoadType;
  std::string KeyClause;  // how the target's key column is declared
  bool ExtraTargetRows;   // key 6 twice
  int MaxErrors;
  std::string ExpectedMode;  // of the set-based run
};

class SetBasedUpdate : public ::testing::TestWithParam<TCase> {};

struct TOutcome {
  std::vector<std::vector<TValueText>> Rows;
  int Converted = 0;
  int Errors = 0;
  std::string BadFile;
  std::string WriteMode;
};

TOutcome RunInto(TReadWriteSides& sides, const std::string& source, const TCase& c, bool rowByRow) {
  const std::string target = sides.TargetSchema() + ".t";
  sides.Checker().Exec("drop table if exists " + target);
  sides.Checker().Exec("create table " + target + " (k integer " + c.KeyClause +
                       ", v varchar(20), n integer check (n <> 13), d timestamp(6), "
                       "a numeric(10,2))");
  sides.Checker().Exec("insert into " + target + " values " + kTargetRows);
  if (c.ExtraTargetRows)
    sides.Checker().Exec("insert into " + target +
                         " values (6, 'old6', 600, null, null), (6, 'old6b', 601, null, null)");
  TTestConversion conversion(sides, source, "t", c.LoadType, "k");
  conversion.MaxErrors = c.MaxErrors;
  if (rowByRow) conversion.UseWriter(std::make_unique<TRowByRowWriter>());
  TConvertStatus status = conversion.Run();
  TOutcome outcome;
  outcome.Rows = sides.Checker().Rows("select k::text, v, n::text, d::text, a::text from " +
                                      target + " order by k nulls first, n");
  outcome.Converted = status.Converted;
  outcome.Errors = status.ErrorCount;
  std::string badFile = conversion.BadFileCreator->FileName();
  if (!badFile.empty() && std::filesystem::exists(badFile)) {
    outcome.BadFile = ReadTextFile(badFile);
    std::filesystem::remove(badFile);
  }
  outcome.WriteMode = static_cast<TUniDBWriter&>(*conversion.DataWriter).WriteMode();
  return outcome;
}

}  // namespace

TEST_P(SetBasedUpdate, LeavesTheTargetAsOneStatementPerRow) {
  const TCase& c = GetParam();
  TTestUserFolders folders;
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string source = sides.NewSourceTable("setbased");
  sides.SourceExec("create table dbo." + source +
                   " (k int null, v nvarchar(20) null, n int null, d datetime2(7) null, "
                   "a decimal(10,2) null)");
  sides.SourceExec("insert into dbo." + source + " values " + kSourceRows);

  TOutcome perRow = RunInto(sides, source, c, true);
  TOutcome setBased = RunInto(sides, source, c, false);

  EXPECT_EQ(perRow.WriteMode, "one_by_one");
  EXPECT_EQ(setBased.WriteMode, c.ExpectedMode);
  EXPECT_GT(perRow.Errors, 0) << "the case refuses rows";
  EXPECT_EQ(setBased.Rows, perRow.Rows);
  EXPECT_EQ(setBased.Converted, perRow.Converted);
  EXPECT_EQ(setBased.Errors, perRow.Errors);
  EXPECT_EQ(setBased.BadFile, perRow.BadFile);
}

INSTANTIATE_TEST_SUITE_P(
    LoadTypes, SetBasedUpdate,
    ::testing::Values(TCase{"Update", "primary key", false, 0, "staged"},
                      TCase{"Upsert", "primary key", false, 0, "staged"},
                      // NULL keys are allowed: Upsert inserts such a row as a new one.
                      TCase{"Upsert", "unique", false, 0, "staged"},
                      TCase{"Update", "", true, 0, "staged"},
                      // Without a key index Upsert goes row by row itself.
                      TCase{"Upsert", "", true, 0, "one_by_one"},
                      // The third refused row stops the item where the rows stop per row.
                      TCase{"Update", "primary key", false, 2, "staged"},
                      TCase{"Upsert", "primary key", false, 2, "staged"}),
    [](const auto& info) {
      const TCase& c = info.param;
      return c.LoadType +
             (c.KeyClause.empty()       ? "NoKeyIndex"
              : c.KeyClause == "unique" ? "Unique"
                                        : "Pk") +
             (c.MaxErrors > 0 ? "ErrorLimit" : "");
    });
