// Multi-row inserts with bound parameters, shared by the values-array and the array strategies:
// up to a batch of rows (fewer when their values pass 8 MB) go into one prepared INSERT whose
// parameters carry the values (so the server parses and plans the statement once per run, not
// once per batch, and no value is ever read as SQL). A batch the server refuses is sent again in
// halves (URefusedRowSearch.h), so that only the rows that fail on their own are lost; their values
// become the failed-rows text for the bad-record file, and the send raises ERowsRefused naming
// each of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "writers/UDBWriteExecutor.h"
#include "writers/UPendingRows.h"
#include "writers/USqlTemplate.h"

class TUniParam;
class TUniQuery;

class TBoundRowsExecutor : public TDBWriteExecutor {
 public:
  TBoundRowsExecutor();
  ~TBoundRowsExecutor() override;

  void Finish() override;
  void Execute(int recordIndex) override;
  void SetValue(int recordIndex, int valueIndex, const TValueText& text) override;
  void BeginRow() override;

  // Statements sent so far in this run, the retries of a refused batch included (for tests and
  // benchmarks).
  int StatementsSent() const { return FStatementsSent; }

 protected:
  // Prepares the insert of a full batch of rows; the strategy's Start calls it after FBatchSize.
  void StartBatches();
  // Sets a parameter from one value by the strategy's rules; raises for a value the field cannot
  // take.
  virtual void BindValue(TUniParam& param, int valueIndex, const TValueText& text) = 0;

 private:
  // The insert of rows rows; row k's parameters are named after it.
  std::string InsertOfRows(size_t rows) const;
  TUniParam& Slot(size_t row, int valueIndex);
  void Send();
  void SendShortBatch();
  // Rows [first, first + count) of the pending batch in an insert of their own.
  void SendRows(size_t first, size_t count);

  std::unique_ptr<TUniQuery> FBatchQuery;  // prepared for a full batch
  std::unique_ptr<TUniQuery> FRowQuery;    // one row, for retries
  TPendingRows FPending;                   // the batch's rows as they came
  TSqlTemplate FInsert;                    // one row with its values inline, for messages
  std::vector<TValueText> FCurrent;
  std::vector<char> FCurrentSet;
  int FStatementsSent = 0;
};
