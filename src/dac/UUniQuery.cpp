// Running a statement and reading its result forward in fetches.
#include "dac/UUniQuery.h"

#include "dac/UUniConnection.h"
#include "dac/UUniError.h"
#include "platform/UStrings.h"

namespace {

bool IsCountableStatement(const std::string& sql, TSqlDialect dialect) {
  std::string keyword = FirstKeyword(sql, dialect);
  return keyword == "select" || keyword == "with" || keyword == "values" || keyword == "table";
}

}  // namespace

TUniQuery::TUniQuery(TUniConnection* connection) { SetConnection(connection); }

TUniQuery::~TUniQuery() {
  Close();
  Prepared_.reset();
  if (Connection_) Connection_->UnregisterClient(this);
}

void TUniQuery::SetConnection(TUniConnection* connection) {
  if (connection == Connection_) return;
  Close();
  Prepared_.reset();
  if (Connection_) Connection_->UnregisterClient(this);
  Connection_ = connection;
  Parsed_.reset();
  if (Connection_) Connection_->RegisterClient(this);
}

void TUniQuery::SetSQL(const std::string& sql) {
  Close();
  Prepared_.reset();
  Sql_ = sql;
  Parsed_.reset();
}

void TUniQuery::SetParamCheck(bool value) {
  if (value == ParamCheck_) return;
  ParamCheck_ = value;
  Prepared_.reset();
  Parsed_.reset();
}

TUniParams& TUniQuery::Params() {
  Parsed();
  return Params_;
}

const TParsedSql& TUniQuery::Parsed() {
  if (!Parsed_) {
    TSqlDialect dialect =
        Connection_ && Connection_->Connected() ? Connection_->Provider().Dialect()
        : ContainsText(Connection_ ? Connection_->GetProviderName() : "", "sql server")
            ? TSqlDialect::SqlServer
            : TSqlDialect::PostgreSQL;
    Parsed_ = ParseSqlParams(Sql_, dialect, ParamCheck_);
    Params_.Rebuild(Parsed_->ParamNames);
  }
  return *Parsed_;
}

TDacConnection& TUniQuery::Session() {
  if (Connection_ == nullptr) throw EUniError("Connection is not defined");
  if (!Connection_->Connected()) Connection_->Open();
  return Connection_->Provider();
}

void TUniQuery::Prepare() {
  if (Prepared_) return;
  TDacConnection& session = Session();
  Prepared_ = session.Prepare(Parsed(), Params_);
}

void TUniQuery::UnPrepare() { Prepared_.reset(); }

void TUniQuery::CountRecords(TDacConnection& session) {
  RecCount_.reset();
  RecCountError_ = nullptr;
  try {
    std::string countSql = session.MakeCountSql(Parsed().Text);
    TParsedSql parsed = ParseSqlParams(countSql, session.Dialect(), ParamCheck_);
    auto cursor = session.Execute(parsed, Params_);
    TDacRow row;
    long long count = 0;
    if (cursor->HasResultSet() && cursor->Fetch(row) && !row.IsNull(0)) {
      std::string text(row.Value(0));
      if (!TryStrToInt64(text, count)) throw EUniError("Record count is not a number: " + text);
    }
    while (cursor->Fetch(row)) {
    }
    RecCount_ = count;
  } catch (const EUniError& error) {
    if (error.ConnectionLost) throw;
    RecCountError_ = std::current_exception();
  }
}

bool TUniQuery::RunStatement() {
  Close();
  TDacConnection& session = Session();
  const TParsedSql& parsed = Parsed();
  bool fetchAll = SpecificOptions_.GetBool("FetchAll", true);
  RecCount_.reset();
  RecCountError_ = nullptr;
  if (Options.QueryRecCount && !fetchAll && IsCountableStatement(parsed.Text, session.Dialect()))
    CountRecords(session);

  Cursor_ = Prepared_ ? Prepared_->Execute(Params_) : session.Execute(parsed, Params_);
  RowsAffected_ = Cursor_->RowsAffected();
  if (!Cursor_->HasResultSet()) {
    Cursor_->Close();
    Cursor_.reset();
    return false;
  }
  const auto& columns = Cursor_->Columns();
  for (size_t i = 0; i < columns.size(); ++i)
    Fields_.push_back(std::make_unique<TUniField>(this, static_cast<int>(i), columns[i]));
  Active_ = true;
  KeepAllRows_ = fetchAll || !UniDirectional_;
  RowsRead_ = 0;
  RowCount_ = 0;
  Current_ = 0;
  try {
    if (fetchAll) {
      while (FetchMore()) {
      }
    } else if (KeepAllRows_) {
      FetchMore();
    } else {
      FillBlock();
    }
  } catch (...) {
    Close();
    throw;
  }
  Eof_ = RowCount_ == 0;
  RecNo_ = Eof_ ? 0 : 1;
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
  auto cursor = Prepared_ ? Prepared_->Execute(Params_) : session.Execute(parsed, Params_);
  TDacRow row;
  while (cursor->HasResultSet() && cursor->Fetch(row)) {
  }
  RowsAffected_ = cursor->RowsAffected();
  cursor->Close();
}

void TUniQuery::EndCursor() {
  if (!Cursor_) return;
  RowsAffected_ = Cursor_->RowsAffected();
  Cursor_->Close();
  Cursor_.reset();
}

bool TUniQuery::FetchInto(TDacRow& row) {
  if (!Cursor_) return false;
  if (Cursor_->Fetch(row)) {
    ++RowsRead_;
    return true;
  }
  EndCursor();
  return false;
}

// UniDirectional: reuse the same FetchRows rows for every fetch.
void TUniQuery::FillBlock() {
  if (Rows_.size() < static_cast<size_t>(FetchRows_)) Rows_.resize(FetchRows_);
  size_t n = 0;
  while (n < static_cast<size_t>(FetchRows_) && FetchInto(Rows_[n])) ++n;
  if (n > 0) {
    RowCount_ = n;
    Current_ = 0;
  }
}

// Keeping every row: append up to FetchRows more.
bool TUniQuery::FetchMore() {
  size_t added = 0;
  while (added < static_cast<size_t>(FetchRows_) && Cursor_) {
    if (RowCount_ == Rows_.size()) Rows_.emplace_back();
    if (!FetchInto(Rows_[RowCount_])) break;
    ++RowCount_;
    ++added;
  }
  return added > 0;
}

void TUniQuery::Next() {
  if (!Active_ || Eof_) return;
  if (Current_ + 1 < RowCount_) {
    ++Current_;
    ++RecNo_;
    return;
  }
  if (KeepAllRows_) {
    if (FetchMore()) {
      ++Current_;
      ++RecNo_;
      return;
    }
  } else if (Cursor_) {
    size_t before = RowsRead_;
    FillBlock();
    if (RowsRead_ > static_cast<long long>(before)) {
      ++RecNo_;
      return;
    }
  }
  Eof_ = true;
}

void TUniQuery::First() {
  if (!Active_) return;
  if (!KeepAllRows_ && RowsRead_ > static_cast<long long>(RowCount_))
    throw EUniError("Cannot move back in a unidirectional query");
  Current_ = 0;
  Eof_ = RowCount_ == 0;
  RecNo_ = Eof_ ? 0 : 1;
}

int TUniQuery::RecordCount() {
  if (!Active_) return 0;
  if (RecCountError_) std::rethrow_exception(RecCountError_);
  if (RecCount_) return static_cast<int>(*RecCount_);
  return static_cast<int>(RowsRead_);
}

void TUniQuery::Close() {
  if (Cursor_) {
    Cursor_->Close();
    Cursor_.reset();
  }
  Fields_.clear();
  Rows_.clear();
  RowCount_ = 0;
  Current_ = 0;
  Active_ = false;
  Eof_ = true;
  RecNo_ = 0;
  RecCount_.reset();
  RecCountError_ = nullptr;
}

void TUniQuery::ConnectionClosing() {
  Close();
  Prepared_.reset();
}

void TUniQuery::ConnectionDestroyed() {
  ConnectionClosing();
  Connection_ = nullptr;
}

TUniField* TUniQuery::FindField(const std::string& name) {
  for (auto& field : Fields_)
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
  for (const auto& field : Fields_) names.push_back(field->GetFieldName());
  return names;
}

const TDacRow* TUniQuery::CurrentRow() const {
  if (!Active_ || RowCount_ == 0) return nullptr;
  return &Rows_[Current_];
}
