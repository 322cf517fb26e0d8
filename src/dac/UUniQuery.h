// A statement with named parameters ":name" and its result, read forward.
//
// Reading: Open runs the statement and reads the first FetchRows rows; Next moves on and fetches
// the next FetchRows rows when the fetched ones are used up. With the provider option "FetchAll"
// "False" only those rows are held (UniDirectional) or the rows read so far (otherwise); with
// "FetchAll" "True" (the default) Open reads the whole result at once and frees the connection.
// While a result that is not fully read is open, its connection runs no other statement.
//
// Read-ahead (SetReadAhead, for UniDirectional reading with "FetchAll" "False"): a thread of its
// own fetches the rows ahead in blocks (see URowReadAhead.h) while the caller works on the current
// ones; a fetch error reaches the caller with the Next after the last row fetched before it.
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
#include "dac/URowReadAhead.h"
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
  TUniConnection* GetConnection() const { return FConnection; }
  void SetSQL(const std::string& sql);
  const std::string& GetSQL() const { return FSql; }
  // When off, ":name" is plain text (scripts and statements taken as written).
  void SetParamCheck(bool value);
  bool GetParamCheck() const { return FParamCheck; }
  TUniParams& Params();
  TUniParam& ParamByName(const std::string& name) { return Params().ParamByName(name); }

  TOptions Options;
  TSpecificOptions& SpecificOptions() { return FSpecificOptions; }
  void SetFetchRows(int rows) { FFetchRows = rows > 0 ? rows : 1; }
  int GetFetchRows() const { return FFetchRows; }
  void SetUniDirectional(bool value) { FUniDirectional = value; }
  // Takes effect when a statement opens.
  void SetReadAhead(bool value) { FReadAhead = value; }
  bool GetReadAhead() const { return FReadAhead; }
  bool GetUniDirectional() const { return FUniDirectional; }

  void Prepare();
  void UnPrepare();
  bool Prepared() const { return FPrepared != nullptr; }

  void Open();     // raises when the statement returns no result set
  void Execute();  // opens a result set when the statement returns one
  void ExecSQL();  // runs the statement and discards any rows
  void Close();
  bool Active() const { return FActive; }

  bool Eof() const { return !FActive || FEof; }
  bool Bof() const { return !FActive || FRecNo <= 1; }
  void Next();
  void First();  // not for UniDirectional queries past their first fetch
  int RecNo() const { return FActive ? FRecNo : 0; }
  int RecordCount();
  // True when RecordCount stands for the whole result: it was counted (or its count failed and
  // RecordCount raises), or every row has been read. False while it only counts the rows read.
  bool IsRecordCountComplete() const { return FRecCount.has_value() || FRecCountError || !FCursor; }
  long long RowsAffected() const { return FRowsAffected; }

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TUniField& Fields(int index) { return *FFields.at(index); }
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
  // FillBlock from the read-ahead thread's next block.
  void TakeBlock();
  void StopReading();
  bool FetchMore();
  void EndCursor();

  TUniConnection* FConnection = nullptr;
  std::string FSql;
  bool FParamCheck = true;
  std::optional<TParsedSql> FParsed;
  TUniParams FParams;
  TSpecificOptions FSpecificOptions;
  int FFetchRows = 25;
  bool FUniDirectional = false;
  bool FReadAhead = false;

  std::unique_ptr<TDacPreparedStatement> FPrepared;
  std::unique_ptr<TDacCursor> FCursor;
  std::unique_ptr<TRowReadAhead> FReading;  // while reading ahead
  bool FReadingEnded = false;               // its last block has been taken
  std::exception_ptr FReadingError;         // raised by the Next after the rows before it
  std::vector<std::unique_ptr<TUniField>> FFields;
  std::vector<TDacRow> FRows;  // the current fetch (UniDirectional) or every row read so far
  size_t FRowCount = 0;        // rows of FRows in use
  size_t FCurrent = 0;
  bool FKeepAllRows = false;
  bool FActive = false;
  bool FEof = true;
  int FRecNo = 0;
  long long FRowsRead = 0;
  long long FRowsAffected = -1;
  std::optional<long long> FRecCount;
  std::exception_ptr FRecCountError;
};
