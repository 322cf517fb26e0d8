// Inserts of up to 1000 rows with the one-row strategy's value rules.
#include "writers/UBatchOperateExecutor.h"

#include <algorithm>

#include "dac/UUniConnection.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "writers/USqlCreator.h"

void TBatchOperateExecutor::Start() {
  Creator().Prepare();
  size_t fields = std::max(1, Creator().FieldCount());
  FBatchSize = static_cast<int>(std::clamp<size_t>(65535 / fields, 1, 1000));
  FBinder.SetSqlCreator(&Creator());
  FBinder.SetSqlServer(LowerCase(Connection().GetProviderName()) == "sql server");
  StartBatches();
}

void TBatchOperateExecutor::BindValue(TUniParam& param, int valueIndex, const TValueText& text) {
  try {
    FBinder.Bind(param, valueIndex, text, nullptr);
  } catch (const std::exception& e) {
    throw EQuillmoorError("TBatchOperateExecutor.SetValue " + FieldName(valueIndex) + "\r\n" +
                          e.what());
  }
}
