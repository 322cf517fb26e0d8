// Running a script statement by statement.
#include "dac/UUniScript.h"

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"

// Splits the text with the provider's own splitter, so the dialect rules come from the session.
// The session is opened first because the splitter belongs to it.
void TUniScript::Execute() {
  if (FConnection == nullptr) throw EUniError("Connection is not defined");
  FConnection->EnsureOpen();
  TDacConnection& session = FConnection->Provider();
  std::vector<TScriptStatement> statements = session.SplitScript(FSql);
  // The data set is closed before anything runs. If a run stops early, it no longer shows the
  // result of an earlier execution.
  if (FDataSet) FDataSet->Close();

  for (size_t i = 0; i < statements.size(); ++i) {
    const TScriptStatement& statement = statements[i];
    bool last = i + 1 == statements.size();
    // A statement runs Repeat times, and a Repeat of 0 skips it.
    for (int run = 0; run < statement.Repeat; ++run) {
      try {
        long long affected = -1;
        bool returnedRows = false;
        // Only the final run of the last statement goes through the data set. For example, with
        // Repeat 3 on the last statement, runs 1 and 2 use a temporary query and run 3 fills the
        // data set.
        if (last && FDataSet != nullptr && run + 1 == statement.Repeat) {
          FDataSet->SetConnection(FConnection);
          FDataSet->SetParamCheck(false);
          FDataSet->SetSQL(statement.Sql);
          FDataSet->Execute();
          affected = FDataSet->RowsAffected();
          returnedRows = FDataSet->Active();
        } else {
          TUniQuery query(FConnection);
          query.SetParamCheck(false);
          query.SetSQL(statement.Sql);
          query.ExecSQL();
          affected = query.RowsAffected();
        }
        if (AfterExecute) AfterExecute(statement.Sql, affected, returnedRows);
      } catch (EUniError& error) {
        error.Statement = statement.Sql;
        TErrorAction action = TErrorAction::eaFail;
        if (OnError) OnError(error, action);
        // This rethrows the same exception object, which now carries the failing statement in
        // Statement.
        if (action == TErrorAction::eaFail) throw;
        if (action == TErrorAction::eaAbort) return;
        // This leaves only the repeat loop, so the failed statement's remaining runs are skipped.
        break;  // eaContinue: the next statement
      }
    }
  }
}
