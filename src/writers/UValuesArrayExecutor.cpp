// Inserts of 100 rows.
#include "writers/UValuesArrayExecutor.h"

#include "dac/UUniParams.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteValueText.h"

void TValuesArrayExecutor::Start() {
  FBatchSize = 100;
  Creator().Prepare();
  StartBatches();
}

void TValuesArrayExecutor::BindValue(TUniParam& param, int valueIndex, const TValueText& text) {
  switch (Creator().ConvertValue(valueIndex, text, FText)) {
    case TSqlValueKind::Null: param.SetNull(ftUnknown); break;
    case TSqlValueKind::Bytes: param.SetAsBytes(BinaryValueBytes(FText)); break;
    default: param.SetAsString(FText); break;
  }
}
