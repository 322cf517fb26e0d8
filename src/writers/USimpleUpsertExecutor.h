// The two-statement upsert: for every row an update with the values written inline, and when it
// touched no row, an insert of the row.
#pragma once

#include "writers/UDBWriteExecutor.h"
#include "writers/UInlineRow.h"
#include "writers/USqlTemplate.h"

class TSimpleUpsertExecutor : public TDBWriteExecutor {
 public:
  void Start() override;
  void Finish() override {}
  void Execute(int recordIndex) override;
  void SetValue(int recordIndex, int valueIndex, const TValueText& text) override;
  void BeginRow() override;

 private:
  TSqlTemplate FUpdate;
  TSqlTemplate FInsert;
  TInlineRow FRow;
};
