// The parts of running items at once that stand alone: which items share a lane, the number of
// workers a text gives, and the terminal line of the running items.
#include <gtest/gtest.h>

#include "engine/UItemLanes.h"
#include "engine/URunningItemsBoard.h"
#include "engine/UWorkersSetting.h"

TEST(ItemLanes, ItemsIntoOneTableShareALaneInTheirOrder) {
  struct Case {
    std::vector<std::string> keys;
    std::vector<std::vector<int>> lanes;
  };
  for (const Case& c : {
           Case{{}, {}},
           Case{{"a", "b", "c", "d"}, {{0}, {1}, {2}, {3}}},
           Case{{"a", "b", "a", "c", "b"}, {{0, 2}, {1, 4}, {3}}},
           // Every item into the session's one destination: one lane, nothing at once.
           Case{{"", "", ""}, {{0, 1, 2}}},
       })
    EXPECT_EQ(ItemLanes(c.keys), c.lanes);
}

TEST(WorkersSetting, TakesOnlyWholeNumbersInItsRange) {
  struct Case {
    std::string text;
    int workers;
  };
  for (const Case& c :
       {Case{"1", 1}, Case{" 4 ", 4}, Case{"64", 64}, Case{"0", 0}, Case{"65", 0}, Case{"-2", 0},
        Case{"2.5", 0}, Case{"four", 0}, Case{"", 0}, Case{"99999999999", 0}}) {
    std::string error;
    EXPECT_EQ(TWorkersSetting::Parse(c.text, error), c.workers) << c.text;
    EXPECT_EQ(error.empty(), c.workers > 0) << c.text << ": " << error;
  }
}

TEST(RunningItemsBoard, ShowsEveryRunningItemWithinTheWidth) {
  std::vector<std::pair<std::string, std::string>> entries = {
      {"dbo.T1", "dbo.T1 12% 1,000 rows/s"}, {"dbo.T2", "dbo.T2 40% 2,000 rows/s"}};
  EXPECT_EQ(TRunningItemsBoard::Compose(entries, 80),
            "dbo.T1 12% 1,000 rows/s | dbo.T2 40% 2,000 rows/s");
  std::string cut = TRunningItemsBoard::Compose(entries, 20);
  EXPECT_EQ(cut, "dbo.T1 12% 1,000 ...");
  // Cut by characters, never inside one.
  EXPECT_EQ(TRunningItemsBoard::Compose({{"é", "éééééééééé"}}, 8), "ééééé...");
}

// On the terminal: the running items on one line, redrawn at most once per interval; an item's
// closing line above it, the others still shown after it.
TEST(RunningItemsBoard, DrawsTheRunningItemsAndWritesClosingLinesAboveThem) {
  std::FILE* console = std::tmpfile();
  ASSERT_NE(console, nullptr);
  double now = 0;
  TRunningItemsBoard board(console, "quillmoor: ", 1000, [&] { return now; });
  board.Update("dbo.T1", "dbo.T1 10% 100 rows/s");
  now = 10;  // within the interval: not drawn again
  board.Update("dbo.T2", "dbo.T2 5% 50 rows/s");
  now = 1500;
  board.Update("dbo.T2", "dbo.T2 50% 500 rows/s");
  board.Finish("dbo.T1", "dbo.T1: 1,000 rows in 00:00:01, 1,000 rows/s");
  board.Close();
  std::rewind(console);
  std::string text;
  for (int c = std::fgetc(console); c != EOF; c = std::fgetc(console)) text += static_cast<char>(c);
  std::fclose(console);
  const std::string clear = "\x1b[K";
  EXPECT_EQ(text, "\rquillmoor: dbo.T1 10% 100 rows/s" + clear +
                      "\rquillmoor: dbo.T1 10% 100 rows/s | dbo.T2 50% 500 rows/s" + clear + "\r" +
                      clear + "quillmoor: dbo.T1: 1,000 rows in 00:00:01, 1,000 rows/s\n" +
                      "\rquillmoor: dbo.T2 50% 500 rows/s" + clear + "\r" + clear);
}
