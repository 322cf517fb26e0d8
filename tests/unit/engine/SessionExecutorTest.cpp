// The session executor: item results, the closing summary and the batch outputer.
#include <gtest/gtest.h>

#include "EngineFakes.h"
#include "engine/UBatchOutputer.h"
#include "engine/UConvertSessionExecutor.h"

namespace {

// Stores each batch-outputer call as one text in Calls, so a test can compare the whole call
// sequence with one expected list; ShowMessage records nothing, so messages never appear in that
// sequence.
class RecordingBatchOutputer : public TBatchOutputer {
 public:
  std::vector<std::string> Calls;
  void BeginItem(const std::string& name) override { Calls.push_back("Begin " + name); }
  void SetResult(const std::string& result) override { Calls.push_back("Result " + result); }
  void SetConverted(int n) override { Calls.push_back("Converted " + std::to_string(n)); }
  void EndItem(const std::string& name) override { Calls.push_back("End " + name); }
  void Start() override { Calls.push_back("Start"); }
  void SetItemTotal(int n) override { Calls.push_back("Items " + std::to_string(n)); }
  void Finish(int n) override { Calls.push_back("Finish " + std::to_string(n)); }
  void ShowMessage(const std::string&) override {}
};

// Bundles an in-memory session, a recording outputer, a recording batch outputer and an executor.
// The executor is declared last, so it is destroyed first, before the objects it holds pointers
// to.
struct ExecutorRun {
  TMemorySession Session;
  TRecordingOutputer Outputer;
  RecordingBatchOutputer Batch;
  TConvertSessionExecutor Executor;
  bool Result = false;

  // Wires the session and both outputers into the executor before Execute runs, then keeps
  // Execute's return value in Result for the test to check.
  void Run() {
    Executor.SetSession(&Session);
    Executor.SetOutputer(&Outputer);
    Executor.SetBatchOutputer(&Batch);
    Result = Executor.Execute();
  }
};

// Builds an item with only a name and NumberedRows(rows). Every other field keeps its default, so
// each test switches on one behaviour itself by setting FailPrepare, FailConfig, FailWrite or
// WritesData.
TMemorySession::TItemSpec Spec(const std::string& name, int rows) {
  TMemorySession::TItemSpec spec;
  spec.Name = name;
  spec.Rows = NumberedRows(rows);
  return spec;
}

}  // namespace

// With no items, Execute still returns true, and the outputer shows only the start line, a record
// total of zero and the end line.
TEST(SessionExecutor, NoItemsGivesOnlyStartTotalAndEnd) {
  ExecutorRun run;
  run.Run();
  EXPECT_TRUE(run.Result);
  EXPECT_EQ(run.Outputer.Lines,
            (std::vector<std::string>{"Start Convert", "Total Convert Records: 0", "End Convert"}));
}

// A failed preparation does not make Execute return false. The lines carry the failure, the chain
// of where it was raised and the exception's message, and with one item no table summary follows.
TEST(SessionExecutor, SingleFailedItemHasNoSummaryLines) {
  ExecutorRun run;
  auto spec = Spec("dbo.orders", 3);
  spec.FailPrepare = true;
  run.Session.Items = {spec};
  run.Run();
  EXPECT_TRUE(run.Result);
  EXPECT_EQ(run.Outputer.Lines,
            (std::vector<std::string>{
                "Start Convert", "Convert Failed",
                "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
                "source table is gone", "Total Convert Records: 0", "End Convert"}));
}

TEST(SessionExecutor, ConfigureFailureNamesTheItemByIndexAndTheRestStillRun) {
  ExecutorRun run;
  auto broken = Spec("dbo.b", 2);
  broken.FailConfig = true;
  run.Session.Items = {Spec("dbo.a", 2), broken, Spec("dbo.c", 3)};
  run.Run();
  const auto& lines = run.Outputer.Lines;
  // The last eight lines are the record total, the end line and the table summary, compared as one
  // block.
  std::vector<std::string> tail(lines.end() - 8, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Total Convert Records: 5", "End Convert",
                                            "Total 3 tables", "Converted 3 tables",
                                            "Succeeded 2 tables", "Failed (partly) 1 tables",
                                            "Failed (partly) tables:", "Item on index: 1"}));
  // Only items that succeeded are reported back to the session, so dbo.b is absent.
  EXPECT_EQ(run.Session.Succeeded, (std::vector<std::string>{"dbo.a", "dbo.c"}));
  // The failed item's batch entry has a result but no converted count.
  EXPECT_EQ(run.Batch.Calls,
            (std::vector<std::string>{"Start", "Items 3", "Begin dbo.a", "Result Success",
                                      "Converted 2", "End target", "Begin dbo.b", "Result Failed",
                                      "End target", "Begin dbo.c", "Result Success", "Converted 3",
                                      "End target", "Finish 5"}));
}

// FailWrite rejects the one row whose first value is "2", leaving 3 converted rows for dbo.a. With
// Source set to "Table", the summary counts "files" rather than "tables".
TEST(SessionExecutor, ItemsWithFailedRecordsArePartly) {
  ExecutorRun run;
  auto spec = Spec("dbo.a", 4);
  spec.FailWrite = [](const auto& r) { return r[0] == TValueText("2"); };
  run.Session.Items = {spec, Spec("dbo.b", 1)};
  run.Session.Source = "Table";
  run.Run();
  // Calls run Start, Items 2, Begin dbo.a, so indexes 3 and 4 hold the first item's result and
  // converted count.
  EXPECT_EQ(run.Batch.Calls[3], "Result Partly");
  EXPECT_EQ(run.Batch.Calls[4], "Converted 3");
  const auto& lines = run.Outputer.Lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Failed (partly) 1 files"), lines.end());
  // The total is the 3 rows dbo.a kept plus the 1 row of dbo.b.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Total Convert Records: 4"), lines.end());
}

// The close-file hint appears for "I/O error 32" with or without surrounding spaces, but not when
// a period follows the number.
TEST(SessionExecutor, SharingViolationGetsTheCloseFileHint) {
  struct Case {
    std::string message;
    bool hint;
  };
  for (const Case& c :
       {Case{" I/O error 32 ", true}, Case{"I/O error 32", true}, Case{"I/O error 32.", false}}) {
    ExecutorRun run;
    run.Session.Items = {Spec("dbo.a", 1)};
    // An item whose preparation fails with the case's message.
    struct FailingItem : TMemoryItem {
      std::string Message;
      void Prepare() override { throw std::runtime_error(Message); }
    };
    run.Executor.SetSession(&run.Session);
    run.Executor.SetOutputer(&run.Outputer);
    FailingItem item;
    item.Message = c.message;
    // The item goes to the executor's converter directly, so the failure comes from its Prepare
    // rather than from the session's specs. No batch outputer is set here.
    run.Executor.Converter->SetItem(&item);
    run.Executor.Execute();
    const auto& lines = run.Outputer.Lines;
    bool hinted =
        std::find(lines.begin(), lines.end(),
                  "Please close data file if it is opened in other application.") != lines.end();
    EXPECT_EQ(hinted, c.hint) << "message [" << c.message << "]";
  }
}

// Five items of 10 rows each; the stop comes while item index 1 has converted 4 rows. That gives
// 10 + 4 = 14 records, 2 converted tables, and the stopped table counted as failed (partly).
TEST(SessionExecutor, StopDuringTheSecondOfFiveItems) {
  ExecutorRun run;
  for (int i = 0; i < 5; ++i) run.Session.Items.push_back(Spec("t" + std::to_string(i), 10));
  run.Executor.Converter->Status.OnProgress = nullptr;
  run.Executor.SetSession(&run.Session);
  run.Executor.SetOutputer(&run.Outputer);
  run.Executor.SetBatchOutputer(&run.Batch);
  // The outputer attaches its handlers during Execute; stop from inside the loop through it.
  struct StoppingOutputer : TRecordingOutputer {
    TMemorySession* Session = nullptr;
    TConvertSessionExecutor* Executor = nullptr;
    // Called on progress; it stops the executor once the second item, index 1, has converted
    // exactly 4 records.
    void DoProgress() override {
      if (Session->Current == 1 && Status->Converted == 4) Executor->Stop();
    }
  } outputer;
  outputer.Session = &run.Session;
  outputer.Executor = &run.Executor;
  // This replaces the recording outputer set above, so the lines are read from outputer and not
  // from run.Outputer.
  run.Executor.SetOutputer(&outputer);
  EXPECT_TRUE(run.Executor.Execute());
  const auto& lines = outputer.Lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Stopped"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Converted 2 tables"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Failed (partly) 1 tables"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Total Convert Records: 14"), lines.end());
  EXPECT_EQ(run.Session.Current, 1) << "items three to five never start";
  EXPECT_FALSE(run.Executor.Stopped) << "cleared when the loop ends";
}

// dbo.b has 5 rows but writes no data. Calls are Start, Items 2, then dbo.a's Begin, Result,
// Converted and End at indexes 2 to 5, then dbo.b's Begin at 6, so dbo.b's result and count sit at
// indexes 7 and 8. The total of 3 comes from dbo.a alone.
TEST(SessionExecutor, StructureOnlyItemSucceedsWithoutRecords) {
  ExecutorRun run;
  auto structureOnly = Spec("dbo.b", 5);
  structureOnly.WritesData = false;
  run.Session.Items = {Spec("dbo.a", 3), structureOnly};
  run.Run();
  EXPECT_EQ(run.Batch.Calls[7], "Result Success");
  EXPECT_EQ(run.Batch.Calls[8], "Converted 0");
  const auto& lines = run.Outputer.Lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Total Convert Records: 3"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Succeeded 2 tables"), lines.end());
}

// An outputer that is a plain TOutputer, not a conversion outputer, makes Execute return false
// after writing exactly one line to it.
TEST(SessionExecutor, ExecuteReturnsFalseWhenTheOutputerIsNotAConversionOutputer) {
  struct PlainOutputer : TOutputer {
    std::vector<std::string> Lines;
    void Attach() override {}
    void Output(const std::string& text) override { Lines.push_back(text); }
  } outputer;
  TMemorySession session;
  TConvertSessionExecutor executor;
  executor.SetSession(&session);
  executor.SetOutputer(&outputer);
  EXPECT_FALSE(executor.Execute());
  ASSERT_EQ(outputer.Lines.size(), 1u);
}
