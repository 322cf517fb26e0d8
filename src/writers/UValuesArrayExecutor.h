// The multi-row insert strategy: rows are written inline into one INSERT of up to 100 rows. When
// the server refuses a batch, its rows are tried one by one, so only the rows that fail on their
// own are lost; their values become the failed-rows text for the bad-record file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "writers/UDBWriteExecutor.h"
#include "writers/UInlineRow.h"
#include "writers/USqlTemplate.h"

class TValuesArrayExecutor : public TDBWriteExecutor {
 public:
  void Start() override;
  void Finish() override;
  void Execute(int recordIndex) override;
  void SetValue(int recordIndex, int valueIndex, const TValueText& text) override;
  void BeginRow() override;

  // Statements sent so far in this run, single-row retries included (for tests and benchmarks).
  int StatementsSent() const { return FStatementsSent; }

 private:
  void Send();
  // Sends the rows of a refused batch one by one; raises with the errors of those that fail.
  void RetryRowByRow();

  TSqlTemplate FRowTemplate;  // one row: "\r\n (" + values + ") "
  std::string FHead;          // "insert into ... (...) \r\n  values"
  TInlineRow FRow;
  std::string FStatement;                             // head and the pending rows
  std::vector<std::pair<size_t, size_t>> FRowSpans;   // each pending row's text in FStatement
  std::vector<std::vector<TValueText>> FRowValues;    // each pending row's values
  size_t FPendingRows = 0;
  int FStatementsSent = 0;
};
