// A connection through a named provider.
#include "dac/UUniConnection.h"

#include "dac/UUniError.h"
#include "dac/UUniProvider.h"

#include <algorithm>

// Close runs first, so clients hear ConnectionClosing and then ConnectionDestroyed; both loops
// walk a copy of FClients because a client may unregister while it is told.
TUniConnection::~TUniConnection() {
  Close();
  for (TUniConnectionClient* client : std::vector<TUniConnectionClient*>(FClients))
    client->ConnectionDestroyed();
}

// A different provider name closes the open session, which belongs to the old provider; the same
// name keeps it.
void TUniConnection::SetProviderName(const std::string& name) {
  if (name != FProviderName) Close();
  FProviderName = name;
}

// The new session replaces FProvider only after its Open succeeds; a throwing Open leaves
// FProvider as it was.
void TUniConnection::Open() {
  if (Connected()) return;
  const TUniProvider* provider = FindUniProvider(FProviderName);
  if (provider == nullptr) throw EUniError("Provider is not supported: \"" + FProviderName + "\"");
  auto session = provider->CreateConnection();
  session->Open(FSettings);
  FProvider = std::move(session);
}

void TUniConnection::EnsureOpen() {
  if (Connected()) return;
  // A session object that is present but no longer connected was lost; with KeepSession set it
  // raises instead of opening a new session.
  if (FKeepSession && FProvider)
    throw EUniError("Lost connection to the server: it is not reopened while a load writes", 0, {},
                    true);
  Open();
}

// Clients are told while the session still exists, so they can end their work on it before it is
// closed.
void TUniConnection::Close() {
  for (TUniConnectionClient* client : std::vector<TUniConnectionClient*>(FClients))
    client->ConnectionClosing();
  if (FProvider) {
    FProvider->Close();
    FProvider.reset();
  }
}

bool TUniConnection::Connected() const { return FProvider && FProvider->IsConnected(); }

std::string TUniConnection::GetServerVersion() {
  return Connected() ? FProvider->ServerVersion() : "";
}
std::string TUniConnection::GetServerVersionFull() {
  return Connected() ? FProvider->ServerVersionFull() : "";
}

void TUniConnection::StartTransaction() { Provider().StartTransaction(); }
void TUniConnection::Commit() { Provider().Commit(); }
void TUniConnection::Rollback() { Provider().Rollback(); }
bool TUniConnection::InTransaction() { return Connected() && FProvider->InTransaction(); }

// The text is taken whole so that a ":" in it is never a marker; every row is fetched before
// RowsAffected is read, and no session is opened here.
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
  if (!FProvider) throw EUniError("Connection is not open");
  return *FProvider;
}

// A client already registered is not added again, so each is told once; unregistering removes
// every entry for it.
void TUniConnection::RegisterClient(TUniConnectionClient* client) {
  if (std::find(FClients.begin(), FClients.end(), client) == FClients.end())
    FClients.push_back(client);
}

void TUniConnection::UnregisterClient(TUniConnectionClient* client) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}
