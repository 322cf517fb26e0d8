// The record loop: values column by column, failure counting and reporting, stop conditions.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "EngineFakes.h"
#include "engine/UGridDataConverter.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStopRequest.h"

namespace {

// Every test gets a two-column memory item whose status events the Recorder keeps. The member Log
// is added to the global log in SetUp and removed in TearDown, so the global log holds no pointer
// to it after the fixture is gone.
class RecordConverter : public ::testing::Test {
 protected:
  void SetUp() override {
    Item.MemoryReader.Names = {"id", "name"};
    Converter.SetItem(&Item);
    Recorder.SetStatus(&Converter.Status);
    Recorder.Attach();
    TLog::Global().AddAppender(&Log);
  }
  void TearDown() override { TLog::Global().RemoveAppender(&Log); }

  // The search resumes one character after each hit, so overlapping occurrences are counted too.
  int CountLog(const std::string& part) {
    std::string text = Log.GetText();
    int count = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
      ++count;
    return count;
  }
  int CountEvents(const std::string& name) {
    return static_cast<int>(std::count(Recorder.Events.begin(), Recorder.Events.end(), name));
  }

  TMemoryItem Item;
  TGridDataConverter Converter;
  TRecordingOutputer Recorder;
  TMemoryLogAppender Log;
};

}  // namespace

// A null value and an empty text must reach the writer as different values.
TEST_F(RecordConverter, PassesEveryValueIncludingNullAndEmptyText) {
  Item.MemoryReader.Rows = {{"1", "text"}, {"2", std::nullopt}, {"3", ""}};
  EXPECT_TRUE(Converter.Execute());
  ASSERT_EQ(Item.MemoryWriter.Records.size(), 3u);
  EXPECT_EQ(Item.MemoryWriter.Records[0][1], TValueText("text"));
  EXPECT_EQ(Item.MemoryWriter.Records[1][1], std::nullopt);
  EXPECT_EQ(Item.MemoryWriter.Records[2][1], TValueText(""));
  EXPECT_EQ(Converter.Status.Converted, 3);
  // The total is taken from the reader, and the reader is positioned once.
  EXPECT_EQ(Converter.Status.Total, 3);
  EXPECT_EQ(Converter.Status.ErrorCount, 0);
  EXPECT_EQ(Item.MemoryWriter.BeforeWorkCalls, 1);
  EXPECT_EQ(Item.MemoryWriter.AfterWorkCalls, 1);
  EXPECT_EQ(Item.MemoryReader.GotoCalls, 1);
  EXPECT_TRUE(Item.MemoryReader.Closed);
  EXPECT_EQ(Converter.Status.SourceDesc, "From Table: memory");
  EXPECT_EQ(Converter.Status.DestDesc, "To Table: memory");
  EXPECT_EQ(Recorder.Events.front(), "Start");
  EXPECT_EQ(Recorder.Events.back(), "End");
  // Progress is raised once per converted row.
  EXPECT_EQ(CountEvents("Progress"), 3);
  // A bad file is created and ended even when no row fails, but nothing is written to it.
  EXPECT_EQ(Item.BadFile().Events,
            (std::vector<std::string>{"BindReader", "StartCreate", "EndCreate"}));
}

// An allowance of 0 or below sets no limit: all 80 rows fail and no stop happens. An allowance of
// n stops at failure n + 1, so 1 gives 2 failures. With 51 rows and an allowance of 50, the 51st
// failure is on the last row: the loop ends by itself and no stop reason is set.
TEST_F(RecordConverter, ErrorLimitStopsOnlyAfterMoreFailuresThanAllowed) {
  struct Case {
    int errorsToAllow;
    int rows;
    int expectedFailures;  // every row fails to write
    bool expectStopReason;
  };
  for (const Case& c : {Case{0, 80, 80, false}, Case{-3, 80, 80, false}, Case{1, 80, 2, true},
                        Case{50, 80, 51, true}, Case{50, 51, 51, false}}) {
    // Each case uses its own item and converter, not the fixture's.
    TMemoryItem item;
    item.MemoryReader.Names = {"id", "name"};
    item.MemoryReader.Rows = NumberedRows(c.rows);
    item.MemoryWriter.FailWrite = [](const auto&) { return true; };
    item.Errors = c.errorsToAllow;
    TGridDataConverter converter;
    converter.SetItem(&item);
    converter.Execute();
    SCOPED_TRACE("ErrorsToAllow " + std::to_string(c.errorsToAllow));
    EXPECT_EQ(converter.Status.ErrorCount, c.expectedFailures);
    EXPECT_EQ(converter.Status.Converted, 0);
    if (c.expectStopReason)
      EXPECT_EQ(converter.Status.StopReason,
                "Maxinum error count (" + std::to_string(c.errorsToAllow) + ") exceeded. ");
    else
      EXPECT_EQ(converter.Status.StopReason, "");
  }
}

// Every row but row 1 fails, and 2 failures are allowed. Rows 2, 3 and 4 fail, and the third
// failure stops the run with 1 row converted.
TEST_F(RecordConverter, ErrorLimitRaisesStopEventAndLogsReason) {
  Item.MemoryReader.Rows = NumberedRows(10);
  Item.MemoryWriter.FailWrite = [](const auto& r) { return r[0] != TValueText("1"); };
  Item.Errors = 2;
  Converter.Execute();
  EXPECT_EQ(Converter.Status.ErrorCount, 3);
  EXPECT_EQ(Converter.Status.Converted, 1);
  EXPECT_EQ(CountEvents("Stop"), 1);
  // The stop reason is logged once, at info level.
  EXPECT_EQ(CountLog("[info]\tMaxinum error count (2) exceeded. "), 1);
  // Records with failures do not get a total adjustment, and the outputer still ends.
  EXPECT_EQ(Converter.Status.Total, 10);
  EXPECT_EQ(Recorder.Events.back(), "End");
}

// With this setting the fake fails the read of column 0 on each of the four rows, as the count of
// 4 failures shows.
TEST_F(RecordConverter, ReadFailureSkipsTheRecordWithoutSettingValues) {
  Item.MemoryReader.Rows = NumberedRows(4);
  Item.MemoryReader.FailFilteredAt = {{-1, 0}};
  Item.Errors = 0;
  Converter.Execute();
  EXPECT_EQ(Converter.Status.ErrorCount, 4);
  // A failed read skips the whole record, so no value is set, nothing is written and the bad file
  // gets no data.
  EXPECT_EQ(Item.MemoryWriter.SetValueCalls, 0);
  EXPECT_TRUE(Item.MemoryWriter.Records.empty());
  EXPECT_FALSE(Item.BadFile().Data);
  // LastError holds the latest failure, on row 4, with the reader's message after the place.
  EXPECT_EQ(Converter.Status.LastError, "Read Data Error, at:  Row 4\r\ncannot read column 0");
  EXPECT_EQ(CountLog("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(0)"), 4);
}

// Row 2 fails to set its name: it goes to the bad file through WriteCurrentRow instead of to the
// target, and rows 1 and 3 are still written.
TEST_F(RecordConverter, SetValueFailureNamesColumnAndValueAndWritesTheRow) {
  Item.MemoryReader.Rows = {{"1", "ok"}, {"2", "bad"}, {"3", "ok"}};
  Item.MemoryWriter.FailSetValue = [](int i, const TValueText& v) { return i == 1 && v == "bad"; };
  Converter.Execute();
  EXPECT_EQ(Converter.Status.ErrorCount, 1);
  EXPECT_EQ(Item.MemoryWriter.Records.size(), 2u);
  EXPECT_EQ(Converter.Status.Converted, 2);
  EXPECT_EQ(Item.BadFile().Events, (std::vector<std::string>{"BindReader", "StartCreate",
                                                             "WriteCurrentRow", "EndCreate"}));
  // The closing notice about the bad file replaces the last failure text.
  EXPECT_EQ(Converter.Status.LastError,
            "On record index 3, Please see the Bad File: /tmp/memory_bad.csv.");
  // The detailed set-value text goes only to the outputer; the log gets just the writer's message,
  // at error level.
  EXPECT_EQ(CountLog("Set Value Error"),
            0);  // the text goes to the outputer, the message to the log
  EXPECT_EQ(CountLog("[error]\tbad value"), 1);
}

// A write failure lists each column with its value and length. " 7 " is shown trimmed with length
// 1, and a null is shown as NULL with length 0.
TEST_F(RecordConverter, WriteFailureListsEveryColumnAndUsesTheBatchText) {
  Item.MemoryReader.Rows = {{" 7 ", std::nullopt}};
  Item.MemoryWriter.FailWrite = [](const auto&) { return true; };
  std::vector<std::string> errors;
  Converter.Status.OnError = [&] { errors.push_back(Converter.Status.LastError); };
  Item.MemoryWriter.BatchText = true;
  Converter.Execute();
  ASSERT_GE(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "Write Data Error, at:  Row 1\r\nCol: 0  Value: 7  Length: 1\r\n"
            "Col: 1  Value: NULL  Length: 0\r\n\r\ntarget refused the row");
  // With BatchText on, the bad file gets the writer's batch text through AppendLine instead of the
  // current row.
  EXPECT_EQ(Item.BadFile().Events[2], "AppendLine:failed batch text");
}

// Of 25 failed writes, only the first 20 get a detailed log line, followed by one "Error Count>20"
// line. The writer's own message is logged only five times.
TEST_F(RecordConverter, OnlyTwentyDetailedWriteLinesAndFiveErrorLogLines) {
  Item.MemoryReader.Rows = NumberedRows(25);
  Item.MemoryWriter.FailWrite = [](const auto&) { return true; };
  Item.Errors = 0;
  Converter.Execute();
  EXPECT_EQ(Converter.Status.ErrorCount, 25);
  EXPECT_EQ(CountLog("TGridDataConverter.ConvertOneRecord DataWriter.Write  Row"), 20);
  EXPECT_EQ(CountLog("DataWriter.Write  Row 20: target refused"), 1);
  EXPECT_EQ(CountLog("DataWriter.Write  Row 21"), 0);
  EXPECT_EQ(CountLog("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20"), 1);
  EXPECT_EQ(CountLog("[error]\ttarget refused the row"), 5);
  // The 26th Error event is the closing bad-file notice.
  EXPECT_EQ(CountEvents("Error"), 25 + 1);  // every failure plus the bad-file notice
}

// Stop called from the third row's progress event ends the loop before the next record. The total
// stays 10 rather than being cut to the count, and End is still raised.
TEST_F(RecordConverter, StopEndsBeforeTheNextRecordWithoutAdjustingTheTotal) {
  Item.MemoryReader.Rows = NumberedRows(10);
  Converter.Status.OnProgress = [&] {
    if (Converter.Status.Converted == 3) Converter.Stop();
  };
  Converter.Execute();
  EXPECT_TRUE(Converter.IsStopped());
  EXPECT_EQ(Item.MemoryWriter.Records.size(), 3u);
  EXPECT_EQ(Converter.Status.Converted, 3);
  EXPECT_EQ(Converter.Status.Total, 10);
  EXPECT_EQ(Recorder.Events.back(), "End");
}

// A signal's stop request reaches the loop without anyone calling Stop: the item ends at the next
// row as at a fault, so that its writer undoes what it wrote and nothing is finished as complete.
TEST_F(RecordConverter, AStopRequestEndsTheItemAsAFaultThatUndoesItsWork) {
  // The stop request is global. Execute throws EStopRequested, AbortWork runs once instead of
  // AfterWork, a rollback note is set and End is not raised.
  Item.MemoryReader.Rows = NumberedRows(10);
  Item.MemoryWriter.UndoesOnAbort = true;
  Converter.Status.OnProgress = [&] {
    if (Converter.Status.Converted == 3) TStopRequest::Request(SIGTERM);
  };
  EXPECT_THROW(Converter.Execute(), EStopRequested);
  // Reset clears the global request so it does not reach later tests.
  TStopRequest::Reset();
  EXPECT_TRUE(Converter.IsStopped());
  EXPECT_EQ(Converter.Status.Converted, 3);
  EXPECT_EQ(Item.MemoryWriter.AfterWorkCalls, 0);
  EXPECT_EQ(Item.MemoryWriter.AbortWorkCalls, 1);
  EXPECT_FALSE(Converter.RollbackNote.empty());
  EXPECT_NE(Recorder.Events.back(), "End");
}

// An empty source is never positioned and raises only Start and End.
TEST_F(RecordConverter, EmptySourceIsNotPositionedAndStillEnds) {
  Converter.Execute();
  EXPECT_EQ(Converter.Status.Converted, 0);
  EXPECT_EQ(Converter.Status.Total, 0);
  EXPECT_EQ(Item.MemoryReader.GotoCalls, 0);
  EXPECT_EQ(Recorder.Events, (std::vector<std::string>{"Start", "End"}));
}

// An unknown total (-1) means the reader is not positioned: every row is converted and the total
// becomes the count, 7.
TEST_F(RecordConverter, UnknownTotalConvertsEverythingAndTakesTheCount) {
  Item.MemoryReader.Rows = NumberedRows(7);
  Item.MemoryReader.ReportedTotal = -1;
  Converter.Execute();
  EXPECT_EQ(Item.MemoryWriter.Records.size(), 7u);
  EXPECT_EQ(Converter.Status.Total, 7);
  EXPECT_EQ(Item.MemoryReader.GotoCalls, 0);
}

// A known total of 2 limits the run to two rows even though five exist.
TEST_F(RecordConverter, KnownTotalBoundsTheRows) {
  Item.MemoryReader.Rows = NumberedRows(5);
  Item.MemoryReader.ReportedTotal = 2;
  Converter.Execute();
  EXPECT_EQ(Item.MemoryWriter.Records.size(), 2u);
  EXPECT_EQ(Converter.Status.Converted, 2);
}

// A reader that cannot move on cannot say where it stands: the item fails rather than convert a
// row twice or skip one.
TEST_F(RecordConverter, NextFailureFailsTheItemWithoutRepeatingARow) {
  // Moving past row 1 fails: row 1 stays written, the item throws EQuillmoorError, the reader is
  // still closed and the bad file gets no data.
  Item.MemoryReader.Rows = NumberedRows(3);
  Item.MemoryReader.FailNextAt = {1};
  EXPECT_THROW(Converter.Execute(), EQuillmoorError);
  ASSERT_EQ(Item.MemoryWriter.Records.size(), 1u);
  EXPECT_EQ(Item.MemoryWriter.Records[0][0], TValueText("1"));
  EXPECT_EQ(Converter.Status.LastError,
            "On record index 0, Read Data Error, at:  Row 2\r\ncannot move past row 1");
  EXPECT_FALSE(Item.BadFile().Data);
  EXPECT_TRUE(Item.MemoryReader.Closed);
}

TEST_F(RecordConverter, EveryItemOfASharedTargetFinishesItsRowsAndLaterItemsContinue) {
  // ResetSharedTarget clears what earlier runs left in the shared destination state.
  TBatchMemoryWriter writer;  // the destination's one writer, used by every item
  Item.UseWriter = &writer;
  Item.Shared = true;
  Item.ResetSharedTarget();
  // The first item cannot be prepared, so it never begins the destination.
  Item.FailPrepare = true;
  // The prepare failure throws before the destination is begun, so this run adds no entry to
  // ContinuingAtStart and no AfterWork call.
  EXPECT_THROW(Converter.Execute(), std::runtime_error);
  Item.FailPrepare = false;
  Item.First = false;
  // The next one begins it, and its last partial batch is written when it ends.
  Item.MemoryReader.Rows = NumberedRows(4);
  Converter.Execute();
  // The second item begins the destination, and AfterWork writes its four rows.
  EXPECT_EQ(writer.Records.size(), 4u);
  // The one after it continues; stopped after its first record, it still writes that record.
  Item.MemoryReader.Rows = NumberedRows(5);
  Converter.Status.OnProgress = [&] {
    if (Converter.Status.Converted == 1) Converter.Stop();
  };
  Converter.Execute();
  EXPECT_TRUE(Converter.IsStopped());
  // The third item continues the destination and writes its one record before stopping: 4 + 1 = 5.
  EXPECT_EQ(writer.Records.size(), 5u);
  EXPECT_EQ(writer.ContinuingAtStart, (std::vector<bool>{false, true}));
  EXPECT_EQ(writer.AfterWorkCalls, 2);
}

// The item that began a shared destination fails and its writer undoes what it wrote (the
// emptying of a Replace included): the next item begins the destination afresh.
TEST_F(RecordConverter, AnUndoneFirstItemOfASharedTargetLeavesItToTheNextOne) {
  // The writer undoes on abort. When moving past row 2 fails, AbortWork runs once and the rollback
  // note names the destination.
  TBatchMemoryWriter writer;
  writer.UndoesOnAbort = true;
  Item.UseWriter = &writer;
  Item.Shared = true;
  Item.ResetSharedTarget();
  Item.MemoryReader.Rows = NumberedRows(4);
  Item.MemoryReader.FailNextAt = {2};
  EXPECT_THROW(Converter.Execute(), EQuillmoorError);
  EXPECT_EQ(writer.AbortWorkCalls, 1);
  EXPECT_EQ(Converter.RollbackNote,
            "Rolled back: To Table: memory holds the rows it had before this item; none of its "
            "rows were kept.");
  Item.First = false;
  Item.MemoryReader.FailNextAt.clear();
  Converter.Execute();
  // Both runs that reached the writer began the destination, none continued it, because the first
  // one was undone.
  EXPECT_EQ(writer.ContinuingAtStart, (std::vector<bool>{false, false}));
  // A run that succeeds clears the previous run's rollback note.
  EXPECT_TRUE(Converter.RollbackNote.empty());
}

TEST_F(RecordConverter, RecordsOfARefusedBatchCountOneByOneAtTheirOwnRows) {
  TBatchMemoryWriter writer;
  Item.UseWriter = &writer;
  // Row 2 fails to set its value and never reaches the batch writer. Rows 4 and 8 are refused, so
  // 3 of the 8 rows fail and 5 are written.
  Item.MemoryReader.Rows = NumberedRows(8);
  // Row 2 never reaches the writer, so record indexes and rows part from there on. Row 4 is
  // refused when its batch (rows 1, 3, 4) is sent, row 8 only when the writer finishes.
  writer.FailSetValue = [](int i, const TValueText& v) { return i == 1 && v == "v2"; };
  writer.FailWrite = [](const auto& r) {
    return r[0] == TValueText("4") || r[0] == TValueText("8");
  };
  std::vector<std::string> errors;
  Converter.Status.OnError = [&] { errors.push_back(Converter.Status.LastError); };
  Converter.Execute();
  EXPECT_EQ(Converter.Status.ErrorCount, 3);
  EXPECT_EQ(writer.Records.size(), 5u);
  EXPECT_EQ(Converter.Status.Converted, 5);
  // The four texts are the three failures followed by the bad-file notice.
  ASSERT_EQ(errors.size(), 4u);
  // The refused row is reported at its own row, 4, not at its place in the batch.
  EXPECT_EQ(errors[1],
            "Write Data Error, at:  Row 4\r\nCol: 0  Value: 4  Length: 1\r\n"
            "Col: 1  Value: v4  Length: 2\r\n\r\nrefused 4");
  EXPECT_EQ(errors[2],
            "Write Data Error, at:  Row 8\r\nCol: 0  Value: 8  Length: 1\r\n"
            "Col: 1  Value: v8  Length: 2\r\n\r\nrefused 8");
  EXPECT_EQ(errors[3], "On record index 8, Please see the Bad File: /tmp/memory_bad.csv.");
  // Row 2 goes to the bad file as the current row; the refused rows 4 and 8 are appended as lines.
  EXPECT_EQ(Item.BadFile().Events,
            (std::vector<std::string>{"BindReader", "StartCreate", "WriteCurrentRow",
                                      "AppendLine:4", "AppendLine:8", "EndCreate"}));
  EXPECT_EQ(CountLog("DataWriter.Write  Row 8: refused 8"), 1);
  // The item still ends with its closing counts.
  EXPECT_EQ(Recorder.Events.back(), "End");
}

// 2 failures are allowed. The batch writer refuses a batch of three rows at once, and counting
// each of them exceeds the limit.
TEST_F(RecordConverter, TheErrorLimitCountsEveryRowOfARefusedBatch) {
  TBatchMemoryWriter writer;
  Item.UseWriter = &writer;
  Item.MemoryReader.Rows = NumberedRows(9);
  Item.Errors = 2;
  writer.FailWrite = [](const auto&) { return true; };
  Converter.Execute();
  // The first batch's three refused rows exceed the limit: no row after it is read.
  EXPECT_EQ(Converter.Status.ErrorCount, 3);
  // DataIndex stays at 3, because no row after the first batch is read.
  EXPECT_EQ(Converter.DataIndex, 3);
  EXPECT_EQ(Converter.Status.StopReason, "Maxinum error count (2) exceeded. ");
}

// A prepare failure propagates before the bad file is touched or the reader is opened.
TEST_F(RecordConverter, PrepareFailurePropagatesAfterFinishing) {
  Item.FailPrepare = true;
  EXPECT_THROW(Converter.Execute(), std::runtime_error);
  EXPECT_TRUE(Item.BadFile().Events.empty());
  EXPECT_FALSE(Item.MemoryReader.Opened);
}

// Row 1 fails its write, and then AfterWork fails. The item throws after the bad-file notice is
// set, raises no End event and still closes the reader.
TEST_F(RecordConverter, AFinalFlushThatFailsFailsTheItemAfterTheBadFileNotice) {
  Item.MemoryReader.Rows = NumberedRows(2);
  Item.MemoryWriter.FailWrite = [](const auto& r) { return r[0] == TValueText("1"); };
  Item.MemoryWriter.FailAfterWork = true;
  EXPECT_THROW(Converter.Execute(), std::runtime_error);
  EXPECT_EQ(Converter.Status.LastError,
            "On record index 2, Please see the Bad File: /tmp/memory_bad.csv.");
  EXPECT_EQ(CountEvents("End"), 0);
  EXPECT_TRUE(Item.MemoryReader.Closed);
}
