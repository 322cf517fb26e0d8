// Running a statement and reading its result forward in fetches.
#include "dac/UUniQuery.h"

#include "dac/UUniConnection.h"
#include "dac/UUniError.h"
#include "platform/UScopeGuard.h"
#include "platform/UStrings.h"

namespace {

bool IsCountableStatement(const std::string& sql, TSqlDialect dialect) {
  // Only statements opening with these keywords get a count statement, so e.g. an INSERT is read
  // without one.
  std::string keyword = FirstKeyword(sql, dialect);
  return keyword == "select" || keyword == "with" || keyword == "values" || keyword == "table";
}

}  // namespace

TUniQuery::TUniQuery(TUniConnection* connection) { SetConnection(connection); }

TUniQuery::~TUniQuery() {
  // The result and the prepared statement go first; unregistering comes last so the connection
  // stops calling back into this object.
  Close();
  FPrepared.reset();
  if (FConnection) FConnection->UnregisterClient(this);
}

void TUniQuery::SetConnection(TUniConnection* connection) {
  if (connection == FConnection) return;
  Close();
  FPrepared.reset();
  if (FConnection) FConnection->UnregisterClient(this);
  FConnection = connection;
  // The parse is dropped because the dialect Parsed chooses depends on the connection; parameter
  // values come back through Rebuild for the names that stay.
  FParsed.reset();
  if (FConnection) FConnection->RegisterClient(this);
}

void TUniQuery::SetSQL(const std::string& sql) {
  // The new text is parsed lazily on the next Parsed or Params call, which keeps the values of
  // parameters whose names stay.
  Close();
  FPrepared.reset();
  FSql = sql;
  FParsed.reset();
}

void TUniQuery::SetParamCheck(bool value) {
  if (value == FParamCheck) return;
  FParamCheck = value;
  // The check decides which ":name" are parameters, so both the parse and the prepared statement
  // must be redone.
  FPrepared.reset();
  FParsed.reset();
}

TUniParams& TUniQuery::Params() {
  Parsed();
  return FParams;
}

const TParsedSql& TUniQuery::Parsed() {
  if (!FParsed) {
    // When connected the session gives the dialect; otherwise SQL Server is guessed only when the
    // provider name contains "sql server", and PostgreSQL in every other case, no connection
    // included.
    TSqlDialect dialect =
        FConnection && FConnection->Connected() ? FConnection->Provider().Dialect()
        : ContainsText(FConnection ? FConnection->GetProviderName() : "", "sql server")
            ? TSqlDialect::SqlServer
            : TSqlDialect::PostgreSQL;
    FParsed = ParseSqlParams(FSql, dialect, FParamCheck);
    FParams.Rebuild(FParsed->ParamNames);
  }
  return *FParsed;
}

TDacConnection& TUniQuery::Session() {
  if (FConnection == nullptr) throw EUniError("Connection is not defined");
  // The connection is opened on demand by every call that needs the session.
  FConnection->EnsureOpen();
  return FConnection->Provider();
}

void TUniQuery::Prepare() {
  if (FPrepared) return;
  TDacConnection& session = Session();
  FPrepared = session.Prepare(Parsed(), FParams);
}

void TUniQuery::UnPrepare() { FPrepared.reset(); }

// The count runs to its end before the main statement so the session is free for it; any error but
// a lost connection is kept for RecordCount, so Open still succeeds. No row or a NULL count gives
// 0.
void TUniQuery::CountRecords(TDacConnection& session) {
  FRecCount.reset();
  FRecCountError = nullptr;
  try {
    std::string countSql = session.MakeCountSql(Parsed().Text);
    TParsedSql parsed = ParseSqlParams(countSql, session.Dialect(), FParamCheck);
    auto cursor = session.Execute(parsed, FParams);
    TDacRow row;
    long long count = 0;
    if (cursor->HasResultSet() && cursor->Fetch(row) && !row.IsNull(0)) {
      std::string text(row.Value(0));
      if (!TryStrToInt64(text, count)) throw EUniError("Record count is not a number: " + text);
    }
    // The rest of the count result is drained so the session can run the main statement.
    while (cursor->Fetch(row)) {
    }
    FRecCount = count;
  } catch (const EUniError& error) {
    if (error.ConnectionLost) throw;
    FRecCountError = std::current_exception();
  }
}

bool TUniQuery::RunStatement() {
  Close();
  TDacConnection& session = Session();
  const TParsedSql& parsed = Parsed();
  // FetchAll counts as true when the option is absent.
  bool fetchAll = FSpecificOptions.GetBool("FetchAll", true);
  FRecCount.reset();
  FRecCountError = nullptr;
  if (Options.QueryRecCount && !fetchAll && IsCountableStatement(parsed.Text, session.Dialect()))
    CountRecords(session);

  // A prepared statement takes precedence over the parsed text; FParams supplies the values either
  // way.
  FCursor = FPrepared ? FPrepared->Execute(FParams) : session.Execute(parsed, FParams);
  FRowsAffected = FCursor->RowsAffected();
  // A statement without a result set has its cursor closed at once, after RowsAffected was taken
  // from it.
  if (!FCursor->HasResultSet()) {
    FCursor->Close();
    FCursor.reset();
    return false;
  }
  const auto& columns = FCursor->Columns();
  for (size_t i = 0; i < columns.size(); ++i)
    FFields.push_back(std::make_unique<TUniField>(this, static_cast<int>(i), columns[i]));
  FActive = true;
  // Rows are kept in every case except a UniDirectional query that does not fetch all.
  FKeepAllRows = fetchAll || !FUniDirectional;
  FRowsRead = 0;
  FRowCount = 0;
  FCurrent = 0;
  {
    // If any fetch throws, the half-opened result is closed before the error leaves, so Active is
    // false.
    auto closeOnFailure = OnScopeFailure([this] { Close(); });
    if (fetchAll) {
      while (FetchMore()) {
      }
    } else if (FKeepAllRows) {
      FetchMore();
    } else {
      // Read-ahead starts only in this block mode; SetReadAhead has no effect in the other two.
      if (FReadAhead) FReading = std::make_unique<TRowReadAhead>(*FCursor);
      FillBlock();
    }
  }
  // An empty result leaves FRowCount 0, so Eof is true and RecNo is 0.
  FEof = FRowCount == 0;
  FRecNo = FEof ? 0 : 1;
  return true;
}

void TUniQuery::Open() {
  if (!RunStatement()) throw EUniError("Query has no result set: the statement returned no rows");
}

void TUniQuery::Execute() { RunStatement(); }

void TUniQuery::ExecSQL() {
  Close();
  TDacConnection& session = Session();
  const TParsedSql& parsed = Parsed();
  // Every row is fetched and discarded before RowsAffected is read; no fields or rows are kept.
  auto cursor = FPrepared ? FPrepared->Execute(FParams) : session.Execute(parsed, FParams);
  TDacRow row;
  while (cursor->HasResultSet() && cursor->Fetch(row)) {
  }
  FRowsAffected = cursor->RowsAffected();
  cursor->Close();
}

void TUniQuery::StopReading() {
  if (FReading) {
    // The reader is stopped before its flags are cleared, so it cannot hand over another block
    // afterwards.
    FReading->Stop();
    FReading.reset();
  }
  FReadingEnded = false;
  FReadingError = nullptr;
}

void TUniQuery::EndCursor() {
  StopReading();
  if (!FCursor) return;
  // RowsAffected is taken again from the cursor at the end of reading, before the cursor is
  // closed.
  FRowsAffected = FCursor->RowsAffected();
  FCursor->Close();
  FCursor.reset();
}

bool TUniQuery::FetchInto(TDacRow& row) {
  if (!FCursor) return false;
  if (FCursor->Fetch(row)) {
    ++FRowsRead;
    return true;
  }
  // After the last row the cursor is closed at once, freeing the connection; a null FCursor is
  // what marks the result as fully read for IsRecordCountComplete.
  EndCursor();
  return false;
}

// UniDirectional: reuse the same FetchRows rows for every fetch.
void TUniQuery::FillBlock() {
  if (FReading) {
    TakeBlock();
    return;
  }
  // FRows grows to FetchRows once and is reused. When nothing more comes, FRowCount and FCurrent
  // stay, and Next sees the end because FRowsRead did not rise; e.g. FetchRows 25 over 60 rows
  // gives blocks of 25, 25 and 10, then Eof.
  if (FRows.size() < static_cast<size_t>(FFetchRows)) FRows.resize(FFetchRows);
  size_t n = 0;
  while (n < static_cast<size_t>(FFetchRows) && FetchInto(FRows[n])) ++n;
  if (n > 0) {
    FRowCount = n;
    FCurrent = 0;
  }
}

// The rows stay as they are until the block's rows arrive; a failed fetch is raised once, after
// the rows fetched before it, and the result ends with the call after it.
void TUniQuery::TakeBlock() {
  if (FReadingError) {
    std::exception_ptr error = FReadingError;
    FReadingError = nullptr;
    std::rethrow_exception(error);
  }
  if (FReadingEnded) {
    EndCursor();
    return;
  }
  TRowBlock& block = FReading->Next();
  if (block.Count > 0) {
    // The previous rows go back into the block in exchange for the new ones.
    FRows.swap(block.Rows);
    FRowCount = block.Count;
    FCurrent = 0;
    FRowsRead += static_cast<long long>(block.Count);
  }
  if (block.End) {
    FReadingEnded = true;
    FReadingError = block.Error;
  }
  // An empty block that is not the last is skipped by taking the next one; an empty last block has
  // set FReadingEnded, so the repeated call raises its stored error or ends the cursor.
  if (block.Count == 0) TakeBlock();
}

// Keeping every row: append up to FetchRows more.
bool TUniQuery::FetchMore() {
  size_t added = 0;
  while (added < static_cast<size_t>(FFetchRows) && FCursor) {
    // A slot is added only when every held row is in use, so FRows grows one row at a time.
    if (FRowCount == FRows.size()) FRows.emplace_back();
    // At the end FetchInto has closed the cursor, which also ends the loop condition.
    if (!FetchInto(FRows[FRowCount])) break;
    ++FRowCount;
    ++added;
  }
  return added > 0;
}

void TUniQuery::Next() {
  if (!FActive || FEof) return;
  // Next first moves inside the rows held; with kept rows FCurrent indexes every row, so the
  // increment below lands on the first row just appended.
  if (FCurrent + 1 < FRowCount) {
    ++FCurrent;
    ++FRecNo;
    return;
  }
  if (FKeepAllRows) {
    if (FetchMore()) {
      ++FCurrent;
      ++FRecNo;
      return;
    }
  } else if (FCursor) {
    size_t before = FRowsRead;
    // In block mode FillBlock has already reset FCurrent to 0 when rows came; only the rise of
    // FRowsRead tells whether any did.
    FillBlock();
    if (FRowsRead > static_cast<long long>(before)) {
      ++FRecNo;
      return;
    }
  }
  FEof = true;
}

void TUniQuery::First() {
  if (!FActive) return;
  // A UniDirectional query can go back only while it still holds its first fetch; e.g. FetchRows
  // 25 over a 10-row result leaves FRowsRead 10, not above FRowCount, so First works.
  if (!FKeepAllRows && FRowsRead > static_cast<long long>(FRowCount))
    throw EUniError("Cannot move back in a unidirectional query");
  FCurrent = 0;
  FEof = FRowCount == 0;
  FRecNo = FEof ? 0 : 1;
}

int TUniQuery::RecordCount() {
  if (!FActive) return 0;
  // A stored count failure is raised first, then the counted total is used, and otherwise the rows
  // read so far.
  if (FRecCountError) std::rethrow_exception(FRecCountError);
  if (FRecCount) return static_cast<int>(*FRecCount);
  return static_cast<int>(FRowsRead);
}

void TUniQuery::Close() {
  // Close keeps the prepared statement, the parse and the parameters, so the query can be opened
  // again with the same values.
  StopReading();
  if (FCursor) {
    FCursor->Close();
    FCursor.reset();
  }
  FFields.clear();
  FRows.clear();
  FRowCount = 0;
  FCurrent = 0;
  FActive = false;
  FEof = true;
  FRecNo = 0;
  FRecCount.reset();
  FRecCountError = nullptr;
}

void TUniQuery::ConnectionClosing() {
  Close();
  // The prepared statement belongs to the closing session, so it is dropped along with the result.
  FPrepared.reset();
}

void TUniQuery::ConnectionDestroyed() {
  ConnectionClosing();
  // The pointer is cleared so the destructor does not unregister from a connection that no longer
  // exists.
  FConnection = nullptr;
}

TUniField* TUniQuery::FindField(const std::string& name) {
  // Case-insensitive search; the first matching column wins when a result repeats a name.
  for (auto& field : FFields)
    if (SameText(field->GetFieldName(), name)) return field.get();
  return nullptr;
}

TUniField& TUniQuery::FieldByName(const std::string& name) {
  TUniField* field = FindField(name);
  if (field == nullptr) throw EUniError("Field '" + name + "' not found");
  return *field;
}

std::vector<std::string> TUniQuery::FieldNames() const {
  std::vector<std::string> names;
  for (const auto& field : FFields) names.push_back(field->GetFieldName());
  return names;
}

const TDacRow* TUniQuery::CurrentRow() const {
  // A closed or empty query gives nullptr, which the field readers take as NULL.
  if (!FActive || FRowCount == 0) return nullptr;
  return &FRows[FCurrent];
}
