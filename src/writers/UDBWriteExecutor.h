// The write strategies of database writers. A strategy takes each value of a row, converts it by
// its destination field's type and sends rows singly or in batches; the writer picks one per run
// by its write mode. This is the contract and what every strategy shares.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/UValueText.h"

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
  // The one way a batch the target refused is taken apart: each of its rows is sent again on its
  // own by sendRow, which raises with the statement and the server's message when the target
  // refuses the row. The failed-rows text gets the values of the rows refused on their own, one
  // line each; raises ERowsRefused naming each of them.
  // stopAtLimit: the rows after the refusal that exceeds the refusals allowed are not sent (the
  // exception counts them as left out), as one statement per row would have stopped there.
  using TSendRow = std::function<void(const std::vector<TValueText>& values)>;
  void RetryRowByRow(const TPendingRows& rows, const TSendRow& sendRow, bool stopAtLimit = false);

  std::string FFailedRowText;
  int FRefusalsAllowed = -1;
  TUniQuery* FQuery = nullptr;  // not owned
  int FBatchSize = 1;
  const std::vector<std::string>* FFieldNames = nullptr;  // not owned
  TSqlCreator* FSqlCreator = nullptr;                     // not owned
};
