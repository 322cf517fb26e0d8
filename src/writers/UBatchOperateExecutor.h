// The array strategy: rows are bound as parameters of one prepared multi-row insert of up to 1000
// rows (fewer when the table is so wide that the server's limit of 65535 parameters would be
// passed). A refused batch is written row by row, so only the rows that fail on their own are lost.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "writers/UDBWriteExecutor.h"
#include "writers/UParamValueBinder.h"

class TUniQuery;

class TBatchOperateExecutor : public TDBWriteExecutor {
 public:
  TBatchOperateExecutor();
  ~TBatchOperateExecutor() override;

  void Start() override;
  void Finish() override;
  void Execute(int recordIndex) override;
  void SetValue(int recordIndex, int valueIndex, const TValueText& text) override;
  void BeginRow() override;

 private:
  // The insert of rows rows, the parameters of row k named after it.
  std::string InsertOfRows(size_t rows) const;
  // Binds the pending rows into a query of that many rows and runs it.
  void Send();
  void RetryRowByRow();

  TParamValueBinder FBinder;
  std::unique_ptr<TUniQuery> FBatchQuery;  // prepared for a full batch
  std::unique_ptr<TUniQuery> FRowQuery;    // one row, for retries
  std::vector<std::vector<TValueText>> FRowValues;
  std::vector<TValueText> FCurrent;
  size_t FPendingRows = 0;
};
