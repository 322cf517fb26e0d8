// Prepared multi-row inserts.
#include "writers/UBoundRowsExecutor.h"

#include <stdexcept>

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "platform/UPlatformError.h"
#include "writers/URefusedRowSearch.h"
#include "writers/URefusedRows.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteFault.h"
#include "writers/UWriteValueText.h"

namespace {

// A batch is sent early once its rows' values take this much, so that large values do not pile
// up (bound, and kept for a retry) while a batch waits for its rows.
constexpr size_t kBatchBytes = 8 * 1024 * 1024;

}  // namespace

TBoundRowsExecutor::TBoundRowsExecutor() = default;
TBoundRowsExecutor::~TBoundRowsExecutor() = default;

std::string TBoundRowsExecutor::InsertOfRows(size_t rows) const {
  // "insert into T (F...) \r\n  values" followed by the rows; the keyword is the last "values"
  // before the first value's expression (field names may hold the word too).
  std::string head = Creator().InsertTemplate().Pieces().front();
  size_t values = head.rfind("values");
  if (values == std::string::npos) throw std::logic_error("Not an insert statement: " + head);
  std::string sql = head.substr(0, values + 6);
  for (size_t row = 0; row < rows; ++row) {
    sql += row == 0 ? " (" : ",(";
    for (int i = 0; i < Creator().FieldCount(); ++i) {
      if (i > 0) sql += ",";
      // The field's expression (a date field keeps its string-to-date function and pattern)
      // around the parameter of this row.
      const std::string& expression = Creator().ParamExpression(i);
      std::string marker = ":" + Creator().ParamName(i);
      size_t at = expression.find(marker);
      sql += expression.substr(0, at) + ":r" + std::to_string(row) + "_" + std::to_string(i) +
             expression.substr(at + marker.size());
    }
    sql += ")";
  }
  return sql;
}

void TBoundRowsExecutor::StartBatches() {
  FBatchQuery = std::make_unique<TUniQuery>(&Connection());
  FBatchQuery->SetSQL(InsertOfRows(FBatchSize));
  FBatchQuery->Prepare();
  FRowQuery = std::make_unique<TUniQuery>(&Connection());
  FRowQuery->SetSQL(InsertOfRows(1));
  FInsert = Creator().InsertTemplate();
  FPending.SetWidth(static_cast<size_t>(Creator().FieldCount()));
  FStatementsSent = 0;
  FFailedRowText.clear();
  BeginRow();
}

TUniParam& TBoundRowsExecutor::Slot(size_t row, int valueIndex) {
  return FBatchQuery->Params()[static_cast<int>(row * FCurrent.size() + valueIndex)];
}

// Only marks the values unset: a value keeps its text's storage for the next row to overwrite,
// where emptying every value allocated its text again row after row.
void TBoundRowsExecutor::BeginRow() {
  size_t fields = static_cast<size_t>(Creator().FieldCount());
  if (FCurrent.size() != fields) FCurrent.assign(fields, std::nullopt);
  FCurrentSet.assign(fields, 0);
}

void TBoundRowsExecutor::SetValue(int recordIndex, int valueIndex, const TValueText& text) {
  if (valueIndex < 0 || valueIndex >= static_cast<int>(FCurrent.size()))
    throw std::logic_error("Value index out of range: " + std::to_string(valueIndex));
  // Converted now, so that a value its field cannot take fails this record only.
  FCurrentSet[valueIndex] = 0;
  BindValue(Slot(FPending.Count(), valueIndex), valueIndex, text);
  FCurrent[valueIndex] = text;
  FCurrentSet[valueIndex] = 1;
}

void TBoundRowsExecutor::Execute(int recordIndex) {
  // A value the reader did not give is NULL.
  for (size_t i = 0; i < FCurrent.size(); ++i) {
    if (FCurrentSet[i]) continue;
    FCurrent[i].reset();
    BindValue(Slot(FPending.Count(), static_cast<int>(i)), static_cast<int>(i), std::nullopt);
  }
  FPending.Add(FCurrent, recordIndex);
  BeginRow();
  if (FPending.Count() == static_cast<size_t>(FBatchSize) || FPending.Bytes() >= kBatchBytes)
    Send();
}

void TBoundRowsExecutor::Finish() {
  if (!FPending.Empty()) Send();
  FBatchQuery.reset();
  FRowQuery.reset();
}

void TBoundRowsExecutor::Send() {
  struct TClearPending {
    TPendingRows& Rows;
    ~TClearPending() { Rows.Clear(); }
  } clearPending{FPending};
  FFailedRowText.clear();
  ++FStatementsSent;
  try {
    RunRefusable([this] {
      if (FPending.Count() == static_cast<size_t>(FBatchSize))
        FBatchQuery->ExecSQL();
      else
        SendShortBatch();
    });
  } catch (const EWriteFault&) {
    throw;
  } catch (const std::exception&) {
    FindRefusedRows(
        FPending, [this](size_t first, size_t count) { SendRows(first, count); },
        [this](size_t row) {
          ++FStatementsSent;
          std::vector<TValueText> values = FPending.Row(row);
          try {
            for (int i = 0; i < Creator().FieldCount(); ++i)
              BindValue(FRowQuery->Params()[i], i, values[i]);
            FRowQuery->ExecSQL();
          } catch (const std::exception& e) {
            throw EQuillmoorError(StatementWithValues(FInsert, values) + "\r\n" + e.what());
          }
        });
  }
}

// The last, shorter batch: its own statement, the values taken over from the batch's.
void TBoundRowsExecutor::SendShortBatch() {
  TUniQuery rest(&Connection());
  rest.SetSQL(InsertOfRows(FPending.Count()));
  for (int i = 0; i < rest.Params().Count(); ++i) {
    const TUniParam& bound = FBatchQuery->Params()[i];
    TUniParam& param = rest.Params()[i];
    param.SetDataType(bound.GetDataType());
    switch (bound.GetKind()) {
      case TParamValueKind::Bytes:
        param.SetAsBytes(bound.GetText());
        break;
      case TParamValueKind::Integer:
        param.SetAsInteger(bound.GetInteger());
        break;
      case TParamValueKind::Boolean:
        param.SetAsBoolean(bound.GetBoolean());
        break;
      case TParamValueKind::Float:
        param.SetAsFloat(bound.GetFloat());
        break;
      default:
        param.SetAsValueText(bound.AsValueText());
        break;
    }
  }
  rest.ExecSQL();
}

void TBoundRowsExecutor::SendRows(size_t first, size_t count) {
  ++FStatementsSent;
  const int fields = Creator().FieldCount();
  TUniQuery rows(&Connection());
  rows.SetSQL(InsertOfRows(count));
  for (size_t row = 0; row < count; ++row) {
    std::vector<TValueText> values = FPending.Row(first + row);
    for (int i = 0; i < fields; ++i)
      BindValue(rows.Params()[static_cast<int>(row) * fields + i], i, values[i]);
  }
  rows.ExecSQL();
}
