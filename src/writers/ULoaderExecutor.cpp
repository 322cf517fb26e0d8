// Bulk loads of 2000 rows.
#include "writers/ULoaderExecutor.h"

#include <stdexcept>

#include "dac/UUniConnection.h"
#include "dac/UUniLoader.h"
#include "parsing/UFieldTypes.h"
#include "parsing/UNullTexts.h"
#include "platform/UPlatformError.h"
#include "platform/UScopeGuard.h"
#include "platform/UStrings.h"
#include "readers/UTableStruct.h"
#include "writers/UNullRules.h"
#include "writers/URefusedRowSearch.h"
#include "writers/URefusedRows.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteFault.h"
#include "writers/UWriteValueText.h"

namespace {

bool IsNumberFieldType(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc ||
         type == ftShortint || type == ftFloat || type == ftCurrency || type == ftBCD ||
         type == ftLargeint;
}

}  // namespace

TLoaderExecutor::TLoaderExecutor() = default;
TLoaderExecutor::~TLoaderExecutor() = default;

void TLoaderExecutor::Start() {
  FBatchSize = 2000;
  Creator().Prepare();
  FInsert = Creator().InsertTemplate();
  FLoader = std::make_unique<TUniLoader>(&Connection());
  FLoader->SetTableName(Creator().QualifiedTableName());
  std::vector<std::string> columns;
  for (int i = 0; i < Creator().FieldCount(); ++i) columns.push_back(Creator().FieldName(i));
  FLoader->SetColumns(columns);
  FPendingRows = 0;
  FLoadOpen = false;
  FLoadFailed = false;
  FLoadsSent = 0;
  FFailedRowText.clear();
  BeginRow();
}

void TLoaderExecutor::BeginRow() {
  size_t count = static_cast<size_t>(Creator().FieldCount());
  FCurrent.assign(count, TLoaderValue{});
  FCurrentValues.assign(count, std::nullopt);
}

void TLoaderExecutor::Convert(int valueIndex, const TValueText& text, TLoaderValue& out) {
  TSqlCreator& creator = Creator();
  out.IsNull = true;
  out.IsBytes = false;
  out.Data.clear();
  const std::string& field = creator.FieldName(valueIndex);
  TFieldType type = creator.FieldType(valueIndex);
  if (!text || IsNullWordFor(type, *text) || creator.IsNullMarker(field, text)) return;
  const std::string& value = *text;
  if (!IsBinaryFieldType(type)) CheckNoNulCharacter(field, value);
  if (IsBinaryFieldType(type)) {
    out.IsNull = false;
    out.IsBytes = true;
    out.Data = BinaryValueBytes(value);
    return;
  }
  if (IsNumberFieldType(type)) {
    std::string trimmed = TrimBlanks(value);
    if (IsNullLike(trimmed)) return;
    out.Data = creator.ParseNumber(valueIndex, InsideBrackets(trimmed), "SQL");
    out.IsNull = false;
    return;
  }
  if (type == ftBoolean) {
    std::string trimmed = TrimBlanks(value);
    if (trimmed.empty() || SameText(trimmed, "N/A")) return;
    bool truth = false;
    ReadBooleanText(creator.ParseNumber(valueIndex, trimmed, "SQL"), truth);
    out.Data = truth ? "true" : "false";
    out.IsNull = false;
    return;
  }
  if (IsDateTimeType(type)) {
    std::string trimmed = TrimBlanks(value);
    if (TSqlCreator::IsNullDateText(trimmed)) return;
    // ISO texts (every date/time the database reader gives) are read by the server exactly,
    // fractions and offsets included; other shapes are decoded by the field's format.
    out.Data = creator.IsoDateText(valueIndex, trimmed);
    out.IsNull = false;
    return;
  }
  out.Data = value;
  out.IsNull = false;
}

void TLoaderExecutor::SetValue(int recordIndex, int valueIndex, const TValueText& text) {
  if (valueIndex < 0 || valueIndex >= static_cast<int>(FCurrent.size()))
    throw std::logic_error("Value index out of range: " + std::to_string(valueIndex));
  try {
    Convert(valueIndex, text, FCurrent[valueIndex]);
    FCurrentValues[valueIndex] = text;
  } catch (const std::exception& e) {
    throw EQuillmoorError("TLoaderExecutor.SetValue " + FieldName(valueIndex) + "\r\n" + e.what());
  }
}

void TLoaderExecutor::Execute(int recordIndex) {
  if (FRowValues.size() <= FPendingRows) FRowValues.emplace_back();
  FRowValues[FPendingRows].swap(FCurrentValues);
  if (FRowRecords.size() <= FPendingRows) FRowRecords.emplace_back();
  FRowRecords[FPendingRows] = recordIndex;
  ++FPendingRows;
  SendCurrentRow();
  BeginRow();
  if ((recordIndex + 1) % FBatchSize == 0) Load();
}

void TLoaderExecutor::Finish() {
  if (FPendingRows > 0) Load();
  FLoader.reset();
}

// Rows stream into the open load as they come, so that the server stores them while the next
// rows are read. A load that has failed takes no more rows: its rows are sought out when it ends.
void TLoaderExecutor::SendCurrentRow() {
  if (FLoadFailed) return;
  try {
    if (!FLoadOpen) {
      // The savepoint the load returns to when refused; none can be set once the load is open.
      Protect();
      FLoader->Open();
      FLoadOpen = true;
    }
    for (size_t column = 0; column < FCurrent.size(); ++column) {
      TLoaderValue& value = FCurrent[column];
      if (value.IsNull)
        continue;
      else if (value.IsBytes)
        FLoader->PutColumnBytes(static_cast<int>(column), std::move(value.Data));
      else
        FLoader->PutColumnData(static_cast<int>(column), std::move(value.Data));
    }
    FLoader->PostRow();
  } catch (const EWriteFault&) {
    throw;
  } catch (const std::exception& e) {
    FLoadOpen = false;
    FLoadFailed = true;
    FLoadError = e.what();
    FLoader->Abort();
  }
}

void TLoaderExecutor::Load() {
  FFailedRowText.clear();
  struct TEndLoad {
    TLoaderExecutor& Executor;
    ~TEndLoad() {
      Executor.FPendingRows = 0;
      Executor.FLoadOpen = false;
      Executor.FLoadFailed = false;
    }
  } endLoad{*this};
  ++FLoadsSent;
  if (FLoadOpen && !FLoadFailed) {
    try {
      FLoadOpen = false;
      FLoader->Finish();
      Kept();
      return;
    } catch (const std::exception& e) {
      FLoadError = e.what();
      FLoader->Abort();
    }
  }
  // Back to before the load (a lost connection ends the item here), then the rows are sought out.
  Undo(FLoadError);
  FindRefusedRows();
}

void TLoaderExecutor::LoadRows(size_t first, size_t count) {
  auto abort = OnScopeFailure([this] { FLoader->Abort(); });
  TLoaderValue value;
  FLoader->Open();
  for (size_t row = first; row < first + count; ++row) {
    const auto& values = FRowValues[row];
    for (size_t column = 0; column < values.size(); ++column) {
      Convert(static_cast<int>(column), values[column], value);
      if (value.IsNull)
        continue;
      else if (value.IsBytes)
        FLoader->PutColumnBytes(static_cast<int>(column), std::move(value.Data));
      else
        FLoader->PutColumnData(static_cast<int>(column), std::move(value.Data));
    }
    FLoader->PostRow();
  }
  FLoader->Finish();
}

void TLoaderExecutor::FindRefusedRows() {
  FFailedRowText.clear();
  std::vector<TRefusedRow> refused;
  std::vector<std::string> texts(Creator().FieldCount());
  std::string statement;
  auto sendRows = [&](size_t first, size_t count) {
    ++FLoadsSent;
    RunRefusable([&] { LoadRows(first, count); });
  };
  // A single row goes in as an insert of its own, whose message shows the row's values.
  auto sendRow = [&](size_t row) {
    const auto& values = FRowValues[row];
    statement.clear();
    RunRefusable([&] {
      for (size_t i = 0; i < texts.size(); ++i) {
        texts[i].clear();
        Creator().AppendValueSql(texts[i], static_cast<int>(i), values[i]);
      }
      statement = FInsert.Render(texts);
      Connection().ExecSQL(statement);
    });
  };
  auto refusedRow = [&](size_t row, const std::string& message) {
    const auto& values = FRowValues[row];
    if (!FFailedRowText.empty()) FFailedRowText += "\r\n";
    FFailedRowText += BadFileLine(values);
    if (statement.empty()) statement = StatementWithValues(FInsert, values);
    refused.push_back({FRowRecords[row], values, statement + "\r\n" + message});
  };
  SearchRefusedRows(FPendingRows, sendRows, sendRow, refusedRow);
  if (!refused.empty()) throw ERowsRefused(std::move(refused));
}
