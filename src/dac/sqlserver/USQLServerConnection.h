// The SQL Server provider over FreeTDS db-lib: TDS 7.4, client character set UTF-8, TEXTSIZE raised
// to its maximum on every connection so that long values are never cut, and the ANSI session
// settings of other client libraries. Parameters are written into the statement text as literals.
#pragma once

#include <sybdb.h>

#include <memory>
#include <string>

#include "dac/UDacConnection.h"
#include "dac/UUniError.h"
#include "dac/sqlserver/USQLServerMessages.h"

class TSQLServerConnection : public TDacConnection {
 public:
  TSQLServerConnection() = default;
  ~TSQLServerConnection() override;

  TSqlDialect Dialect() const override { return TSqlDialect::SqlServer; }
  void Open(const TDacConnectSettings& settings) override;
  void Close() override;
  bool IsConnected() const override;
  std::string ServerVersion() override;
  std::string ServerVersionFull() override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() override { return FInTransaction; }
  std::unique_ptr<TDacCursor> Execute(const TParsedSql& sql, const TUniParams& params) override;
  std::unique_ptr<TDacPreparedStatement> Prepare(const TParsedSql& sql,
                                                 const TUniParams& params) override;
  std::string MakeCountSql(const std::string& sql) const override;
  std::vector<TScriptStatement> SplitScript(const std::string& text) const override;
  std::string MetaDataSql(const std::string& kind, const TSpecificOptions& restrictions) override;
  std::unique_ptr<TDacLoader> CreateLoader(const TLoaderSettings& settings) override;

  // For the cursor.
  DBPROCESS* Handle() const { return FDbProc; }
  TTdsMessageSink& Messages() { return FMessages; }
  void CheckIdle() const;
  void SetBusy(const void* user) { FBusyWith = user; }
  void ReleaseBusy(const void* user) {
    if (FBusyWith == user) FBusyWith = nullptr;
  }
  // The error the messages of the last operation describe; lost connections say so.
  EUniError MakeError(const std::string& fallback) const;
  std::unique_ptr<TDacCursor> ExecuteText(const std::string& sql);
  void ExecCommand(const std::string& sql);

 private:
  DBPROCESS* FDbProc = nullptr;
  TTdsMessageSink FMessages;
  const void* FBusyWith = nullptr;
  bool FInTransaction = false;
  std::string FVersionFull;
};
