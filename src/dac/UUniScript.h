// Runs a text of several statements, split by the dialect of the connection's provider: batches
// between "GO" lines for SQL Server, statements between ";" for PostgreSQL (";" inside quotes,
// dollar-quoted bodies and comments does not split). Statements run one after the other; a
// statement that fails stops the run with an EUniError carrying the server's message and the
// failing statement, unless the error handler chooses otherwise. The last statement runs through
// the data set when one is set, so that its result set lands there.
#pragma once

#include <functional>
#include <string>

#include "dac/UUniError.h"

class TUniConnection;
class TUniQuery;

enum class TErrorAction {
  eaFail,      // raise the error out of Execute (the default)
  eaAbort,     // stop the run quietly; Execute returns
  eaContinue,  // go on with the next statement
};

class TUniScript {
 public:
  explicit TUniScript(TUniConnection* connection = nullptr) : FConnection(connection) {}

  void SetConnection(TUniConnection* connection) { FConnection = connection; }
  TUniConnection* GetConnection() const { return FConnection; }
  void SetSQL(const std::string& text) { FSql = text; }
  const std::string& GetSQL() const { return FSql; }
  void SetDataSet(TUniQuery* query) { FDataSet = query; }
  TUniQuery* GetDataSet() const { return FDataSet; }

  // Called with the error (its Statement names the failing statement) and the action to take,
  // eaFail unless changed. The handler may also raise its own exception.
  std::function<void(const EUniError& error, TErrorAction& action)> OnError;
  // Called after each statement that ran without error, with its text and affected rows (-1 when
  // the statement reports none) and whether it returned rows.
  std::function<void(const std::string& sql, long long rowsAffected, bool returnedRows)>
      AfterExecute;

  void Execute();

 private:
  TUniConnection* FConnection = nullptr;
  TUniQuery* FDataSet = nullptr;
  std::string FSql;
};
