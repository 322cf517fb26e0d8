// The conversion item over in-memory source and destination options: the preparation order, the
// shared destination of similar-tables sessions, the row selection and the column check.
#include <gtest/gtest.h>

#include "EngineFakes.h"
#include "engine/UConvertItem.h"
#include "platform/UPlatformError.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UConvertRowsSelectOptions.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestOptions.h"
#include "sessions/USourceOptions.h"

namespace {

class TMemorySourceOptions : public TSourceOptions {
 public:
  TMemoryReader Memory;
  int PrepareReaderCalls = 0;

  void CreateReader() override { Reader = &Memory; }
  void PrepareReader() override { ++PrepareReaderCalls; }
  std::string DescribeSource() const override { return "memory source"; }
  std::string SourceName() const override { return "memory"; }
  void SetItemName(const std::string&) override {}
  std::string ClassName() const override { return "TMemorySourceOptions"; }
};

class TMemoryDestOptions : public TDestOptions {
 public:
  TMemoryWriter Memory;
  int PrepareWriterCalls = 0;
  int RefreshCalls = 0;

  void SaveToFile(const std::string&, const std::string&) override {}
  void LoadFromFile(const std::string&, const std::string&) override {}
  void AfterLoad() override { ++RefreshCalls; }
  void CreateWriters() override {}
  void PrepareWriter() override {
    ++PrepareWriterCalls;
    Writer = &Memory;
  }
  std::string DescribeTarget() const override { return "memory target"; }
  std::string TargetName() const override { return "target"; }
  void SelectAllFields() override {}
  std::string ClassName() const override { return "TMemoryDestOptions"; }
};

class ConvertItem : public ::testing::Test {
 protected:
  void SetUp() override {
    Source.Memory.Names = {"a", "b"};
    Source.Memory.Rows = NumberedRows(5);
    Item.ConvertTypeOptions = Types.get();
    Item.SourceOptions = &Source;
    Item.DestOptions = &Dest;
    Item.RowsSelectOptions = &Rows;
    Item.MiscOptions = &Misc;
  }

  std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  std::unique_ptr<TConvertTypeOptions> Types =
      TConvertTypeOptions::CreateFromConvertType("TableToTable");
  TMemorySourceOptions Source;
  TMemoryDestOptions Dest;
  TConvertRowsSelectOptions Rows;
  TConvertMiscOptions Misc;
  TConvertItem Item;
};

}  // namespace

TEST_F(ConvertItem, PreparesSourceThenDestinationAndChecksColumns) {
  Item.Prepare();
  EXPECT_EQ(Item.Reader, &Source.Memory);
  EXPECT_EQ(Item.Writer, &Dest.Memory);
  EXPECT_EQ(Source.AllColumnNames, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Source.SampleRows.size(), 5u);
  EXPECT_EQ(Source.SelectedColumns, (std::vector<int>{0, 1})) << "no selection means all columns";
  EXPECT_EQ(Dest.RefreshCalls, 1);
  EXPECT_EQ(Dest.PrepareWriterCalls, 1);
  Item.DoAfterDataReaderOpen();  // two columns read, two fields written

  // More columns read than the writer has fields.
  Source.Memory.Names = {"a", "b", "c"};
  Source.Memory.Rows = {{"1", "2", "3"}};
  Source.ClearSelection();
  Item.Prepare();
  EXPECT_EQ(ErrorOf([&] { Item.DoAfterDataReaderOpen(); }),
            "ReadColumnCount: 3 > WriteColumnCount: 2, SourceOptions.SelectedColumnCount: 3, "
            "SourceOptions.OriginColumnCount: 3. ");
}

TEST_F(ConvertItem, ASharedDestinationIsPreparedUntilAnItemBeganWritingIntoIt) {
  Dest.IsSharedTarget = true;
  // The first item fails before it writes, so the second prepares the destination afresh and
  // begins it; the third continues with that writer. The next run's first item starts over.
  const struct {
    bool first, begins, continues;
    int prepared;
  } items[] = {{true, false, false, 1},
               {false, true, false, 2},
               {false, false, true, 2},
               {true, false, false, 3}};
  for (const auto& item : items) {
    Dest.IsFirstItem = item.first;
    Item.Prepare();
    EXPECT_EQ(Item.Writer, &Dest.Memory);
    EXPECT_EQ(Item.ContinuesSharedTarget(), item.continues);
    EXPECT_EQ(Dest.PrepareWriterCalls, item.prepared);
    if (item.begins) Item.SetSharedTargetBegun();
  }
}

TEST_F(ConvertItem, SkippingAsManyRowsAsTheSourceHasFails) {
  Rows.LoadRowsType = "part";
  Rows.SkipRows = 5;
  Rows.LoadRows = 1;
  EXPECT_EQ(ErrorOf([&] { Item.Prepare(); }), "Error: Skip rows (5) >= Total rows (5)");
  // A source that reports no rows never fails the skip test.
  Source.Memory.ReportedTotal = 0;
  Rows.SkipRows = 50;
  EXPECT_NE(ErrorOf([&] { Item.Prepare(); }).rfind("Error: Skip rows", 0), 0u);
  // Any type other than "part" reads every row.
  for (const char* type : {"All", ""}) {
    Rows.LoadRowsType = type;
    Item.Prepare();
    EXPECT_EQ(Item.Reader, &Source.Memory) << type;
  }
}
