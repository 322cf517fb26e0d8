// The read-ahead thread and a stop request of the run: once a signal asked the run to stop, the
// thread fetches no further and the reader gets the end of the rows after the few already read.
#include <gtest/gtest.h>

#include <csignal>

#include "dac/UDacConnection.h"
#include "dac/URowReadAhead.h"
#include "platform/UStopRequest.h"

namespace {

// A result far longer than any test reads.
class TEndlessCursor : public TDacCursor {
 public:
  bool HasResultSet() const override { return true; }
  const std::vector<TDacColumn>& Columns() const override { return FColumns; }
  bool Fetch(TDacRow& row) override {
    if (Fetched == Limit) return false;
    row.Clear();
    row.AddValue(std::to_string(++Fetched));
    return true;
  }
  long long RowsAffected() const override { return -1; }
  void Close() override {}

  long long Fetched = 0;
  const long long Limit = 1000000;

 private:
  std::vector<TDacColumn> FColumns{TDacColumn{"n"}};
};

struct TStopRequestReset {
  ~TStopRequestReset() { TStopRequest::Reset(); }
};

}  // namespace

TEST(ReadAheadStop, AStopRequestEndsTheRowsAfterThoseAlreadyRead) {
  TStopRequestReset reset;
  TEndlessCursor cursor;
  TReadAheadLimits limits;
  limits.BlockRows = 10;
  limits.BlocksAhead = 2;
  TRowReadAhead reading(cursor, limits);
  ASSERT_GT(reading.Next().Count, 0u);
  TStopRequest::Request(SIGTERM);
  long long after = 0;
  for (;;) {
    TRowBlock& block = reading.Next();
    after += static_cast<long long>(block.Count);
    if (block.End) break;
  }
  reading.Stop();
  // At most the blocks that were waiting and the one being filled; never the rest of the result.
  EXPECT_LE(after, static_cast<long long>(limits.BlockRows * (limits.BlocksAhead + 1)));
  EXPECT_LT(cursor.Fetched, cursor.Limit);
}
