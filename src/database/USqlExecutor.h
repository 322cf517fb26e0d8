// Runs a text of one or more SQL statements on a connection (DDL, "drop table", SQL files) and
// turns a database error into a failure carrying the database's message. The statements before a
// failing one stay executed.
#pragma once

#include <memory>
#include <string>

class TUniConnection;
class TUniScript;

class TSqlExecutor {
 public:
  virtual ~TSqlExecutor() = default;
  // True when the whole text ran; a database error raises EUniError with the server's message
  // (its Statement names the failing statement) instead of returning false.
  virtual bool Execute(const std::string& sql) = 0;
};

class TUniSqlExecutor : public TSqlExecutor {
 public:
  TUniSqlExecutor();
  ~TUniSqlExecutor() override;

  void SetConnection(TUniConnection* connection) { FConnection = connection; }
  TUniConnection* GetConnection() const { return FConnection; }
  bool Execute(const std::string& sql) override;
  bool GetSuccess() const { return FSuccess; }

 private:
  std::unique_ptr<TUniScript> FScript;
  TUniConnection* FConnection = nullptr;
  bool FSuccess = false;
};
