// What the write strategies share.
#include "writers/UDBWriteExecutor.h"

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "platform/UPlatformError.h"

TUniConnection& TDBWriteExecutor::Connection() const {
  if (FQuery == nullptr || FQuery->GetConnection() == nullptr)
    throw EQuillmoorError("The write strategy has no connection");
  return *FQuery->GetConnection();
}

TSqlCreator& TDBWriteExecutor::Creator() const {
  if (FSqlCreator == nullptr) throw EQuillmoorError("The write strategy has no SQL creator");
  return *FSqlCreator;
}

const std::string& TDBWriteExecutor::FieldName(int valueIndex) const {
  static const std::string none;
  if (FFieldNames == nullptr || valueIndex < 0 || valueIndex >= static_cast<int>(FFieldNames->size()))
    return none;
  return (*FFieldNames)[valueIndex];
}

long long TDBWriteExecutor::RunStatement(const std::string& sql) const {
  try {
    return Connection().ExecSQL(sql);
  } catch (const std::exception& e) {
    throw EQuillmoorError(sql + "\r\n" + e.what());
  }
}
