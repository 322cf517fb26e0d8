// The row-window and column-subset readers over an in-memory reader.
#include <gtest/gtest.h>

#include "platform/UPlatformError.h"
#include "readers/UPartColumnDataReader.h"
#include "readers/UPartRowDataReader.h"

namespace {

// Rows 1..n with the columns "n" (the row number) and "twice".
class CountingReader : public TDataReader {
 public:
  // A reportedTotal of -2 means "report the real row count"; passing -1 makes GetTotalRows return
  // -1, which Convert reads as an unknown total.
  explicit CountingReader(int rows, int reportedTotal = -2)
      : Rows(rows), Total(reportedTotal == -2 ? rows : reportedTotal) {}
  int Rows, Total;
  void Open() override { FRecNo = 1; }
  void Close() override {}
  // GotoIndex only steps forward through Next, so an index at or below the current row leaves the
  // position unchanged.
  void GotoIndex(int index) override {
    while (FRecNo < index) Next();
  }
  // Rows are current while FRecNo is within 1..Rows; with Rows = 5, HasNext turns false once Next
  // moves FRecNo to 6.
  bool HasNext() override { return FRecNo >= 1 && FRecNo <= Rows; }
  void Next() override { ++FRecNo; }
  std::string GetFieldName(int column) const override { return column == 0 ? "n" : "twice"; }
  TValueText GetFieldValue(int column) override {
    return std::to_string(column == 0 ? FRecNo : 2 * FRecNo);
  }
  int GetTotalRows() override { return Total; }
  int GetFieldCount() const override { return 2; }
  std::string GetDesc() const override { return "From Table: counting"; }
  std::string GetBadFileName() const override { return "counting_bad.csv"; }
  std::string ClassName() const override { return "CountingReader"; }
};

// What the record loop does with a reader: position at row 1 when the total is positive, then
// read until the end or until the row number passes a known total.
std::vector<std::string> Convert(TDataReader& reader) {
  std::vector<std::string> seen;
  reader.Open();
  int total = reader.GetTotalRows();
  if (total > 0) reader.GotoIndex(1);
  // With a total of -1 only HasNext ends the loop. Otherwise the loop also stops once the record
  // number passes the total: a window of 5 stops when GetRecNo reaches 6.
  while (reader.HasNext() && !(total != -1 && reader.GetRecNo() > total)) {
    // The number is the wrapper's own record number and the value is the source's, so "1:11" means
    // window row 1 shows source row 11.
    seen.push_back(std::to_string(reader.GetRecNo()) + ":" + *reader.FilteredValue(0));
    reader.Next();
  }
  return seen;
}

}  // namespace

TEST(PartRowDataReader, WindowsOfRows) {
  CountingReader source(100);
  TPartRowDataReader window(&source, 11, 5);
  EXPECT_EQ(window.GetTotalRows(), 5);
  EXPECT_EQ(Convert(window), (std::vector<std::string>{"1:11", "2:12", "3:13", "4:14", "5:15"}));
  // From row 99 only rows 99 and 100 exist, so the window holds 2 rows; starting at 101 it holds
  // none.
  TPartRowDataReader tail(&source, 99, 5);
  EXPECT_EQ(tail.GetTotalRows(), 2);
  TPartRowDataReader beyond(&source, 101, 5);
  EXPECT_EQ(beyond.GetTotalRows(), 0);
}

TEST(PartRowDataReader, AnUncountedSourceStillGetsItsWindow) {
  // The source reports -1, so the window cannot count ahead and relies on its own length to stop
  // after 3 rows.
  CountingReader source(20, -1);
  TPartRowDataReader window(&source, 4, 3);
  EXPECT_EQ(Convert(window), (std::vector<std::string>{"1:4", "2:5", "3:6"}));
  CountingReader shortSource(5, -1);
  // A window of 10 from row 4 of a 5-row source yields only rows 4 and 5.
  TPartRowDataReader past(&shortSource, 4, 10);
  EXPECT_EQ(Convert(past), (std::vector<std::string>{"1:4", "2:5"}));
}

TEST(PartColumnDataReader, MapsColumnsAndReadsMissingOnesEmpty) {
  CountingReader source(3);
  TPartColumnDataReaderAdapter adapter;
  // Each text picks a source column by index, and "-1" maps to no source column. After Next, row 2
  // gives twice = 4 and n = 2, while the unmapped column has an empty name and value. A
  // non-numeric entry such as "x" throws EConvertError.
  TPartColumnDataReader* columns = adapter.GetReader(&source, {"1", "-1", "0"});
  columns->Open();
  columns->Next();
  EXPECT_EQ(columns->GetFieldCount(), 3);
  EXPECT_EQ(columns->GetFieldName(0), "twice");
  EXPECT_EQ(columns->GetFieldName(1), "");
  EXPECT_EQ(*columns->FilteredValue(0), "4");
  EXPECT_EQ(*columns->GetFieldValue(1), "");
  EXPECT_EQ(*columns->FilteredValue(2), "2");
  EXPECT_EQ(columns->GetInfo(),
            "FilterDataReader class TPartColumnDataReader\r\n DataReader class CountingReader\r\n"
            " Desc: From Table: counting");
  EXPECT_THROW(adapter.GetReader(&source, {"x"}), EConvertError);
}
