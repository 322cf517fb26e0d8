// A direct libpq session on the test PostgreSQL, independent of the code under test: it prepares
// schemas, checks values against the server and reads the catalog to see what the table creator
// made (the product itself runs its statements through its own connection).
#pragma once

#include <libpq-fe.h>

#include <string>
#include <vector>

class TPgTestDatabase {
 public:
  // Connects to the server named by QM_PG_*; a missing server fails the calling test.
  TPgTestDatabase();
  // Drops every schema made by CreateSchema.
  ~TPgTestDatabase();
  TPgTestDatabase(const TPgTestDatabase&) = delete;
  TPgTestDatabase& operator=(const TPgTestDatabase&) = delete;

  bool Connected() const { return FConnection != nullptr; }
  // A new, empty schema with a name no other test uses.
  std::string CreateSchema(const std::string& prefix);
  // Runs a statement; raises EQuillmoorError with the server's message when it fails.
  void Exec(const std::string& sql);
  // The server's message when the statement fails, empty when it runs.
  std::string ErrorOf(const std::string& sql);
  // Every row as texts (NULL as "<null>").
  std::vector<std::vector<std::string>> Query(const std::string& sql);
  std::string QueryValue(const std::string& sql);

 private:
  PGconn* FConnection = nullptr;
  std::vector<std::string> FSchemas;
};
