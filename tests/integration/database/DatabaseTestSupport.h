// Helpers for the database-layer integration tests: the test service of a database kind, a plain
// connection to it for preparing data, an INI section with logon options, and a memory log.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TestServices.h"
#include "dac/UUniConnection.h"
#include "database/UDBLogonOption.h"
#include "logging/ULogger.h"

// "MsSql" -> the TDS test server, "Postgres" -> PostgreSQL (a missing one fails the test).
TServiceAddress ServiceOf(const std::string& kind);

// An open connection to the kind's test service, for preparing and checking data; nullptr (and a
// failed test) when it cannot be opened.
std::unique_ptr<TUniConnection> OpenAdminConnection(const std::string& kind);

// Runs statements on a connection; a failure fails the test with the server's message.
void Exec(TUniConnection& connection, const std::string& sql);
// The first column of the first row.
std::string QueryValue(TUniConnection& connection, const std::string& sql);

// Logon options of the kind filled with the service's address (SQL Server authentication for
// SQL Server); adjust lets a test change them.
std::unique_ptr<TDBLogonOption> ServiceLogonOption(
    const std::string& kind, const std::function<void(TDBLogonOption&)>& adjust = {});
// Writes those options into a new INI file's section and returns the file name.
std::string WriteLogonIni(const std::string& kind, const std::string& section,
                          const std::function<void(TDBLogonOption&)>& adjust = {});
// The command-line parameters of the service's logon (long keys).
TNameValueList ServiceCommandLine(const std::string& kind, const std::string& password);

// Collects the "Global" logger's lines at debug level while it lives.
class TCapturedLog {
 public:
  TCapturedLog();
  ~TCapturedLog();
  std::string Text() const;
  bool Contains(const std::string& part) const;

 private:
  TMemoryLogAppender FAppender;
};

// The message of the exception an action raises; "(no failure)" when it raises none.
std::string FailureOf(const std::function<void()>& action);
