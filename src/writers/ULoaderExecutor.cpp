// Bulk loads of 20,000 rows.
#include "writers/ULoaderExecutor.h"

#include <algorithm>
#include <stdexcept>

#include "dac/UDacValueText.h"
#include "dac/UUniConnection.h"
#include "dac/UUniError.h"
#include "dac/UUniLoader.h"
#include "logging/ULogger.h"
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

// A load ends early once its rows' values take this much, so that large values do not pile up
// in memory while a load waits for its rows.
constexpr size_t kLoadBytes = 8 * 1024 * 1024;

bool IsNumberFieldType(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc ||
         type == ftShortint || type == ftFloat || type == ftCurrency || type == ftBCD ||
         type == ftLargeint;
}

}  // namespace

TLoaderExecutor::TLoaderExecutor() = default;
TLoaderExecutor::~TLoaderExecutor() = default;

std::string TLoaderExecutor::LoadTable() { return Creator().QualifiedTableName(); }

std::vector<std::string> TLoaderExecutor::LoadColumns() {
  std::vector<std::string> columns;
  for (int i = 0; i < Creator().FieldCount(); ++i) columns.push_back(Creator().FieldName(i));
  return columns;
}

TSqlTemplate TLoaderExecutor::RowStatement() { return Creator().InsertTemplate(); }

void TLoaderExecutor::Start() {
  FBatchSize = RowsPerLoad();
  Creator().Prepare();
  FRowStatement = RowStatement();
  FLoader = std::make_unique<TUniLoader>(&Connection());
  FLoader->SetTableName(LoadTable());
  FLoader->SetColumns(LoadColumns());
  FLoader->SetBinaryWhereExact(true);
  size_t fields = static_cast<size_t>(Creator().FieldCount());
  FPending.SetWidth(fields);
  FCurrentValues.assign(fields, TValueSlot());
  FCurrentSet.assign(fields, 0);
  FCurrent.assign(LeadingColumns() + fields, TLoaderValue{});
  FLoadOpen = false;
  FLoadFailed = false;
  FSentBinary = false;
  FLoadsSent = 0;
  FFailedRowText.clear();
  BeginRow();
}

// Only marks the values unset: a slot keeps its text for the next row to overwrite in place, as
// turning every slot NULL and back cost more than the rest of the row's bookkeeping.
void TLoaderExecutor::BeginRow() {
  std::fill(FCurrentSet.begin(), FCurrentSet.end(), 0);
  for (TLoaderValue& value : FCurrent) value.IsNull = true;
}

void TLoaderExecutor::Convert(int valueIndex, const TValueText& text, TLoaderValue& out) {
  TSqlCreator& creator = Creator();
  out.IsNull = true;
  out.IsBytes = false;
  const std::string& field = creator.FieldName(valueIndex);
  TFieldType type = creator.FieldType(valueIndex);
  if (!text || IsNullWordFor(type, *text) || creator.IsNullMarkerOf(valueIndex, *text)) return;
  std::string_view value = *text;
  if (!IsBinaryFieldType(type)) CheckNoNulCharacter(field, value);
  if (IsBinaryFieldType(type)) {
    if (!HexDecode(value, out.Data)) out.Data.assign(value);
    out.IsBytes = true;
    out.IsNull = false;
    return;
  }
  if (IsNumberFieldType(type)) {
    std::string_view trimmed = TrimBlanksView(value);
    if (IsNullLike(trimmed)) return;
    creator.AssignNumber(valueIndex, InsideBrackets(trimmed), "SQL", out.Data);
    out.IsNull = false;
    return;
  }
  if (type == ftBoolean) {
    std::string_view trimmed = TrimBlanksView(value);
    if (trimmed.empty() || SameText(trimmed, "N/A")) return;
    bool truth = false;
    ReadBooleanText(creator.ParseNumber(valueIndex, trimmed, "SQL"), truth);
    out.Data.assign(truth ? "true" : "false");
    out.IsNull = false;
    return;
  }
  if (IsDateTimeType(type)) {
    std::string_view trimmed = TrimBlanksView(value);
    if (TSqlCreator::IsNullDateText(trimmed)) return;
    // ISO texts (every date/time the database reader gives) are read by the server exactly,
    // fractions and offsets included; other shapes are decoded by the field's format.
    creator.AssignIsoDateText(valueIndex, trimmed, out.Data);
    out.IsNull = false;
    return;
  }
  out.Data.assign(value);
  out.IsNull = false;
}

void TLoaderExecutor::SetValue(int recordIndex, int valueIndex, const TValueText& text) {
  if (valueIndex < 0 || valueIndex >= static_cast<int>(FCurrentValues.size()))
    throw std::logic_error("Value index out of range: " + std::to_string(valueIndex));
  try {
    FCurrentSet[valueIndex] = 0;
    Convert(valueIndex, text, FCurrent[LeadingColumns() + valueIndex]);
    FCurrentValues[valueIndex].Assign(text);
    FCurrentSet[valueIndex] = 1;
  } catch (const std::exception& e) {
    throw EQuillmoorError("TLoaderExecutor.SetValue " + FieldName(valueIndex) + "\r\n" + e.what());
  }
}

void TLoaderExecutor::Execute(int recordIndex) {
  // A value the reader did not give (or that failed) is NULL.
  for (size_t i = 0; i < FCurrentValues.size(); ++i) {
    if (FCurrentSet[i]) continue;
    FCurrentValues[i].SetNull();
    FCurrent[LeadingColumns() + i].IsNull = true;
  }
  FPending.Add(FCurrentValues, recordIndex);
  SetLeadingValues(FCurrent, recordIndex);
  SendCurrentRow();
  BeginRow();
  if (FPending.Count() >= static_cast<size_t>(FBatchSize) || FPending.Bytes() >= kLoadBytes) Load();
}

void TLoaderExecutor::Finish() {
  if (!FPending.Empty()) Load();
  FLoader.reset();
}

void TLoaderExecutor::PostRow(std::vector<TLoaderValue>& row) {
  if (!FLoadOpen) {
    // The savepoint the load returns to when refused; none can be set once the load is open.
    Protect();
    BeforeLoadOpens();
    FLoader->Open();
    FLoadOpen = true;
    if (FLoader->Binary()) FSentBinary = true;
  }
  FLoader->WriteRow(row);
}

// Rows stream into the open load as they come, so that the server stores them while the next
// rows are read. A load that has failed takes no more rows: its rows are sought out when it ends.
void TLoaderExecutor::SendCurrentRow() {
  if (FLoadFailed) return;
  try {
    PostRow(FCurrent);
  } catch (const EWriteFault&) {
    throw;
  } catch (const ELoaderFormatError& e) {
    TLog::Global().Debug(std::string("TLoaderExecutor: loading in text from here on: ") + e.what());
    ResendInText(e.what());
  } catch (const std::exception& e) {
    FLoadOpen = false;
    FLoadFailed = true;
    FLoadError = e.what();
    FLoader->Abort();
  }
}

void TLoaderExecutor::ResendInText(const std::string& reason) {
  FLoader->Abort();
  FLoadOpen = false;
  // The aborted load failed the transaction: back to before it (a lost connection ends the item).
  Undo(reason);
  FLoader->SetBinaryWhereExact(false);
  try {
    for (size_t row = 0; row < FPending.Count(); ++row) {
      std::vector<TValueText> values = FPending.Row(row);
      for (size_t i = 0; i < values.size(); ++i)
        Convert(static_cast<int>(i), values[i], FCurrent[LeadingColumns() + i]);
      SetLeadingValues(FCurrent, FPending.RecordIndex(row));
      PostRow(FCurrent);
    }
  } catch (const EWriteFault&) {
    throw;
  } catch (const std::exception& e) {
    FLoadOpen = false;
    FLoadFailed = true;
    FLoadError = e.what();
    FLoader->Abort();
  }
}

bool TLoaderExecutor::FinishLoad() {
  ++FLoadsSent;
  if (!FLoadOpen || FLoadFailed) return false;
  FLoadOpen = false;
  try {
    FLoader->Finish();
    return true;
  } catch (const std::exception& e) {
    FLoadError = e.what();
    FLoader->Abort();
    return false;
  }
}

void TLoaderExecutor::ForgetPending() {
  FPending.Clear();
  FLoadOpen = false;
  FLoadFailed = false;
  FLoadError.clear();
}

void TLoaderExecutor::LoadRows(size_t first, size_t count) {
  auto abort = OnScopeFailure([this] { FLoader->Abort(); });
  BeforeLoadOpens();
  FLoader->Open();
  std::vector<TLoaderValue> row(FCurrent.size());
  for (size_t index = first; index < first + count; ++index) {
    std::vector<TValueText> values = FPending.Row(index);
    for (size_t i = 0; i < values.size(); ++i)
      Convert(static_cast<int>(i), values[i], row[LeadingColumns() + i]);
    SetLeadingValues(row, FPending.RecordIndex(index));
    FLoader->WriteRow(row);
  }
  FLoader->Finish();
}

void TLoaderExecutor::FindPendingRefused(const TSendRows& sendRows, bool stopAtLimit) {
  FindRefusedRows(
      FPending,
      [&](size_t first, size_t count) {
        ++FLoadsSent;
        sendRows(first, count);
      },
      // A single row goes by a statement of its own, whose message shows the row's values.
      [this](size_t row) { RunRowInline(FRowStatement, FPending.Row(row)); }, stopAtLimit);
}

void TLoaderExecutor::Load() {
  FFailedRowText.clear();
  struct TForget {
    TLoaderExecutor& Executor;
    ~TForget() { Executor.ForgetPending(); }
  } forget{*this};
  if (FinishLoad()) {
    Kept();
    return;
  }
  // Back to before the load (a lost connection ends the item here), then the rows are sought out.
  Undo(FLoadError);
  FindPendingRefused([this](size_t first, size_t count) { LoadRows(first, count); });
}
