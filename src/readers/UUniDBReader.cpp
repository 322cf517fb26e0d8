// The database reader over the data-access layer.
#include "readers/UUniDBReader.h"

#include <stdexcept>

#include "dac/UDacValueText.h"
#include "dac/USqlLexer.h"
#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "dac/UUniScript.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "logging/ULogger.h"
#include "parsing/UDateTimeText.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "readers/UReaderSettings.h"

namespace {

TLogger& Log() { return TLog::Global(); }

// A query as every reader wants it: fixed-width texts keep their padding, rows are fetched in
// blocks and not all at once.
void ConfigureQuery(TUniQuery& query) {
  query.Options.TrimFixedChar = false;
  query.SetUniDirectional(true);
  query.SetFetchRows(50);
  query.SpecificOptions().SetValue("FetchAll", "False");
}

bool IsBinaryValueType(TFieldType type) { return type == ftBytes || IsBinaryLobType(type); }

}  // namespace

TUniDBReader::TUniDBReader()
    : FQuery(std::make_unique<TUniQuery>()), FScript(std::make_unique<TUniScript>()) {
  ConfigureQuery(*FQuery);
  FQuery->Options.QueryRecCount = true;
  FScript->SetDataSet(FQuery.get());
  FScript->OnError = [](const EUniError& error, TErrorAction&) {
    Log().Debug("Script Error: " + error.Statement + "\r\n" + error.what());
    TLog::GetLogger("cmdline").Error("Run sql error: " + error.Statement + "\r\n" + error.what());
  };
}

TUniDBReader::~TUniDBReader() = default;

void TUniDBReader::SetConnection(TUniConnection* connection) {
  FQuery->SetConnection(connection);
  FScript->SetConnection(connection);
  FQuery->SpecificOptions().SetValue("FetchAll", "False");
  FQuery->Options.QueryRecCount = true;
  FDBHelper = connection ? TDBObjectFactory::NewDBHelper(connection->GetProviderName()) : nullptr;
}

void TUniDBReader::SetReadBuffer(int rows) { FQuery->SetFetchRows(rows); }

int TUniDBReader::GetReadBuffer() const { return FQuery->GetFetchRows(); }

void TUniDBReader::FillFieldNames() {
  if (FFieldNames.empty() && FQuery->Active()) FFieldNames = FQuery->FieldNames();
}

void TUniDBReader::Open() {
  Log().Debug("TUniDBReader.Open");
  Log().Debug(FSql);
  FQuery->Close();
  // Every run starts from a fresh query: nothing of an earlier result or sample stays behind.
  auto fresh = std::make_unique<TUniQuery>(FQuery->GetConnection());
  ConfigureQuery(*fresh);
  // The rows of a conversion are fetched by a thread of their own, ahead of the record loop, so
  // that reading the source overlaps writing the target.
  fresh->SetReadAhead(true);
  fresh->Options.QueryRecCount = FQuery->Options.QueryRecCount;
  FQuery = std::move(fresh);
  FScript->SetDataSet(FQuery.get());

  std::string lower = LowerCase(FSql);
  // A script with variables is read in both directions, as the layer needs to keep its rows.
  FQuery->SetUniDirectional(lower.find("declare ") == std::string::npos);
  FQuery->Options.QueryRecCount =
      lower.find(" pivot") == std::string::npos && lower.find(" unpivot") == std::string::npos;
  // A statement the layer will not count is counted before it runs: while its rows are being
  // read, the connection runs nothing else.
  struct TCountedBefore {
    bool& Counted;
    ~TCountedBefore() { Counted = false; }
  } countedBefore{FCountedBeforeOpen};
  if (!FQuery->Options.QueryRecCount || !IsCountableByLayer()) {
    RunCountQuery();
    FCountedBeforeOpen = true;
  }
  FScript->SetSQL(FSql);
  FScript->Execute();
  FillFieldNames();
  CalcTotalRows();
  FRecNo = 1;
}

bool TUniDBReader::IsCountableByLayer() const {
  TUniConnection* connection = FQuery->GetConnection();
  if (connection == nullptr || !connection->Connected()) return true;
  TDacConnection& session = connection->Provider();
  std::vector<TScriptStatement> statements = session.SplitScript(FSql);
  if (statements.empty()) return false;
  std::string keyword = FirstKeyword(statements.back().Sql, session.Dialect());
  return keyword == "select" || keyword == "with" || keyword == "values" || keyword == "table";
}

int TUniDBReader::CountRowsBeforeOpen() {
  RunCountQuery();
  return FTotal;
}

void TUniDBReader::RunCountQuery() {
  std::string countSql = "select count(1) from (" + FSql + ") a";
  try {
    TUniQuery count(FQuery->GetConnection());
    count.SetParamCheck(false);
    count.SetSQL(countSql);
    count.Open();
    FTotal = count.Eof() ? 0 : static_cast<int>(count.Fields(0).AsLargeInt());
    count.Close();
  } catch (const std::exception& e) {
    Log().Debug("count query error: " + countSql + "\r\n" + e.what());
    FTotal = -1;
  }
}

void TUniDBReader::OpenFirst(int rowCount) {
  if (SourceStoreType == "Query") {
    Open();
    return;
  }
  if (FDBHelper) FSql = FDBHelper->GetLimitedQuery(FSql, rowCount);
  Log().Debug("TUniDBReader.OpenFirst");
  Log().Debug(FSql);
  FQuery->Close();
  FQuery->SetUniDirectional(true);
  FQuery->SetParamCheck(false);
  FQuery->SetSQL(FSql);
  try {
    FQuery->Execute();
  } catch (const std::exception& e) {
    if (TrimBlanks(e.what()) == "Invalid expression") {
      FQuery->Execute();
    } else {
      // A sample that cannot be read leaves the sample empty; opening for the conversion reports
      // the error.
      Log().Debug("TUniDBReader.OpenFirst: " + std::string(e.what()));
    }
  }
  FillFieldNames();
  CalcTotalRows();
}

void TUniDBReader::CalcTotalRows() {
  TUniConnection* connection = FQuery->GetConnection();
  // The layer's count is used only when it counts the whole result: with the record count query
  // switched off (pivots) or impossible (scripts) it counts just the rows fetched so far, and
  // taking that as the total would end the conversion after the first fetch.
  if (FDBHelper && FDBHelper->CanCountRecords(connection, FSql) && FQuery->Active() &&
      FQuery->Options.QueryRecCount && FQuery->IsRecordCountComplete()) {
    try {
      FTotal = FQuery->RecordCount();
      return;
    } catch (const std::exception&) {
      // falls back to the count query
    }
  }
  if (!FCountedBeforeOpen) RunCountQuery();
}

void TUniDBReader::Close() {
  FFieldNames.clear();
  FQuery->Close();
  FTotal = 0;
}

void TUniDBReader::GotoIndex(int rowIndex) {
  Log().Debug("TUniDBReader.GotoIndex, param index: " + std::to_string(rowIndex) +
              ", self index: " + std::to_string(FRecNo) +
              ", RecNo: " + std::to_string(FQuery->RecNo()));
  if (rowIndex == 1 && FRecNo != 1) {
    if (!FQuery) throw std::logic_error("Query is nil");
    if (!FQuery->Active()) throw std::logic_error("Query is not active");
    if (FQuery->Eof()) throw EQuillmoorError("Query is end");
  }
  while (FRecNo < rowIndex) Next();
}

bool TUniDBReader::HasNext() { return !FQuery->Eof(); }

void TUniDBReader::Next() {
  ++FRecNo;
  FQuery->Next();
}

std::string TUniDBReader::GetFieldName(int column) const {
  if (column < 0 || column >= static_cast<int>(FFieldNames.size()))
    throw std::logic_error("Column index out of range: " + std::to_string(column));
  return FFieldNames[column];
}

TValueText TUniDBReader::FieldText(int column) const {
  TUniField& field = FQuery->Fields(column);
  if (field.IsNull()) return std::nullopt;
  TFieldType type = field.GetDataType();
  // Hexadecimal keeps binary values apart from texts (and valid as UTF-8 in files and messages);
  // a binary destination column turns the digits back into the bytes.
  if (IsBinaryValueType(type)) return HexEncode(field.AsStringView());
  if (IsDateTimeType(type) && TReaderSettings::UseStandardDateTimeText())
    return FormatFieldDateTime(type, field.AsDateTimeParts());
  return std::string(field.AsStringView());
}

void TUniDBReader::FieldTextInto(int column, TValueSlot& slot) const {
  TUniField& field = FQuery->Fields(column);
  if (field.IsNull()) {
    slot.SetNull();
    return;
  }
  TFieldType type = field.GetDataType();
  if (IsBinaryValueType(type)) {
    AppendHex(slot.Text(), field.AsStringView());
  } else if (IsDateTimeType(type) && TReaderSettings::UseStandardDateTimeText()) {
    TDateTimeParts parts = field.AsDateTimeParts();
    AppendFieldDateTime(slot.Text(), type, parts);
  } else {
    slot.Assign(field.AsStringView());
  }
}

void TUniDBReader::ReadFilteredValue(int column, TValueSlot& slot) { FieldTextInto(column, slot); }

TValueText TUniDBReader::GetFieldValue(int column) { return FieldText(column); }

TValueText TUniDBReader::FilteredValue(int column) { return FieldText(column); }
