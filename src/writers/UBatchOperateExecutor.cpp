// Multi-row inserts with bound parameters.
#include "writers/UBatchOperateExecutor.h"

#include <algorithm>

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteValueText.h"

TBatchOperateExecutor::TBatchOperateExecutor() = default;
TBatchOperateExecutor::~TBatchOperateExecutor() = default;

std::string TBatchOperateExecutor::InsertOfRows(size_t rows) const {
  TSqlTemplate insert = Creator().InsertTemplate();
  const std::string& first = insert.Pieces().front();
  size_t values = first.rfind("values");
  std::string sql = first.substr(0, values + 6);
  for (size_t row = 0; row < rows; ++row) {
    sql += row == 0 ? " (" : ",(";
    for (int i = 0; i < Creator().FieldCount(); ++i) {
      if (i > 0) sql += ",";
      // The field's expression (a date field keeps its string-to-date function) with the
      // parameter of this row.
      std::string expression = Creator().ParamExpression(i);
      std::string marker = ":" + Creator().ParamName(i);
      size_t at = expression.find(marker);
      sql += expression.substr(0, at) + ":r" + std::to_string(row) + "_" + std::to_string(i) +
             expression.substr(at + marker.size());
    }
    sql += ")";
  }
  return sql;
}

void TBatchOperateExecutor::Start() {
  Creator().Prepare();
  size_t fields = std::max(1, Creator().FieldCount());
  FBatchSize = static_cast<int>(std::clamp<size_t>(65535 / fields, 1, 1000));
  FBinder.SetSqlCreator(&Creator());
  FBinder.SetSqlServer(LowerCase(Connection().GetProviderName()) == "sql server");
  FBatchQuery = std::make_unique<TUniQuery>(&Connection());
  FBatchQuery->SetSQL(InsertOfRows(FBatchSize));
  FBatchQuery->Prepare();
  FRowQuery = std::make_unique<TUniQuery>(&Connection());
  FRowQuery->SetSQL(InsertOfRows(1));
  FPendingRows = 0;
  FFailedRowText.clear();
  BeginRow();
}

void TBatchOperateExecutor::BeginRow() { FCurrent.assign(Creator().FieldCount(), std::nullopt); }

void TBatchOperateExecutor::SetValue(int recordIndex, int valueIndex, const TValueText& text) {
  try {
    if (valueIndex < 0 || valueIndex >= static_cast<int>(FCurrent.size()))
      throw EQuillmoorError("Value index out of range: " + std::to_string(valueIndex));
    // Converted now, so that a value its field cannot take fails this record only.
    size_t slot = FPendingRows * FCurrent.size() + valueIndex;
    FBinder.Bind((*FBatchQuery).Params()[static_cast<int>(slot)], valueIndex, text, nullptr);
    FCurrent[valueIndex] = text;
  } catch (const std::exception& e) {
    throw EQuillmoorError("TBatchOperateExecutor.SetValue " + FieldName(valueIndex) + "\r\n" +
                          e.what());
  }
}

void TBatchOperateExecutor::Execute(int recordIndex) {
  // Values never set in this row are NULL.
  for (size_t i = 0; i < FCurrent.size(); ++i)
    if (!FCurrent[i])
      FBinder.Bind(FBatchQuery->Params()[static_cast<int>(FPendingRows * FCurrent.size() + i)],
                   static_cast<int>(i), std::nullopt, nullptr);
  if (FRowValues.size() <= FPendingRows) FRowValues.emplace_back();
  FRowValues[FPendingRows].swap(FCurrent);
  ++FPendingRows;
  BeginRow();
  if (FPendingRows == static_cast<size_t>(FBatchSize)) Send();
}

void TBatchOperateExecutor::Finish() {
  if (FPendingRows > 0) Send();
  FBatchQuery.reset();
  FRowQuery.reset();
}

void TBatchOperateExecutor::Send() {
  FFailedRowText.clear();
  struct TClearPending {
    size_t& Rows;
    ~TClearPending() { Rows = 0; }
  } clearPending{FPendingRows};
  try {
    if (FPendingRows == static_cast<size_t>(FBatchSize)) {
      FBatchQuery->ExecSQL();
    } else {
      TUniQuery rest(&Connection());
      rest.SetSQL(InsertOfRows(FPendingRows));
      for (int i = 0; i < rest.Params().Count(); ++i) {
        const TUniParam& bound = FBatchQuery->Params()[i];
        TUniParam& param = rest.Params()[i];
        param.SetDataType(bound.GetDataType());
        if (bound.GetKind() == TParamValueKind::Bytes)
          param.SetAsBytes(bound.GetText());
        else if (bound.GetKind() == TParamValueKind::Integer)
          param.SetAsInteger(bound.GetInteger());
        else if (bound.GetKind() == TParamValueKind::Boolean)
          param.SetAsBoolean(bound.GetBoolean());
        else
          param.SetAsValueText(bound.AsValueText());
      }
      rest.ExecSQL();
    }
  } catch (const std::exception&) {
    RetryRowByRow();
  }
}

void TBatchOperateExecutor::RetryRowByRow() {
  FFailedRowText.clear();
  std::string errors;
  for (size_t row = 0; row < FPendingRows; ++row) {
    try {
      for (int i = 0; i < Creator().FieldCount(); ++i)
        FBinder.Bind(FRowQuery->Params()[i], i, FRowValues[row][i], nullptr);
      FRowQuery->ExecSQL();
    } catch (const std::exception& e) {
      if (!FFailedRowText.empty()) FFailedRowText += "\r\n";
      FFailedRowText += BadFileLine(FRowValues[row]);
      errors += FRowQuery->GetSQL() + "\r\n" + e.what() + "\r\n";
    }
  }
  if (!errors.empty()) throw EQuillmoorError(errors);
}
