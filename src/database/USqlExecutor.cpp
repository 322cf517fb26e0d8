// The SQL executor over the script component.
#include "database/USqlExecutor.h"

#include "dac/UUniConnection.h"
#include "dac/UUniError.h"
#include "dac/UUniScript.h"
#include "logging/ULogger.h"

TUniSqlExecutor::TUniSqlExecutor() : FScript(std::make_unique<TUniScript>()) {
  // A failing statement must reach the caller with the database's message; it never goes to a
  // handler that could swallow it.
  FScript->OnError = [this](const EUniError&, TErrorAction& action) {
    FSuccess = false;
    action = TErrorAction::eaFail;
  };
}

TUniSqlExecutor::~TUniSqlExecutor() = default;

bool TUniSqlExecutor::Execute(const std::string& sql) {
  TLog::Global().Debug(sql);
  if (FConnection == nullptr) throw EUniError("SQL executor has no connection");
  FSuccess = true;
  FScript->SetConnection(FConnection);
  FScript->SetSQL(sql);
  FScript->Execute();
  // File-based tables are re-read after a change; server databases need nothing.
  if (FConnection->GetProviderName() == "DBF") {
    FConnection->Close();
    FConnection->Open();
  }
  return FSuccess;
}
