// Both sides of a conversion against the test servers: a database object factory per side with
// its connection open (the TDS test server as the source, PostgreSQL as the target), tables with
// names no other test uses, and an independent libpq session that checks what arrived.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestServices.h"
#include "platform/UValueText.h"

class TDBObjectFactory;
class TUniConnection;

// A direct libpq session on the test PostgreSQL (or one of its databases), independent of the
// code under test.
class TPgChecker {
 public:
  explicit TPgChecker(const std::string& database = "");
  ~TPgChecker();
  TPgChecker(const TPgChecker&) = delete;
  TPgChecker& operator=(const TPgChecker&) = delete;

  bool Connected() const { return FConnection != nullptr; }
  // Runs a statement; a failure fails the calling test.
  void Exec(const std::string& sql);
  bool TryExec(const std::string& sql);
  // Every row, NULL as no value.
  std::vector<std::vector<TValueText>> Rows(const std::string& sql);
  TValueText Value(const std::string& sql);

 private:
  PGconn* FConnection = nullptr;
};

class TReadWriteSides {
 public:
  // Connects both factories; a missing server fails the calling test. targetDatabase: a
  // PostgreSQL database other than the default one.
  explicit TReadWriteSides(const std::string& targetDatabase = "");
  ~TReadWriteSides();

  bool Ready() const { return FReady; }
  TDBObjectFactory& Source() { return *FSource; }
  TDBObjectFactory& Target() { return *FTarget; }
  TUniConnection& SourceConnection();
  TUniConnection& TargetConnection();
  TPgChecker& Checker() { return *FChecker; }

  // A new SQL Server table name in dbo (dropped at the end) and a new PostgreSQL schema.
  std::string NewSourceTable(const std::string& prefix);
  const std::string& TargetSchema() const { return FSchema; }

  // Runs a statement on the source.
  void SourceExec(const std::string& sql);

 private:
  bool FReady = false;
  std::unique_ptr<TDBObjectFactory> FSource;
  std::unique_ptr<TDBObjectFactory> FTarget;
  std::unique_ptr<TPgChecker> FChecker;
  std::string FSchema;
  std::vector<std::string> FSourceTables;
};

// A fresh PostgreSQL database for one test, with settings of its own; dropped at the end.
class TPgTestDatabase {
 public:
  // settings: statements run on the new database's name, such as "SET timezone = 'Europe/Berlin'"
  // (given as the part after "ALTER DATABASE name").
  explicit TPgTestDatabase(const std::vector<std::string>& alterSettings = {});
  ~TPgTestDatabase();
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
};
