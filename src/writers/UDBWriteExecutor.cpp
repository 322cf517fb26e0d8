// What the write strategies share.
#include "writers/UDBWriteExecutor.h"

#include <stdexcept>

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "platform/UPlatformError.h"
#include "writers/UPendingRows.h"
#include "writers/URefusedRowSearch.h"
#include "writers/URefusedRows.h"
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

void TDBWriteExecutor::RunRowInline(const TSqlTemplate& statement,
                                    const std::vector<TValueText>& values) const {
  std::string sql;
  try {
    std::vector<std::string> texts(values.size());
    for (size_t i = 0; i < values.size(); ++i)
      Creator().AppendValueSql(texts[i], static_cast<int>(i), values[i]);
    sql = statement.Render(texts);
    Connection().ExecSQL(sql);
  } catch (const std::exception& e) {
    if (sql.empty()) sql = StatementWithValues(statement, values);
    throw EQuillmoorError(sql + "\r\n" + e.what());
  }
}

void TDBWriteExecutor::FindRefusedRows(const TPendingRows& rows, const TSendRows& sendRows,
                                       const TSendRow& sendRow, bool stopAtLimit) {
  FFailedRowText.clear();
  std::vector<TRefusedRow> refused;
  auto refusedRow = [&](size_t row, const std::string& message) {
    std::vector<TValueText> values = rows.Row(row);
    if (!FFailedRowText.empty()) FFailedRowText += "\r\n";
    FFailedRowText += BadFileLine(values);
    refused.push_back({rows.RecordIndex(row), std::move(values), message});
  };
  auto limitReached = [&] {
    return stopAtLimit && FRefusalsAllowed >= 0 &&
           refused.size() > static_cast<size_t>(FRefusalsAllowed);
  };
  size_t leftOut = SearchRefusedRows(
      rows.Count(),
      [&](size_t first, size_t count) { RunRefusable([&] { sendRows(first, count); }); },
      [&](size_t row) { RunRefusable([&] { sendRow(row); }); }, refusedRow, limitReached);
  if (!refused.empty()) throw ERowsRefused(std::move(refused), static_cast<int>(leftOut));
}
