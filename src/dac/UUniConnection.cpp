// A connection through a named provider.
#include "dac/UUniConnection.h"

#include "dac/UUniError.h"
#include "dac/UUniProvider.h"

#include <algorithm>

TUniConnection::~TUniConnection() {
  Close();
  for (TUniConnectionClient* client : std::vector<TUniConnectionClient*>(Clients_))
    client->ConnectionDestroyed();
}

void TUniConnection::SetProviderName(const std::string& name) {
  if (name != ProviderName_) Close();
  ProviderName_ = name;
}

void TUniConnection::Open() {
  if (Connected()) return;
  const TUniProvider* provider = FindUniProvider(ProviderName_);
  if (provider == nullptr) throw EUniError("Provider is not supported: \"" + ProviderName_ + "\"");
  auto session = provider->CreateConnection();
  session->Open(Settings_);
  Provider_ = std::move(session);
}

void TUniConnection::Close() {
  for (TUniConnectionClient* client : std::vector<TUniConnectionClient*>(Clients_))
    client->ConnectionClosing();
  if (Provider_) {
    Provider_->Close();
    Provider_.reset();
  }
}

bool TUniConnection::Connected() const { return Provider_ && Provider_->IsConnected(); }

std::string TUniConnection::GetServerVersion() {
  return Connected() ? Provider_->ServerVersion() : "";
}
std::string TUniConnection::GetServerVersionFull() {
  return Connected() ? Provider_->ServerVersionFull() : "";
}

void TUniConnection::StartTransaction() { Provider().StartTransaction(); }
void TUniConnection::Commit() { Provider().Commit(); }
void TUniConnection::Rollback() { Provider().Rollback(); }
bool TUniConnection::InTransaction() { return Connected() && Provider_->InTransaction(); }

long long TUniConnection::ExecSQL(const std::string& sql) {
  TDacConnection& session = Provider();
  TUniParams noParams;
  auto cursor = session.Execute(ParseSqlParams(sql, session.Dialect(), false), noParams);
  TDacRow row;
  while (cursor->Fetch(row)) {
  }
  return cursor->RowsAffected();
}

TDacConnection& TUniConnection::Provider() {
  if (!Provider_) throw EUniError("Connection is not open");
  return *Provider_;
}

void TUniConnection::RegisterClient(TUniConnectionClient* client) {
  if (std::find(Clients_.begin(), Clients_.end(), client) == Clients_.end())
    Clients_.push_back(client);
}

void TUniConnection::UnregisterClient(TUniConnectionClient* client) {
  Clients_.erase(std::remove(Clients_.begin(), Clients_.end(), client), Clients_.end());
}
