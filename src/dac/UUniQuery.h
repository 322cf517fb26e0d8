// A statement with named parameters ":name" and its result, read forward.
//
// Reading: Open runs the statement and reads the first FetchRows rows; Next moves on and fetches
// the next FetchRows rows when the fetched ones are used up. With the provider option "FetchAll"
// "False" only those rows are held (UniDirectional) or the rows read so far (otherwise); with
// "FetchAll" "True" (the default) Open reads the whole result at once and frees the connection.
// While a result that is not fully read is open, its connection runs no other statement.
//
// RecordCount: with Options.QueryRecCount on and "FetchAll" "False", Open first runs a count
// statement over the same text (a SELECT, WITH or VALUES statement); a failing count is raised by
// RecordCount, not by Open. Otherwise RecordCount is the number of rows read so far.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dac/UDacConnection.h"
#include "dac/UUniConnection.h"
#include "dac/UUniField.h"
#include "dac/UUniParams.h"

class TUniQuery : public TUniConnectionClient {
 public:
  struct TOptions {
    bool QueryRecCount = false;
    bool TrimFixedChar = true;  // cut trailing blanks of char(n) values
  };

  explicit TUniQuery(TUniConnection* connection = nullptr);
  ~TUniQuery() override;
  TUniQuery(const TUniQuery&) = delete;
  TUniQuery& operator=(const TUniQuery&) = delete;

  void SetConnection(TUniConnection* connection);
  TUniConnection* GetConnection() const { return Connection_; }
  void SetSQL(const std::string& sql);
  const std::string& GetSQL() const { return Sql_; }
  // When off, ":name" is plain text (scripts and statements taken as written).
  void SetParamCheck(bool value);
  bool GetParamCheck() const { return ParamCheck_; }
  TUniParams& Params();
  TUniParam& ParamByName(const std::string& name) { return Params().ParamByName(name); }

  TOptions Options;
  TSpecificOptions& SpecificOptions() { return SpecificOptions_; }
  void SetFetchRows(int rows) { FetchRows_ = rows > 0 ? rows : 1; }
  int GetFetchRows() const { return FetchRows_; }
  void SetUniDirectional(bool value) { UniDirectional_ = value; }
  bool GetUniDirectional() const { return UniDirectional_; }

  void Prepare();
  void UnPrepare();
  bool Prepared() const { return Prepared_ != nullptr; }

  void Open();     // raises when the statement returns no result set
  void Execute();  // opens a result set when the statement returns one
  void ExecSQL();  // runs the statement and discards any rows
  void Close();
  bool Active() const { return Active_; }

  bool Eof() const { return !Active_ || Eof_; }
  bool Bof() const { return !Active_ || RecNo_ <= 1; }
  void Next();
  void First();  // not for UniDirectional queries past their first fetch
  int RecNo() const { return Active_ ? RecNo_ : 0; }
  int RecordCount();
  // True when RecordCount stands for the whole result: it was counted (or its count failed and
  // RecordCount raises), or every row has been read. False while it only counts the rows read.
  bool IsRecordCountComplete() const { return RecCount_.has_value() || RecCountError_ || !Cursor_; }
  long long RowsAffected() const { return RowsAffected_; }

  int FieldCount() const { return static_cast<int>(Fields_.size()); }
  TUniField& Fields(int index) { return *Fields_.at(index); }
  TUniField* FindField(const std::string& name);
  TUniField& FieldByName(const std::string& name);
  std::vector<std::string> FieldNames() const;

  // For TUniField: the row the query stands on, nullptr when none.
  const TDacRow* CurrentRow() const;
  // For TUniConnection: the connection is closing; drop everything bound to its session.
  void ConnectionClosing() override;
  void ConnectionDestroyed() override;

 private:
  TDacConnection& Session();
  const TParsedSql& Parsed();
  bool RunStatement();  // true when a result set is open
  void CountRecords(TDacConnection& session);
  bool FetchInto(TDacRow& row);
  void FillBlock();
  bool FetchMore();
  void EndCursor();

  TUniConnection* Connection_ = nullptr;
  std::string Sql_;
  bool ParamCheck_ = true;
  std::optional<TParsedSql> Parsed_;
  TUniParams Params_;
  TSpecificOptions SpecificOptions_;
  int FetchRows_ = 25;
  bool UniDirectional_ = false;

  std::unique_ptr<TDacPreparedStatement> Prepared_;
  std::unique_ptr<TDacCursor> Cursor_;
  std::vector<std::unique_ptr<TUniField>> Fields_;
  std::vector<TDacRow> Rows_;  // the current fetch (UniDirectional) or every row read so far
  size_t RowCount_ = 0;        // rows of Rows_ in use
  size_t Current_ = 0;
  bool KeepAllRows_ = false;
  bool Active_ = false;
  bool Eof_ = true;
  int RecNo_ = 0;
  long long RowsRead_ = 0;
  long long RowsAffected_ = -1;
  std::optional<long long> RecCount_;
  std::exception_ptr RecCountError_;
};
