// Update, else insert.
#include "writers/USimpleUpsertExecutor.h"

#include "writers/USqlCreator.h"

void TSimpleUpsertExecutor::Start() {
  // Rows go one at a time: each record runs its own update and, when needed, its own insert.
  FBatchSize = 1;
  Creator().Prepare();
  FUpdate = Creator().UpdateTemplate();
  FInsert = Creator().InsertTemplate();
  BeginRow();
}

void TSimpleUpsertExecutor::BeginRow() { FRow.Reset(Creator().FieldCount()); }

void TSimpleUpsertExecutor::SetValue(int recordIndex, int valueIndex, const TValueText& text) {
  FRow.Set(Creator(), valueIndex, text);
}

void TSimpleUpsertExecutor::Execute(int recordIndex) {
  FRow.Complete(Creator());
  // Both statements are rendered before BeginRow resets the row for the next record.
  std::string update = FUpdate.Render(FRow.Texts());
  std::string insert = FInsert.Render(FRow.Texts());
  BeginRow();
  RunRefusable([&] {
    // An update that touched no row means no row has that key, so the insert follows.
    if (RunStatement(update) == 0) RunStatement(insert);
  });
}
