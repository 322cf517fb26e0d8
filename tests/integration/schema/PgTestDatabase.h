// A direct libpq session on the test PostgreSQL, independent of the code under test: it prepares
// schemas, runs statements and reads the catalog to check what the table creator made.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <vector>

#include "schema/USchemaSqlExecutor.h"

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

// Runs the table creator's statements on the test database.
class TPgTestExecutor : public TSchemaSqlExecutor {
 public:
  explicit TPgTestExecutor(TPgTestDatabase& database) : FDatabase(database) {}
  bool Execute(const std::string& sql) override {
    FDatabase.Exec(sql);
    Statements.push_back(sql);
    return true;
  }
  std::vector<std::string> Statements;

 private:
  TPgTestDatabase& FDatabase;
};
