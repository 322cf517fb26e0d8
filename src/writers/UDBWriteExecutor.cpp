// What the write strategies share.
#include "writers/UDBWriteExecutor.h"

#include <stdexcept>

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "platform/UPlatformError.h"
#include "writers/USqlCreator.h"
#include "writers/USqlTemplate.h"
#include "writers/UWriteTransaction.h"
#include "writers/UWriteValueText.h"

TUniConnection& TDBWriteExecutor::Connection() const {
  if (FQuery == nullptr || FQuery->GetConnection() == nullptr)
    throw std::logic_error("The write strategy has no connection");
  return *FQuery->GetConnection();
}

TSqlCreator& TDBWriteExecutor::Creator() const {
  if (FSqlCreator == nullptr) throw std::logic_error("The write strategy has no SQL creator");
  return *FSqlCreator;
}

const std::string& TDBWriteExecutor::FieldName(int valueIndex) const {
  static const std::string none;
  if (FFieldNames == nullptr || valueIndex < 0 ||
      valueIndex >= static_cast<int>(FFieldNames->size()))
    return none;
  return (*FFieldNames)[valueIndex];
}

void TDBWriteExecutor::RunRefusable(const std::function<void()>& statements) const {
  if (FTransaction != nullptr)
    FTransaction->Run(statements);
  else
    statements();
}

void TDBWriteExecutor::Protect() const {
  if (FTransaction != nullptr) FTransaction->Protect();
}

void TDBWriteExecutor::Kept() const {
  if (FTransaction != nullptr) FTransaction->Kept();
}

void TDBWriteExecutor::Undo(const std::string& refusal) const {
  if (FTransaction != nullptr) FTransaction->Undo(refusal);
}

long long TDBWriteExecutor::RunStatement(const std::string& sql) const {
  try {
    return Connection().ExecSQL(sql);
  } catch (const std::exception& e) {
    throw EQuillmoorError(sql + "\r\n" + e.what());
  }
}

std::string TDBWriteExecutor::StatementWithValues(const TSqlTemplate& statement,
                                                  const std::vector<TValueText>& values) const {
  std::vector<std::string> texts(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    try {
      Creator().AppendValueSql(texts[i], static_cast<int>(i), values[i]);
    } catch (const std::exception&) {
      texts[i].clear();
      if (values[i])
        AppendQuotedSql(texts[i], *values[i]);
      else
        texts[i] = "null";
    }
  }
  return statement.Render(texts);
}
