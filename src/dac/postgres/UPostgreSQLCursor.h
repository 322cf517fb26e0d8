// Reads the results of one PostgreSQL execution in single-row mode: the first result set is handed
// out row by row, statements before it count their affected rows, everything after it is read
// and its errors raised when the result set ends. A connection lost on the way is reported as
// such, never as the end of the rows.
#pragma once

#include <vector>

#include "dac/UDacConnection.h"
#include "dac/postgres/UPgHandles.h"
#include "dac/postgres/UPostgreSQLTypes.h"

class TPostgreSQLConnection;

class TPostgreSQLCursor : public TDacCursor {
 public:
  // The statement has been sent and single-row mode chosen; reads up to the first row.
  explicit TPostgreSQLCursor(TPostgreSQLConnection& connection);
  ~TPostgreSQLCursor() override;

  bool HasResultSet() const override { return FHasResultSet; }
  const std::vector<TDacColumn>& Columns() const override { return FColumns; }
  bool Fetch(TDacRow& row) override;
  long long RowsAffected() const override { return FRowsAffected; }
  void Close() override;

 private:
  void Describe(const PGresult* result);
  void AddRow(TDacRow& row, const PGresult* result);
  // Reads results up to the end of the execution; raises the first error among them.
  void ReadToEnd();
  void Finish();

  TPostgreSQLConnection& FConnection;
  bool FHasResultSet = false;
  bool FDone = false;
  std::vector<TDacColumn> FColumns;
  std::vector<TPgColumn> FPgColumns;
  TPgResult FPending;
  long long FRowsAffected = -1;
};
