// The provider list: each provider creates its connection class.
#include "dac/UUniProvider.h"

#include "dac/postgres/UPostgreSQLConnection.h"
#include "dac/sqlserver/USQLServerConnection.h"
#include "platform/UStrings.h"

std::unique_ptr<TDacConnection> TPostgreSQLUniProvider::CreateConnection() const {
  // Each call returns a new connection object owned by the caller.
  return std::make_unique<TPostgreSQLConnection>();
}

std::unique_ptr<TDacConnection> TSQLServerUniProvider::CreateConnection() const {
  return std::make_unique<TSQLServerConnection>();
}

const TUniProvider* FindUniProvider(const std::string& providerName) {
  // Function-local statics are built once on first call and live for the program, so the returned
  // pointers stay valid; the match ignores case, so "postgresql" finds the PostgreSQL provider.
  static const TPostgreSQLUniProvider postgres;
  static const TSQLServerUniProvider sqlServer;
  if (SameText(providerName, postgres.GetProviderName())) return &postgres;
  if (SameText(providerName, sqlServer.GetProviderName())) return &sqlServer;
  return nullptr;
}
