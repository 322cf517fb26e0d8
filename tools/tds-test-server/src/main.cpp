// tds-test-server: a SQL Server stand-in speaking TDS 7.1-7.4 over SQLite storage, for tests,
// benchmarks and the demo. Usage:
//   tds-test-server --port P --user U --password W [--script file.sql]...
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "Server.h"

namespace {

void Usage() {
  std::cerr << "usage: tds-test-server --port P --user U --password W [--user U2 --password W2]... "
               "[--script file.sql]... [--host 127.0.0.1]\n";
}

}  // namespace

int main(int argc, char** argv) {
  tds::ServerOptions options;
  std::string pendingUser;
  bool havePort = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Reads the argument after the current flag and advances i so the loop skips it; a flag given
    // last prints usage and exits with status 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "tds-test-server: " << arg << " needs a value\n";
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--port") {
      // atoi yields 0 for non-numeric text, which the range check after the loop rejects.
      options.Port = std::atoi(value().c_str());
      havePort = true;
    } else if (arg == "--host") options.Host = value();
    else if (arg == "--user") pendingUser = value();
    else if (arg == "--password") {
      // Each --password pairs with the latest --user not yet paired.
      if (pendingUser.empty()) {
        std::cerr << "tds-test-server: --password must follow --user\n";
        return 2;
      }
      options.Accounts.push_back({pendingUser, value()});
      // Clearing lets the next --user begin another account.
      pendingUser.clear();
    } else if (arg == "--script") options.Scripts.push_back(value());
    else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      std::cerr << "tds-test-server: unknown argument " << arg << "\n";
      Usage();
      return 2;
    }
  }
  // A trailing --user without --password becomes an account with an empty password.
  if (!pendingUser.empty()) options.Accounts.push_back({pendingUser, ""});
  // A port must be given, at least one account must exist and the port must lie in 1..65535.
  if (!havePort || options.Accounts.empty() || options.Port <= 0 || options.Port > 65535) {
    Usage();
    return 2;
  }
  return tds::RunServer(options);
}
