// The state file of a run: items noted from several threads at once all survive, a file of
// another run is refused with the reason, and items that share one destination skip together.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TestServices.h"
#include "engine/UResumeState.h"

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
