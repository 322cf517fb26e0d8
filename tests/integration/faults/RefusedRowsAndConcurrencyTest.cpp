// Rows the target refuses (a CHECK constraint) spread through the load or clustered together,
// and two Replace runs of one table at once, in both write modes: every row is in exactly one of
// the target and the bad-record file, and the log's counts are the target's.
#include <filesystem>

#include "FaultSupport.h"

namespace {

class RefusedRowsTest : public FaultTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    UseWriteMode(GetParam());
  }
};

}  // namespace

TEST_P(RefusedRowsTest, RefusedRowsCostOnlyThemselves) {
  struct Case {
    std::string name;
    std::string check;  // the target refuses the rows whose amount fails it
    int rows;
    std::vector<long long> refused;
  };
  std::vector<long long> spread, clustered;
  for (long long id = 777; id <= 20000; id += 1000) spread.push_back(id);
  for (long long id = 4990; id <= 5110; ++id) clustered.push_back(id);
  const Case cases[] = {
      {"spread", "amount % 1000 <> 777", 20000, spread},
      {"clustered", "amount not between 4990 and 5110", 20000, clustered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TargetExec("drop table if exists public.big");
    SourceExec("IF OBJECT_ID('dbo.Big') IS NOT NULL DROP TABLE dbo.Big");
    SourceExec("IF OBJECT_ID('dbo.Seed') IS NOT NULL DROP TABLE dbo.Seed");
    SourceExec("IF OBJECT_ID('dbo.Digits') IS NOT NULL DROP TABLE dbo.Digits");
    std::filesystem::remove(BadFile());
    CreateTables(c.rows, c.check);
    TQuillmoorRun run = Run({"session=" + BigSession("replace.uld")});
    // The refused rows make the item "Partly"; the others are committed.
    EXPECT_EQ(run.ExitCode, 5) << run.Output << run.Log;
    std::vector<long long> stored = TargetIds(*Target);
    std::vector<long long> bad = BadFileIds();
    EXPECT_EQ(bad, c.refused) << run.Log;
    EXPECT_EQ(stored.size() + bad.size(), static_cast<size_t>(c.rows));
    std::vector<long long> all(stored);
    all.insert(all.end(), bad.begin(), bad.end());
    std::sort(all.begin(), all.end());
    std::vector<long long> expected;
    for (long long id = 1; id <= c.rows; ++id) expected.push_back(id);
    EXPECT_EQ(all, expected) << "a row is in neither place or in both";
    EXPECT_EQ(LoggedRecords(run.Log), static_cast<long long>(stored.size())) << run.Log;
    EXPECT_EQ(LoggedTotal(run.Log), static_cast<long long>(stored.size())) << run.Log;
    EXPECT_NE(run.Log.find(std::to_string(c.refused.size()) + " rows can not convert."),
              std::string::npos)
        << run.Log;
  }
}

// The second Replace waits for the first one's lock: the table ends with one copy of the rows.
TEST_P(RefusedRowsTest, TwoReplaceRunsOfOneTableDoNotInterleave) {
  constexpr int rows = 50000;
  CreateTables(rows);
  std::string session = BigSession("replace.uld");
  TRunningQuillmoor first = Start({"session=" + session}, Folder + "/first.log");
  ASSERT_TRUE(WaitUntilWriting(first, *Target));
  TRunningQuillmoor second = Start({"session=" + session}, Folder + "/second.log");
  TQuillmoorRun firstRun = Wait(first);
  TQuillmoorRun secondRun = Wait(second);
  EXPECT_EQ(firstRun.ExitCode, 0) << firstRun.Output << firstRun.Log;
  EXPECT_EQ(secondRun.ExitCode, 0) << secondRun.Output << secondRun.Log;
  std::vector<long long> ids = TargetIds(*Target);
  ASSERT_EQ(ids.size(), static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) ASSERT_EQ(ids[i], i + 1);
  EXPECT_EQ(LoggedTotal(firstRun.Log), rows);
  EXPECT_EQ(LoggedTotal(secondRun.Log), rows);
}

INSTANTIATE_TEST_SUITE_P(WriteModes, RefusedRowsTest, ::testing::Values("values_array", "loader"));
