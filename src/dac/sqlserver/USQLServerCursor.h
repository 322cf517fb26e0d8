// Reads the results of one SQL Server batch through db-lib: statements before the first result
// set count their affected rows, the first result set is read row by row with dbnextrow (db-lib
// holds one row at a time), and what follows it is read, and its errors raised, when the rows end.
#pragma once

#include <vector>

#include "dac/UDacConnection.h"
#include "dac/sqlserver/USQLServerTypes.h"

class TSQLServerConnection;

class TSQLServerCursor : public TDacCursor {
 public:
  // The batch has been sent with dbsqlexec.
  explicit TSQLServerCursor(TSQLServerConnection& connection);
  ~TSQLServerCursor() override;

  bool HasResultSet() const override { return FHasResultSet; }
  const std::vector<TDacColumn>& Columns() const override { return FColumns; }
  bool Fetch(TDacRow& row) override;
  long long RowsAffected() const override { return FRowsAffected; }
  void Close() override;

 private:
  // Moves through results up to the next one with columns (true) or the end (false).
  bool NextResultSet();
  void ReadToEnd();
  void Finish();
  void CountRows();

  TSQLServerConnection& FConnection;
  bool FHasResultSet = false;
  bool FDone = false;
  bool FFailed = false;
  std::vector<TDacColumn> FColumns;
  std::vector<TTdsColumn> FTdsColumns;
  long long FRowsAffected = -1;
};
