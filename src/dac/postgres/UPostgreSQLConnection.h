// The PostgreSQL provider over libpq: one session, statements with parameters bound as $n,
// results read row by row in single-row mode, COPY for the loader.
#pragma once

#include <memory>
#include <string>

#include "dac/UDacConnection.h"
#include "dac/UUniError.h"
#include "dac/postgres/UPgHandles.h"

class TPostgreSQLConnection : public TDacConnection {
 public:
  TPostgreSQLConnection();
  ~TPostgreSQLConnection() override;

  TSqlDialect Dialect() const override { return TSqlDialect::PostgreSQL; }
  void Open(const TDacConnectSettings& settings) override;
  void Close() override;
  bool IsConnected() const override;
  std::string ServerVersion() override;
  std::string ServerVersionFull() override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() override;
  std::unique_ptr<TDacCursor> Execute(const TParsedSql& sql, const TUniParams& params) override;
  std::unique_ptr<TDacPreparedStatement> Prepare(const TParsedSql& sql,
                                                 const TUniParams& params) override;
  std::string MakeCountSql(const std::string& sql) const override;
  std::vector<TScriptStatement> SplitScript(const std::string& text) const override;
  std::string MetaDataSql(const std::string& kind, const TSpecificOptions& restrictions) override;
  std::unique_ptr<TDacLoader> CreateLoader(const TLoaderSettings& settings) override;

  // For the cursor, the prepared statements and the loader.
  PGconn* Handle() const { return FConn.get(); }
  bool UseUnicode() const { return FUseUnicode; }
  // Raises when another result or a COPY still holds the session.
  void CheckIdle() const;
  void SetBusy(const void* user) { FBusyWith = user; }
  void ReleaseBusy(const void* user) {
    if (FBusyWith == user) FBusyWith = nullptr;
  }
  // The error of a failed result (or of the connection when result is null).
  // With connectionLost the error is marked lost whatever the connection's state says now.
  EUniError MakeError(const PGresult* result, bool connectionLost = false) const;
  // Runs a statement that returns nothing, raising its error.
  void ExecCommand(const std::string& sql);
  // A token that lives as long as the session: prepared statements check it before cleaning up.
  std::weak_ptr<int> AliveToken() const { return FAlive; }
  std::unique_ptr<TDacCursor> StartCursor(bool sent);

 private:
  TPgConn FConn;
  bool FUseUnicode = false;
  const void* FBusyWith = nullptr;
  std::shared_ptr<int> FAlive;
  int FPreparedCounter = 0;
};
