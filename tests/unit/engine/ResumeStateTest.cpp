// The state file of a run: items noted from several threads at once all survive, a file of
// another run is refused with the reason, items that share one destination skip together, and
// what the end of a stopped run still owes (created tables, finished items' foreign keys, keys
// taken off) reaches the run that resumes it whole, whatever the names hold.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TestServices.h"
#include "engine/UResumeState.h"
#include "schema/URunRecords.h"

TEST(ResumeState, ItemsEndingOnSeveralThreadsAreAllKept) {
  std::string path = MakeTestFolder("resume") + "/run.log.state";
  TResumeState state(path, "session /x/a.ula sha256 1");
  state.Save();
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t)
    workers.emplace_back([&state, t] {
      for (int i = 0; i < 50; ++i)
        state.ItemEnded("s", "table " + std::to_string(t) + "." + std::to_string(i), true);
    });
  for (std::thread& worker : workers) worker.join();
  // A name with the separators of the file survives too.
  state.ItemEnded("s\tt", "odd\nname\\", true);

  TResumeState next(path, "session /x/a.ula sha256 1");
  std::string warning;
  ASSERT_TRUE(next.TakePrevious(warning)) << warning;
  EXPECT_EQ(next.FinishedCount(), 8 * 50 + 1);
  EXPECT_EQ(next.ItemsToSkip("s\tt", {"odd\nname\\", "other"}, false),
            (std::vector<bool>{true, false}));
}

TEST(ResumeState, AFileOfAnotherRunIsRefusedAndAMissingOneIsNoWarning) {
  std::string path = MakeTestFolder("resume") + "/run.log.state";
  std::string warning;
  TResumeState missing(path, "session /x/a.ula sha256 1");
  EXPECT_FALSE(missing.TakePrevious(warning));
  EXPECT_EQ(warning, "");

  TResumeState first(path, "session /x/a.ula sha256 1");
  first.ItemEnded("", "A -> a", true);
  TResumeState other(path, "session /x/a.ula sha256 2");
  EXPECT_FALSE(other.TakePrevious(warning));
  EXPECT_NE(warning.find("is of another run"), std::string::npos) << warning;
  EXPECT_NE(warning.find(path), std::string::npos) << warning;
  EXPECT_EQ(other.ItemsToSkip("", {"A -> a"}, false), (std::vector<bool>{false}));
}

TEST(ResumeState, ItemsOfOneSharedDestinationSkipOnlyTogether) {
  TResumeState state(MakeTestFolder("resume") + "/run.log.state", "run");
  state.ItemEnded("", "a", true);
  state.ItemEnded("", "b", true);
  struct TCase {
    std::vector<std::string> Items;
    bool AllOrNothing;
    std::vector<bool> Skip;
  };
  for (const TCase& c : {TCase{{"a", "b", "c"}, false, {true, true, false}},
                         TCase{{"a", "b", "c"}, true, {false, false, false}},
                         TCase{{"a", "b"}, true, {true, true}}}) {
    EXPECT_EQ(state.ItemsToSkip("", c.Items, c.AllOrNothing), c.Skip);
  }
  // An item that failed after it had succeeded (its foreign key, say) is no longer finished.
  state.ItemEnded("", "a", false);
  EXPECT_EQ(state.ItemsToSkip("", {"a"}, false), (std::vector<bool>{false}));
}

TEST(ResumeState, WhatTheEndOfTheRunOwesReachesTheResumedRunWhole) {
  std::string path = MakeTestFolder("resume") + "/run.log.state";
  // Names with every separator the records and the file use.
  TPendingForeignKey key;
  key.TargetSchema = "sales\tx";
  key.TargetTable = "order\nlines";
  key.SourceName = "FK_a\\b";
  key.Key.Name = "order_lines_orderid_fkey";
  key.Key.Columns = {"orderid", "line\tno"};
  key.Key.RefSchema = "sales";
  key.Key.RefTable = "Orders";
  key.Key.RefColumns = {"OrderID", ""};
  key.Key.OnDelete = "CASCADE";
  key.Key.Disabled = true;
  TRunTable table{"dbo", "A\r2", "public", "a2", {"ID", "Ref B"}, {"id", "ref_b"}};
  TRunTable bare{"dbo", "T", "public", "t", {}, {}};
  TDetachedForeignKey detached{"public", "notes", "notes_big_fkey",
                               "FOREIGN KEY (ref) REFERENCES big(id)", -1};
  {
    TResumeState first(path, "run");
    first.TableCreated("s", "Big -> To Be Created", "public", "big");
    first.SetCarried("s", "A2 -> To Be Created", {RecordOf(key), RecordOf(table), RecordOf(bare)});
    first.ItemEnded("s", "A2 -> To Be Created", true);
    // An item that did not finish leaves nothing for the end of the run: it runs again.
    first.SetCarried("s", "Z4 -> To Be Created", {RecordOf(bare)});
    first.ItemEnded("s", "Z4 -> To Be Created", false);
    first.KeysDetached({RecordOf(detached)});
  }

  TResumeState resumed(path, "run");
  std::string warning;
  ASSERT_TRUE(resumed.TakePrevious(warning)) << warning;
  EXPECT_EQ(resumed.CreatedTable("s", "Big -> To Be Created"),
            (std::pair<std::string, std::string>{"public", "big"}));
  EXPECT_FALSE(resumed.CreatedTable("s", "A2 -> To Be Created"));
  std::vector<std::string> carried = resumed.Carried("s", "A2 -> To Be Created");
  ASSERT_EQ(carried.size(), 3u);
  std::optional<TPendingForeignKey> readKey = PendingForeignKeyOf(carried[0]);
  ASSERT_TRUE(readKey);
  EXPECT_EQ(RecordOf(*readKey), RecordOf(key));
  EXPECT_EQ(readKey->Key.Columns, key.Key.Columns);
  EXPECT_EQ(readKey->Key.RefColumns, key.Key.RefColumns);
  EXPECT_TRUE(readKey->Key.Disabled);
  EXPECT_EQ(readKey->TargetTable, "order\nlines");
  std::optional<TRunTable> readTable = RunTableOf(carried[1]);
  ASSERT_TRUE(readTable);
  EXPECT_EQ(readTable->SourceTable, "A\r2");
  EXPECT_EQ(readTable->SourceColumns, table.SourceColumns);
  EXPECT_EQ(readTable->TargetColumns, table.TargetColumns);
  EXPECT_TRUE(RunTableOf(carried[2]));
  // One kind is never read as another, and a cut record is refused.
  EXPECT_FALSE(RunTableOf(carried[0]));
  EXPECT_FALSE(PendingForeignKeyOf(carried[0].substr(0, carried[0].size() - 2)));
  EXPECT_TRUE(resumed.Carried("s", "Z4 -> To Be Created").empty());
  // The detached keys come back once, to the first session of the run.
  std::vector<std::string> back = resumed.TakePreviousDetached();
  ASSERT_EQ(back.size(), 1u);
  std::optional<TDetachedForeignKey> readDetached = DetachedForeignKeyOf(back[0]);
  ASSERT_TRUE(readDetached);
  EXPECT_EQ(readDetached->Definition, detached.Definition);
  EXPECT_TRUE(resumed.TakePreviousDetached().empty());

  // A run of the same without resume=1 takes the detached keys alone, to put them back.
  {
    TResumeState fresh(path, "run");
    fresh.TakePreviousDetachedKeys();
    EXPECT_EQ(fresh.TakePreviousDetached().size(), 1u);
    EXPECT_FALSE(fresh.CreatedTable("s", "Big -> To Be Created"));
    EXPECT_EQ(fresh.FinishedCount(), 0);
    TResumeState other(path, "another run");
    other.TakePreviousDetachedKeys();
    EXPECT_TRUE(other.TakePreviousDetached().empty());
  }

  // Once put back they are gone from the file; the rest stays.
  resumed.PutBack();
  resumed.Save();
  TResumeState after(path, "run");
  ASSERT_TRUE(after.TakePrevious(warning)) << warning;
  EXPECT_TRUE(after.TakePreviousDetached().empty());
  EXPECT_EQ(after.Carried("s", "A2 -> To Be Created").size(), 3u);
  EXPECT_TRUE(after.CreatedTable("s", "Big -> To Be Created"));
}
