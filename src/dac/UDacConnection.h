// The contract a database provider implements under TUniConnection, TUniQuery, TUniScript,
// TUniMetaData and TUniLoader: open a session, run statements and read their results forward,
// split scripts and build catalog statements in its dialect, and bulk-load rows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dac/UDacRow.h"
#include "dac/UParamParser.h"
#include "dac/USpecificOptions.h"
#include "dac/UUniParams.h"

struct TDacConnectSettings {
  std::string Server;
  int Port = 0;
  std::string Database;
  std::string Username;
  std::string Password;
  TSpecificOptions Options;
};

// One statement of a script, with the line it starts on (1-based) and how often it runs
// (SQL Server's "GO n").
struct TScriptStatement {
  std::string Sql;
  int Line = 1;
  int Repeat = 1;
};

// The result of one execution, read forward. A cursor may hold the connection until it reaches
// its end or is closed; the provider refuses other statements meanwhile.
class TDacCursor {
 public:
  virtual ~TDacCursor() = default;
  virtual bool HasResultSet() const = 0;
  virtual const std::vector<TDacColumn>& Columns() const = 0;
  // The next row; false at the end of the result. Errors of statements after the result set are
  // raised here, at the end, never lost.
  virtual bool Fetch(TDacRow& row) = 0;
  virtual long long RowsAffected() const = 0;  // -1 when the statement reports none
  // Discards the rest of the result; never raises.
  virtual void Close() = 0;
};

class TDacPreparedStatement {
 public:
  virtual ~TDacPreparedStatement() = default;
  virtual std::unique_ptr<TDacCursor> Execute(const TUniParams& params) = 0;
};

// One value handed to the loader: NULL, text, or raw bytes (for binary columns).
struct TLoaderValue {
  bool IsNull = true;
  bool IsBytes = false;
  std::string Data;
};

class TDacLoader {
 public:
  virtual ~TDacLoader() = default;
  virtual std::vector<std::string> ColumnNames() const = 0;  // the columns loaded, in row order
  virtual void WriteRow(const std::vector<TLoaderValue>& values) = 0;
  virtual long long Finish() = 0;  // ends the load; the number of rows the server took
  virtual void Abort() = 0;        // ends the load without keeping its rows; never raises
  virtual bool IsBinary() const { return false; }  // the load sends values in binary form
};

struct TLoaderSettings {
  std::string TableName;             // as written in SQL (quoted or qualified as needed)
  std::vector<std::string> Columns;  // empty: every column of the table, in table order
  bool BinaryFormat = false;
  // Binary format when every column's type reads the same in binary as in text, text otherwise.
  bool BinaryWhereExact = false;
};

class TDacConnection {
 public:
  virtual ~TDacConnection() = default;
  virtual TSqlDialect Dialect() const = 0;

  virtual void Open(const TDacConnectSettings& settings) = 0;
  virtual void Close() = 0;  // never raises
  virtual bool IsConnected() const = 0;
  virtual std::string ServerVersion() = 0;      // e.g. "15.4" or "16.0.1000.6"
  virtual std::string ServerVersionFull() = 0;  // the server's full version text

  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() = 0;

  virtual std::unique_ptr<TDacCursor> Execute(const TParsedSql& sql, const TUniParams& params) = 0;
  virtual std::unique_ptr<TDacPreparedStatement> Prepare(const TParsedSql& sql,
                                                         const TUniParams& params) = 0;

  // A statement that counts the rows the given statement returns.
  virtual std::string MakeCountSql(const std::string& sql) const = 0;
  virtual std::vector<TScriptStatement> SplitScript(const std::string& text) const = 0;
  // The catalog statement of a metadata kind ("Tables", "Indexes", "IndexColumns").
  virtual std::string MetaDataSql(const std::string& kind,
                                  const TSpecificOptions& restrictions) = 0;
  virtual std::unique_ptr<TDacLoader> CreateLoader(const TLoaderSettings& settings) = 0;
};
