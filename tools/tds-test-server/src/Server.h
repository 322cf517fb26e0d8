// The listening server: runs the start-up scripts, accepts connections on 127.0.0.1 and serves
// each on its own thread, and stops cleanly when asked (SIGTERM, SIGINT).
#pragma once

#include <string>
#include <vector>

#include "TdsSession.h"

namespace tds {

struct ServerOptions {
  std::string Host = "127.0.0.1";
  int Port = 1433;
  std::vector<Account> Accounts;
  std::vector<std::string> Scripts;
};

// Splits a script at lines holding only GO (as SQL Server's tools do); "GO n" repeats a batch.
std::vector<std::string> SplitScript(const std::string& text);

// Returns the process exit code.
int RunServer(const ServerOptions& options);

}  // namespace tds
