// The write strategies of database writers. A strategy takes each value of a row, converts it by
// its destination field's type and sends rows singly or in batches; the writer picks one per run
// by its write mode. This is the contract and what every strategy shares.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/UValueText.h"

class TWriteTransaction;
class TUniConnection;
class TUniQuery;
class TSqlCreator;
class TSqlTemplate;
class TPendingRows;

class TDBWriteExecutor {
 public:
  virtual ~TDBWriteExecutor() = default;

  // Prepares for a run.
  virtual void Start() = 0;
  // Sends what is pending and ends the run.
  virtual void Finish() = 0;
  // The current row is complete (recordIndex: the writer's 0-based record counter).
  virtual void Execute(int recordIndex) = 0;
  // One value of the current row.
  virtual void SetValue(int recordIndex, int valueIndex, const TValueText& text) = 0;
  // Attaches the writer's query (and through it the destination connection).
  virtual void SetQuery(TUniQuery* query) { FQuery = query; }
  // A record begins: values set for an earlier record that never got written are forgotten.
  virtual void BeginRow() {}

  // The item's transaction (none: statements run on their own, as outside PostgreSQL).
  void SetTransaction(TWriteTransaction* transaction) { FTransaction = transaction; }
  void SetSqlCreator(TSqlCreator* creator) { FSqlCreator = creator; }
  void SetFieldNames(const std::vector<std::string>* fieldNames) { FFieldNames = fieldNames; }
  // The values of the rows a batch could not write, one bad-record line per row.
  const std::string& FailedRowText() const { return FFailedRowText; }
  // Refused rows the item still allows (negative: no limit).
  void SetRefusalsAllowed(int count) { FRefusalsAllowed = count; }
  int BatchSize() const { return FBatchSize; }

 protected:
  TUniConnection& Connection() const;
  TSqlCreator& Creator() const;
  const std::string& FieldName(int valueIndex) const;
  // Runs a statement on the destination; a failure carries the statement and the server's message
  // separated by a line break.
  long long RunStatement(const std::string& sql) const;
  // The statement with one row's values written inline, for the message of a refused row (the
  // server was sent parameter markers, which tell the user nothing). A value its field cannot
  // take inline is shown quoted as it came.
  std::string StatementWithValues(const TSqlTemplate& statement,
                                  const std::vector<TValueText>& values) const;
  // Runs the statement with the row's values written inline; a refusal raises with that statement
  // and the server's message.
  void RunRowInline(const TSqlTemplate& statement, const std::vector<TValueText>& values) const;
  // The one way a batch the target refused is taken apart: its rows are sent again in halves, a
  // refused half in halves again, down to the rows the target refuses on their own
  // (URefusedRowSearch.h), each send undone alone when refused (RunRefusable). sendRows(first,
  // count) sends rows [first, first + count) of the batch; sendRow(row) sends one row by a
  // statement of its own and raises with that statement and the server's message. The failed-rows
  // text gets the values of the rows refused on their own, one line each; raises ERowsRefused
  // naming each of them (a lost connection raises EWriteFault).
  // stopAtLimit: the rows after the refusal that exceeds the refusals allowed are not sent (the
  // exception counts them as left out), as one statement per row would have stopped there.
  using TSendRows = std::function<void(size_t first, size_t count)>;
  using TSendRow = std::function<void(size_t row)>;
  void FindRefusedRows(const TPendingRows& rows, const TSendRows& sendRows, const TSendRow& sendRow,
                       bool stopAtLimit = false);

  // Runs statements the destination may refuse: a refusal undoes them alone (savepoint) and is
  // raised again; a lost connection raises EWriteFault.
  void RunRefusable(const std::function<void()>& statements) const;
  void Protect() const;
  void Kept() const;
  void Undo(const std::string& refusal) const;

  std::string FFailedRowText;
  int FRefusalsAllowed = -1;
  TWriteTransaction* FTransaction = nullptr;  // not owned
  TUniQuery* FQuery = nullptr;                // not owned
  int FBatchSize = 1;
  const std::vector<std::string>* FFieldNames = nullptr;  // not owned
  TSqlCreator* FSqlCreator = nullptr;                     // not owned
};
