// Service connections, logon INI sections and log capture for the database tests.
#include "DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include "dac/UUniQuery.h"
#include "database/UDBObjectFactory.h"
#include "database/mssql/UMsSqlDBLogonOption.h"
#include "database/postgres/UPostgresDBLogonOption.h"

TServiceAddress ServiceOf(const std::string& kind) {
  // Any kind other than "Postgres" maps to the TDS test server.
  return kind == "Postgres" ? RequirePostgres() : RequireTdsServer();
}

std::unique_ptr<TUniConnection> OpenAdminConnection(const std::string& kind) {
  TServiceAddress address = ServiceOf(kind);
  // HasFailure is true for any earlier failure of the current test, not only one raised by
  // ServiceOf. A test that has already failed therefore gets nullptr here as well.
  if (::testing::Test::HasFailure()) return nullptr;
  auto connection = TDBObjectFactory::NewConnection(kind);
  connection->SetServer(address.Host);
  connection->SetPort(address.Port);
  connection->SetUsername(address.User);
  connection->SetPassword(address.Password);
  connection->SetDatabase(address.Database);
  connection->SpecificOptions().SetValue("Authentication", "auServer");
  try {
    // An exception from Open becomes a non-fatal failure that names the kind, and nullptr is
    // returned.
    connection->Open();
  } catch (const std::exception& e) {
    ADD_FAILURE() << kind << " connection failed: " << e.what();
    return nullptr;
  }
  return connection;
}

void Exec(TUniConnection& connection, const std::string& sql) {
  try {
    connection.ExecSQL(sql);
  } catch (const std::exception& e) {
    // FAIL() returns only from Exec, not from the calling test. Callers continue after a failed
    // statement unless they check.
    FAIL() << sql << "\n" << e.what();
  }
}

std::string QueryValue(TUniConnection& connection, const std::string& sql) {
  TUniQuery query(&connection);
  query.SetParamCheck(false);
  query.SetSQL(sql);
  query.Open();
  // An empty result and an empty first value both give "".
  return query.Eof() ? std::string() : query.Fields(0).AsString();
}

std::unique_ptr<TDBLogonOption> ServiceLogonOption(
    const std::string& kind, const std::function<void(TDBLogonOption&)>& adjust) {
  TServiceAddress address = ServiceOf(kind);
  auto option = TDBObjectFactory::NewDBLogonOption(kind);
  option->Username = address.User;
  option->Password = address.Password;
  // The concrete kind of the options decides which address fields are set. Any other kind gets
  // only the user name and password.
  if (auto* mssql = dynamic_cast<TMsSqlDBLogonOption*>(option.get())) {
    mssql->Server = address.Host;
    mssql->Port = std::to_string(address.Port);
    mssql->Database = address.Database;
    mssql->Authentication = TMsSqlDBLogonOption::ServerAuthentication;
  } else if (auto* pg = dynamic_cast<TPostgresDBLogonOption*>(option.get())) {
    pg->Server = address.Host;
    pg->Port = std::to_string(address.Port);
    pg->Database = address.Database;
  }
  // adjust runs last, so a test can override any field filled in above.
  if (adjust) adjust(*option);
  return option;
}

std::string WriteLogonIni(const std::string& kind, const std::string& section,
                          const std::function<void(TDBLogonOption&)>& adjust) {
  // The INI file is always named session.uld inside the folder MakeTestFolder returns for "logon".
  std::string file = MakeTestFolder("logon") + "/session.uld";
  ServiceLogonOption(kind, adjust)->SaveToIni(file, section);
  return file;
}

TNameValueList ServiceCommandLine(const std::string& kind, const std::string& password) {
  TServiceAddress address = ServiceOf(kind);
  // Every kind other than "Postgres" gets the "mssql_" prefix. "mssql_auth" is added only when the
  // kind is exactly "MsSql".
  std::string prefix = kind == "Postgres" ? "postgres_" : "mssql_";
  TNameValueList params;
  params.Add(prefix + "username", address.User);
  params.Add(prefix + "password", password);
  params.Add(prefix + "server", address.Host);
  params.Add(prefix + "port", std::to_string(address.Port));
  params.Add(prefix + "database", address.Database);
  if (kind == "MsSql") params.Add("mssql_auth", "server");
  return params;
}

TCapturedLog::TCapturedLog() {
  // The level is raised before the appender is added, so debug lines are kept from the first
  // message on.
  FAppender.SetDebugLevel();
  TLog::Global().AddAppender(&FAppender);
}

// The appender is removed when the object dies, so the global logger keeps no pointer to it
// afterwards.
TCapturedLog::~TCapturedLog() { TLog::Global().RemoveAppender(&FAppender); }

std::string TCapturedLog::Text() const { return FAppender.GetText(); }

bool TCapturedLog::Contains(const std::string& part) const {
  return Text().find(part) != std::string::npos;
}

// Only std::exception is caught; any other thrown type passes through to the caller.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no failure)";
}
