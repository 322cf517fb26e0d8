// Finding the refused rows of a batch by halving: exactly the rows that fail alone are reported,
// in order, and a lone refused row costs about 2 * log2(batch) sends, not one per row.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

#include "writers/URefusedRowSearch.h"
#include "writers/UWriteFault.h"

namespace {

struct TSearchResult {
  std::vector<size_t> Refused;
  std::vector<std::string> Messages;
  int Sends = 0;
};

// A batch of count rows of which the rows in bad are refused wherever they are sent.
TSearchResult Search(size_t count, const std::set<size_t>& bad) {
  TSearchResult result;
  auto sendRows = [&](size_t first, size_t rows) {
    ++result.Sends;
    for (size_t row = first; row < first + rows; ++row)
      if (bad.count(row)) throw std::runtime_error("batch refused");
  };
  auto sendRow = [&](size_t row) {
    ++result.Sends;
    if (bad.count(row)) throw std::runtime_error("row " + std::to_string(row) + " refused");
  };
  SearchRefusedRows(count, sendRows, sendRow, [&](size_t row, const std::string& message) {
    result.Refused.push_back(row);
    result.Messages.push_back(message);
  });
  return result;
}

}  // namespace

TEST(RefusedRowSearchTest, FindsExactlyTheRefusedRowsInOrder) {
  struct Case {
    size_t count;
    std::set<size_t> bad;
  };
  const Case cases[] = {
      {1, {0}},          {2000, {0}},      {2000, {1999}},       {2000, {999, 1000}},
      {2000, {7, 1500}}, {100, {3, 4, 5}}, {5, {0, 1, 2, 3, 4}}, {2001, {2000}},
  };
  for (const Case& c : cases) {
    TSearchResult result = Search(c.count, c.bad);
    EXPECT_EQ(result.Refused, std::vector<size_t>(c.bad.begin(), c.bad.end())) << c.count;
    for (size_t i = 0; i < result.Refused.size(); ++i)
      EXPECT_EQ(result.Messages[i], "row " + std::to_string(result.Refused[i]) + " refused");
  }
}

TEST(RefusedRowSearchTest, ALoneRefusedRowCostsAboutTwiceLog2OfTheBatch) {
  for (size_t count : {2u, 100u, 2000u, 2048u}) {
    for (size_t row : {size_t{0}, count / 3, count - 1}) {
      TSearchResult result = Search(count, {row});
      double bound = 2 * std::ceil(std::log2(static_cast<double>(count))) + 1;
      EXPECT_LE(result.Sends, bound) << "row " << row << " of " << count;
    }
  }
}

TEST(RefusedRowSearchTest, AFaultOfTheItemEndsTheSearch) {
  int sends = 0;
  auto fault = [&](size_t, size_t) {
    ++sends;
    throw EWriteFault("Lost connection to the PostgreSQL server");
  };
  EXPECT_THROW(SearchRefusedRows(
                   100, fault, [&](size_t) { fault(0, 1); }, [](size_t, const std::string&) {}),
               EWriteFault);
  EXPECT_EQ(sends, 1);
}

// Stopped at the refusal that reaches a limit, the search keeps exactly the rows before that row
// (as one statement per row would have) and leaves every row after it unsent.
TEST(RefusedRowSearchTest, StopsAtTheRefusalThatReachesTheLimit) {
  struct Case {
    size_t count;
    std::set<size_t> bad;
    size_t stopAfter;  // refusals
  };
  const Case cases[] = {{16, {3, 7, 9}, 2},
                        {2000, {0, 1999}, 1},
                        {100, {50, 51, 52}, 3},
                        {9, {8}, 1},
                        {2001, {5, 1000}, 2}};
  for (const Case& c : cases) {
    std::set<size_t> kept;
    std::vector<size_t> refused;
    auto sendRows = [&](size_t first, size_t rows) {
      for (size_t row = first; row < first + rows; ++row)
        if (c.bad.count(row)) throw std::runtime_error("batch refused");
      for (size_t row = first; row < first + rows; ++row) kept.insert(row);
    };
    auto sendRow = [&](size_t row) { sendRows(row, 1); };
    size_t leftOut = SearchRefusedRows(
        c.count, sendRows, sendRow, [&](size_t row, const std::string&) { refused.push_back(row); },
        [&] { return refused.size() >= c.stopAfter; });
    std::vector<size_t> expectedRefused(c.bad.begin(), c.bad.end());
    expectedRefused.resize(c.stopAfter);
    size_t last = expectedRefused.back();
    std::set<size_t> expectedKept;
    for (size_t row = 0; row < last; ++row)
      if (!c.bad.count(row)) expectedKept.insert(row);
    EXPECT_EQ(refused, expectedRefused) << c.count;
    EXPECT_EQ(kept, expectedKept) << c.count;
    EXPECT_EQ(leftOut, c.count - last - 1) << c.count;
  }
}
