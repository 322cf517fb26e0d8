// Logging database object factories on to the test services.
#include "ServiceFactories.h"

#include <gtest/gtest.h>

#include "TestServices.h"
#include "database/UDBLogon.h"
#include "platform/UNameValueList.h"

bool LogOnToService(TDBObjectFactory& factory) {
  // Only the type "Postgres" goes to RequirePostgres; any other type is taken as SQL Server and
  // goes to RequireTdsServer.
  bool postgres = factory.GetDBType() == "Postgres";
  TServiceAddress address = postgres ? RequirePostgres() : RequireTdsServer();
  // HasFailure looks at the whole current test, so an earlier failure, not just a missing service,
  // also stops the logon.
  if (::testing::Test::HasFailure()) return false;
  // Each parameter name carries the kind's prefix, e.g. port becomes "postgres_port" or
  // "mssql_port".
  std::string prefix = postgres ? "postgres_" : "mssql_";
  TNameValueList params;
  params.Add(prefix + "server", address.Host);
  params.Add(prefix + "port", std::to_string(address.Port));
  params.Add(prefix + "username", address.User);
  params.Add(prefix + "password", address.Password);
  params.Add(prefix + "database",
             address.Database.empty() && postgres ? std::string("postgres") : address.Database);
  if (!postgres) params.Add("mssql_auth", "server");
  try {
    // A false result and a thrown exception both end as a test failure and a false return.
    if (factory.GetDBLogon().LogonFromCommandLine(params)) return true;
    ADD_FAILURE() << factory.GetDBType() << " logon did not connect";
  } catch (const std::exception& e) {
    ADD_FAILURE() << factory.GetDBType() << " logon failed: " << e.what();
  }
  return false;
}

std::unique_ptr<TDBObjectFactory> LoggedOnFactory(const std::string& kind) {
  auto factory = std::make_unique<TDBObjectFactory>(kind);
  // The failure is already recorded, so callers only test for nullptr and return.
  if (!LogOnToService(*factory)) return nullptr;
  return factory;
}
