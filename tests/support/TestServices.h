// Addresses of the test services (PostgreSQL, the TDS test server, sshd), taken from the
// environment that scripts/test.sh exports, so tests also run against servers started by hand.
#pragma once

#include <string>

struct TServiceAddress {
  std::string Host;
  int Port = 0;
  std::string User;
  std::string Password;
  std::string Database;
};

// Each returns the address or fails the calling test with a message naming the missing variables.
// Use as: auto pg = RequirePostgres(); if (::testing::Test::HasFatalFailure()) return;
TServiceAddress RequirePostgres();
TServiceAddress RequireTdsServer();
TServiceAddress RequireSshServer();

// A name that no other test (or parallel test process) uses, for databases, schemas and files.
std::string UniqueTestName(const std::string& prefix);

// A fresh empty folder under the build tree for one test's files.
std::string MakeTestFolder(const std::string& name);
