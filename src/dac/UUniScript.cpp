// Running a script statement by statement.
#include "dac/UUniScript.h"

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"

void TUniScript::Execute() {
  if (Connection_ == nullptr) throw EUniError("Connection is not defined");
  if (!Connection_->Connected()) Connection_->Open();
  TDacConnection& session = Connection_->Provider();
  std::vector<TScriptStatement> statements = session.SplitScript(Sql_);
  if (DataSet_) DataSet_->Close();

  for (size_t i = 0; i < statements.size(); ++i) {
    const TScriptStatement& statement = statements[i];
    bool last = i + 1 == statements.size();
    for (int run = 0; run < statement.Repeat; ++run) {
      try {
        long long affected = -1;
        bool returnedRows = false;
        if (last && DataSet_ != nullptr && run + 1 == statement.Repeat) {
          DataSet_->SetConnection(Connection_);
          DataSet_->SetParamCheck(false);
          DataSet_->SetSQL(statement.Sql);
          DataSet_->Execute();
          affected = DataSet_->RowsAffected();
          returnedRows = DataSet_->Active();
        } else {
          TUniQuery query(Connection_);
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
        if (action == TErrorAction::eaFail) throw;
        if (action == TErrorAction::eaAbort) return;
        break;  // eaContinue: the next statement
      }
    }
  }
}
