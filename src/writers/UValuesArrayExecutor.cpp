// Inserts of up to 100 rows.
#include "writers/UValuesArrayExecutor.h"

#include <algorithm>

#include "dac/UUniParams.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteValueText.h"

void TValuesArrayExecutor::Start() {
  Creator().Prepare();
  // A statement carries at most 65535 parameters: a wide table gets fewer rows per insert.
  size_t fields = std::max(1, Creator().FieldCount());
  FBatchSize = static_cast<int>(std::clamp<size_t>(65535 / fields, 1, 100));
  StartBatches();
}

void TValuesArrayExecutor::BindValue(TUniParam& param, int valueIndex, const TValueText& text) {
  switch (Creator().ConvertValue(valueIndex, text, FText)) {
    case TSqlValueKind::Null:
      param.SetNull(ftUnknown);
      break;
    case TSqlValueKind::Bytes:
      param.SetAsBytes(BinaryValueBytes(FText));
      break;
    default:
      param.SetAsString(FText);
      break;
  }
}
