// Database object factories logged on to the test services through the product's own logon, with
// command-line parameters as a headless run gives them.
#pragma once

#include <memory>
#include <string>

#include "database/UDBObjectFactory.h"

// "MsSql" logs on to the TDS test server, "Postgres" to the test PostgreSQL. A missing service or
// a failed logon fails the calling test and gives nullptr.
std::unique_ptr<TDBObjectFactory> LoggedOnFactory(const std::string& kind);

// Logs the factory's logon on to the service of its kind; false (and a failed test) when it cannot.
bool LogOnToService(TDBObjectFactory& factory);
