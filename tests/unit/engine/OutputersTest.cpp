// Outputers and progress monitors: display thinning, texts of the closing lines, elapsed times,
// and the command-line outputer's progress on the terminal and in the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "EngineFakes.h"
#include "TestServices.h"
#include "engine/UBatchOutputer.h"
#include "engine/UConvertStatus.h"
#include "engine/UOutputer.h"
#include "engine/UProgressDisplay.h"
#include "platform/UTextFile.h"

namespace {

class FakeBar : public TProgressBarControl {
 public:
  int MaxValue = 100, PositionValue = 0, Repaints = 0;
  void SetMax(int max) override { MaxValue = max; }
  int Max() const override { return MaxValue; }
  void SetPosition(int position) override { PositionValue = position; }
  int Position() const override { return PositionValue; }
  void Repaint() override { ++Repaints; }
};

class FakeLabel : public TLabelControl {
 public:
  std::string Value, Hint;
  uint32_t Color = 0;
  int Changes = 0;
  void SetText(const std::string& text) override {
    Value = text;
    ++Changes;
  }
  std::string Text() const override { return Value; }
  void SetHint(const std::string& hint) override { Hint = hint; }
  void SetTextColor(uint32_t rgb) override { Color = rgb; }
  void Repaint() override {}
};

class FakeView : public TTextViewControl {
 public:
  std::vector<std::string> Lines;
  void AppendLine(const std::string& line) override { Lines.push_back(line); }
  void Clear() override { Lines.clear(); }
};

struct Window {
  FakeBar Bar;
  FakeLabel Message, Percent, Error;
  FakeView View;
  TConvertStatus Status;
  TProgressConvertOutputer Outputer;
  Window() {
    Outputer.BindControls(&Bar, &Message, &View, &Percent, &Error);
    Outputer.SetStatus(&Status);
    Outputer.Attach();
  }
};

}  // namespace

// Start sets the step to about one hundredth of the total, never below 1. For example, 250 gives 3
// and 10001 gives 100 rather than 101, while a zero or unknown (-1) total gives 1.
TEST(ProgressOutputer, StepFollowsTheTotal) {
  for (auto [total, step] : std::vector<std::pair<int, int>>{
           {250, 3}, {10000, 100}, {10001, 100}, {99, 1}, {100, 1}, {-1, 1}, {0, 1}}) {
    // Each case builds a fresh Window, so the counts and the monitor begin anew.
    Window w;
    w.Status.Total = total;
    w.Status.Start();
    EXPECT_EQ(w.Outputer.Monitor->Step, step) << "total " << total;
  }
}

// With a total of 250 the step is 3, so only the rows that are multiples of 3 rewrite the message.
TEST(ProgressOutputer, DisplayUpdatesOnlyOnMultiplesOfTheStep) {
  Window w;
  w.Status.Total = 250;
  w.Status.Start();
  // Start may itself write the message, so changes are counted from after it.
  int changesAfterStart = w.Message.Changes;
  for (int n = 1; n <= 6; ++n) {
    w.Status.Converted = n;
    w.Status.DoProgress();
  }
  EXPECT_EQ(w.Message.Changes - changesAfterStart, 2);  // at 3 and 6
  // The bar still ends on the last converted count, 6.
  EXPECT_EQ(w.Bar.PositionValue, 6);
  // 6 of 250 rows is 2.4 percent, which is shown truncated as "2 %".
  EXPECT_EQ(w.Percent.Value, "2 %");
  // rfind at position 0 checks only the prefix, because the remaining time depends on the real
  // clock.
  EXPECT_EQ(w.Message.Value.rfind("6 records / 250 records    Elapsed: 00:00:00    Remaining: ", 0),
            0u)
      << w.Message.Value;
}

// A total of -1 means the row count is unknown.
TEST(ProgressOutputer, UnknownTotalGrowsTheBarAndShowsNoPercentage) {
  Window w;
  w.Status.Total = -1;
  w.Status.Start();
  w.Status.Converted = 41;
  w.Status.DoProgress();
  // With an unknown total the bar's maximum stays one above the converted count (41 gives 42), so
  // the bar never reads full. The message shows "> 41" instead of a total.
  EXPECT_EQ(w.Bar.MaxValue, 42);
  EXPECT_EQ(w.Bar.PositionValue, 41);
  EXPECT_EQ(w.Percent.Value, "");
  EXPECT_EQ(w.Message.Value,
            "41 records / > 41 records    Elapsed: 00:00:00    Remaining: 00:00:00");
}

// End writes one closing line to both the message label and the view, from the counts, the
// descriptions and the error count.
TEST(ProgressOutputer, ClosingLineAndErrorLabelAfterTheErrorLimit) {
  Window w;
  w.Status.Total = 10;
  w.Status.SourceDesc = "From Table: dbo.a";
  w.Status.DestDesc = "To Table: public.a";
  w.Status.Start();
  w.Status.Converted = 4;
  w.Status.ErrorCount = 3;
  w.Status.LastError = "Write Data Error";
  w.Status.StopReason = "Maxinum error count (2) exceeded. ";
  w.Status.End();
  std::string expected =
      "4 records,    Elapsed: 00:00:00.    From Table: dbo.a,    To Table: public.a.    "
      "3 rows can not convert.";
  EXPECT_EQ(w.Message.Value, expected);
  EXPECT_EQ(w.View.Lines.back(), expected);
  // The error label joins a fixed notice with the stop reason, drawn in ColorBlue.
  EXPECT_EQ(w.Error.Value, "Error, please see log.    Maxinum error count (2) exceeded. ");
  EXPECT_EQ(w.Error.Color, ColorBlue);
  // 4 of 10 rows gives "40 %" at the end.
  EXPECT_EQ(w.Percent.Value, "40 %");
}

// The log gets the stop reason, then each description on its own line, then the summary. Its
// summary spacing differs from the window's closing line.
TEST(LogOutputer, ClosingLinesGoToTheLogFileWithTheDescriptionsFirst) {
  std::string file = MakeTestFolder("outputer") + "/run.log";
  TConvertStatus status;
  TLogConvertOutputer outputer;
  outputer.SetLogFileName(file);
  outputer.SetStatus(&status);
  outputer.Attach();
  status.SourceDesc = "From Table: dbo.a";
  status.DestDesc = "To Table: public.a";
  status.Start();
  status.Converted = 7;
  status.ErrorCount = 2;
  status.StopReason = "Maxinum error count (1) exceeded. ";
  // DoStop comes before End, which is why the stop reason is the first body in the log.
  status.DoStop();
  status.End();
  std::string text = ReadTextFile(file);
  std::vector<std::string> bodies;
  // Each log line ends in "\r\n" and starts with a fixed 26-character prefix, which is cut off to
  // compare only the bodies.
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find("\r\n", pos);
    bodies.push_back(text.substr(pos + 26, end - pos - 26));
    pos = end + 2;
  }
  EXPECT_EQ(bodies,
            (std::vector<std::string>{"Maxinum error count (1) exceeded. ", "From Table: dbo.a",
                                      "To Table: public.a",
                                      "7 records    Elapsed: 00:00:00.  2 rows can not convert."}));
}

// The command-line outputer's progress, on a clock the test moves: the log gets a line only when
// LogProgressInterval has passed since the last one, the terminal at most once a second.
TEST(LogOutputer, ProgressLinesFollowTheClockNotTheRows) {
  std::string file = MakeTestFolder("outputer") + "/progress.log";
  double now = 0;
  TConvertStatus status;
  TLogConvertOutputer outputer;
  outputer.SetLogFileName(file);
  // The clock is in milliseconds here. It reaches 10,000 after the million rows, which is ten
  // seconds.
  outputer.Clock = [&now] { return now; };
  char* consoleText = nullptr;
  size_t consoleSize = 0;
  // open_memstream collects the terminal output in memory. The buffer is complete only after
  // fclose and must then be released with free.
  outputer.Console = open_memstream(&consoleText, &consoleSize);
  outputer.ConsolePrefix = "quillmoor: ";
  // Without TerminalProgress the console gets no progress lines; the next test relies on that.
  outputer.TerminalProgress = true;
  outputer.SetStatus(&status);
  outputer.Attach();
  // The name given to DoItemStart prefixes every progress and closing line of the item.
  outputer.DoItemStart("Orders -> orders");
  status.Total = 1000000;
  status.Start();
  // One progress event per row; the clock moves 1 ms per 100 rows (100,000 rows/s).
  for (int row = 1; row <= 1000000; ++row) {
    status.Converted = row;
    // The clock is moved before DoProgress, so each event sees the time of its own row.
    if (row % 100 == 0) now += 1;
    status.DoProgress();
  }
  status.End();
  std::fclose(outputer.Console);
  std::string console(consoleText, consoleSize);
  std::free(consoleText);

  std::string log = ReadTextFile(file);
  std::vector<std::string> progress;
  for (size_t at = log.find("Progress: "); at != std::string::npos;
       at = log.find("Progress: ", at + 1))
    progress.push_back(log.substr(at, log.find("\r\n", at) - at));
  // Ten seconds of rows: a line at 10 s, none before, none twice.
  ASSERT_EQ(progress.size(), 1u) << log;
  // The single line comes at 10,000 ms, when every row is done, so it reads 100% with no time
  // left.
  EXPECT_EQ(progress[0],
            "Progress: Orders -> orders: 1,000,000 of 1,000,000 rows  100%  100,000 rows/s  ETA "
            "00:00:00");
  // The terminal: the start, one line a second (ten), and the closing line ending the line.
  size_t shown = 0;
  // Every terminal redraw begins with a carriage return, so counting them counts the redraws.
  for (size_t at = console.find('\r'); at != std::string::npos; at = console.find('\r', at + 1))
    ++shown;
  EXPECT_EQ(shown, 1u + 10u + 1u) << console;
  // At 500,000 rows the clock reads 5,000 ms: 50% done at 100,000 rows/s leaves 5 seconds.
  EXPECT_NE(console.find("\rquillmoor: Orders -> orders: 500,000 of 1,000,000 rows  50%  100,000 "
                         "rows/s  ETA 00:00:05\x1b[K"),
            std::string::npos)
      << console;
  // The closing line clears the rest of the line and ends with a newline, so later output starts
  // on a fresh line.
  EXPECT_NE(console.find("\rquillmoor: Orders -> orders: 1,000,000 rows in 00:00:10, 100,000 "
                         "rows/s\x1b[K\n"),
            std::string::npos)
      << console;
}

TEST(LogOutputer, AnItemThatDidNotSucceedSaysWhyOnOneLine) {
  TConvertStatus status;
  TLogConvertOutputer outputer;
  char* consoleText = nullptr;
  size_t consoleSize = 0;
  outputer.Console = open_memstream(&consoleText, &consoleSize);
  outputer.ConsolePrefix = "quillmoor: ";
  outputer.SetStatus(&status);
  outputer.Attach();
  outputer.DoItemStart("a -> b");
  status.Start();
  // The console keeps the first line, the place, and the text after the blank line, the reason,
  // joined by a space. The column detail between them is dropped.
  status.LastError =
      "Write Data Error, at:  Row 5\r\nCol: 0  Value: 5  Length: 1\r\n\r\n"
      "duplicate key value violates unique constraint \"b_pkey\"";
  status.DoError();
  // Only the item's first failure is reported, so this second one never appears.
  status.LastError = "a second failure";
  status.DoError();
  status.End();
  outputer.DoItemResult("a -> b", "Partly", "");
  outputer.DoItemStart("c");
  // A Success result prints nothing to the console.
  outputer.DoItemResult("c", "Success", "");
  outputer.DoItemStart("d");
  // When a reason is passed, it is printed after the result in place of a recorded failure.
  outputer.DoItemResult("d", "Failed", "Source table dbo.d does not exist.");
  std::fclose(outputer.Console);
  std::string console(consoleText, consoleSize);
  std::free(consoleText);
  // No progress without a terminal; the first failure of the item, its place and its reason.
  EXPECT_EQ(console,
            "quillmoor: a -> b: Partly: Write Data Error, at:  Row 5 duplicate key value violates "
            "unique constraint \"b_pkey\"\n"
            "quillmoor: d: Failed: Source table dbo.d does not exist.\n");
}

// FormatElapsed takes milliseconds: 3,725,000 ms is 1 h 2 min 5 s. Seconds are rounded without
// carrying into minutes, so 59.7 s shows as "60".
TEST(ElapsedTime, FormatsAndEstimates) {
  EXPECT_EQ(FormatElapsed(3725000), "01:02:05");
  EXPECT_EQ(FormatElapsed(59700), "00:00:60");
  EXPECT_EQ(FormatElapsed(59500), "00:00:60");
  // 58.5 s rounds to 58 and 59.5 s to 60, so halves go to the even second.
  EXPECT_EQ(FormatElapsed(58500), "00:00:58");  // halves round to even
  EXPECT_EQ(FormatElapsed(0), "00:00:00");
  // Hours have no upper limit: 360,000,000 ms is shown as 100 hours.
  EXPECT_EQ(FormatElapsed(360000000), "100:00:00");
  // 25 of 100 rows took 1,000 ms, so the other 75 take 3,000 ms. A zero done count or an unknown
  // (-1) total gives 0.
  EXPECT_DOUBLE_EQ(EstimateRemaining(25, 100, 1000), 3000);
  EXPECT_DOUBLE_EQ(EstimateRemaining(0, 100, 1000), 0);
  EXPECT_DOUBLE_EQ(EstimateRemaining(5, -1, 1000), 0);
}

// The batch outputer moves its bar once per item that ended without "Failed". The bound unit text
// "tables" is used in its message.
TEST(BatchOutputer, MovesOncePerItemThatDidNotFail) {
  FakeBar bar;
  FakeLabel message, percent, error;
  TProgressBatchOutputer batch;
  batch.BindControls(&bar, &message, "tables", &percent, &error);
  batch.Start();
  batch.SetItemTotal(3);
  batch.BeginItem("a");
  batch.SetResult("Success");
  batch.SetConverted(10);
  batch.EndItem("a2");
  EXPECT_EQ(bar.PositionValue, 1);
  batch.BeginItem("b");
  batch.SetResult("Failed");
  batch.EndItem("b2");
  // The failed item b leaves the bar at 1.
  EXPECT_EQ(bar.PositionValue, 1);
  EXPECT_EQ(message.Value.rfind("1 tables / 3 tables", 0), 0u) << message.Value;
  batch.Finish(10);
  // Finish adds the total of converted records to the message.
  EXPECT_NE(message.Value.find("    Total Records: 10"), std::string::npos);
}
