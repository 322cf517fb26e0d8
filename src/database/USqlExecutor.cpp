// The SQL executor over the script component.
#include "database/USqlExecutor.h"

#include "dac/UUniConnection.h"
#include "dac/UUniError.h"
#include "dac/UUniScript.h"
#include "logging/ULogger.h"

TUniSqlExecutor::TUniSqlExecutor() : Script_(std::make_unique<TUniScript>()) {
  // A failing statement must reach the caller with the database's message; it never goes to a
  // handler that could swallow it.
  Script_->OnError = [this](const EUniError&, TErrorAction& action) {
    Success_ = false;
    action = TErrorAction::eaFail;
  };
}

TUniSqlExecutor::~TUniSqlExecutor() = default;

bool TUniSqlExecutor::Execute(const std::string& sql) {
  TLog::Global().Debug(sql);
  if (Connection_ == nullptr) throw EUniError("SQL executor has no connection");
  Success_ = true;
  Script_->SetConnection(Connection_);
  Script_->SetSQL(sql);
  Script_->Execute();
  // File-based tables are re-read after a change; server databases need nothing.
  if (Connection_->GetProviderName() == "DBF") {
    Connection_->Close();
    Connection_->Open();
  }
  return Success_;
}
