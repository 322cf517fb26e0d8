// Multi-row inserts of 100 rows.
#include "writers/UValuesArrayExecutor.h"

#include "dac/UUniConnection.h"
#include "platform/UPlatformError.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteValueText.h"

void TValuesArrayExecutor::Start() {
  FBatchSize = 100;
  Creator().Prepare();
  TSqlTemplate insert = Creator().InsertTemplate();
  // The insert reads "insert into T (F...) \r\n  values (E1,...,En) ": the head ends with the
  // last "values" of its first piece; the rest of that piece opens each row.
  const std::string& first = insert.Pieces().front();
  size_t values = first.rfind("values");
  if (values == std::string::npos) throw EQuillmoorError("Not an insert statement: " + first);
  FHead = first.substr(0, values + 6);
  std::string rowOpening = "\r\n" + first.substr(values + 6);
  FRowTemplate = TSqlTemplate::Build(Creator().FieldCount(), [&](const auto& expressions) {
    std::string row = rowOpening;
    for (size_t i = 0; i < expressions.size(); ++i) {
      if (i > 0) row += ",";
      row += expressions[i];
    }
    return row + insert.Pieces().back();
  });
  FRow.Reset(Creator().FieldCount());
  FStatement.clear();
  FRowSpans.clear();
  FPendingRows = 0;
  FStatementsSent = 0;
  FFailedRowText.clear();
}

void TValuesArrayExecutor::BeginRow() { FRow.Reset(Creator().FieldCount()); }

void TValuesArrayExecutor::SetValue(int recordIndex, int valueIndex, const TValueText& text) {
  FRow.Set(Creator(), valueIndex, text);
}

void TValuesArrayExecutor::Execute(int recordIndex) {
  FRow.Complete(Creator());
  if (FPendingRows == 0) {
    FStatement = FHead;
  } else {
    FStatement += ',';
  }
  size_t start = FStatement.size();
  FRowTemplate.Render(FStatement, FRow.Texts());
  FRowSpans.emplace_back(start, FStatement.size() - start);
  if (FRowValues.size() <= FPendingRows) FRowValues.emplace_back();
  FRowValues[FPendingRows] = FRow.Values();
  ++FPendingRows;
  FRow.Reset(Creator().FieldCount());
  if ((recordIndex + 1) % FBatchSize == 0) Send();
}

void TValuesArrayExecutor::Finish() {
  if (FPendingRows > 0) Send();
}

void TValuesArrayExecutor::Send() {
  FFailedRowText.clear();
  struct TClearPending {
    TValuesArrayExecutor& Self;
    ~TClearPending() {
      Self.FPendingRows = 0;
      Self.FRowSpans.clear();
      Self.FStatement.clear();
    }
  } clearPending{*this};
  ++FStatementsSent;
  try {
    Connection().ExecSQL(FStatement);
  } catch (const std::exception&) {
    RetryRowByRow();
  }
}

void TValuesArrayExecutor::RetryRowByRow() {
  FFailedRowText.clear();
  std::string errors;
  std::string statement;
  for (size_t row = 0; row < FPendingRows; ++row) {
    statement = FHead;
    statement.append(FStatement, FRowSpans[row].first, FRowSpans[row].second);
    ++FStatementsSent;
    try {
      Connection().ExecSQL(statement);
    } catch (const std::exception& e) {
      if (!FFailedRowText.empty()) FFailedRowText += "\r\n";
      FFailedRowText += BadFileLine(FRowValues[row]);
      errors += statement + "\r\n" + e.what() + "\r\n";
    }
  }
  if (!errors.empty()) throw EQuillmoorError(errors);
}
