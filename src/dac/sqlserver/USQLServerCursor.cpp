// db-lib result reading.
#include "dac/sqlserver/USQLServerCursor.h"

#include "dac/sqlserver/USQLServerConnection.h"
#include "platform/UScopeGuard.h"

// Marks the connection busy with this cursor first. If anything below throws, the guard calls
// Close, which cancels the batch and releases the connection. db-lib numbers columns from 1, so
// the loop runs from 1 to count.
TSQLServerCursor::TSQLServerCursor(TSQLServerConnection& connection) : FConnection(connection) {
  FConnection.SetBusy(this);
  auto closeOnFailure = OnScopeFailure([this] { Close(); });
  if (NextResultSet()) {
    FHasResultSet = true;
    DBPROCESS* dbproc = FConnection.Handle();
    int count = dbnumcols(dbproc);
    for (int i = 1; i <= count; ++i) {
      FTdsColumns.push_back(DescribeTdsColumn(dbproc, i));
      FColumns.push_back(FTdsColumns.back().Column);
    }
  } else {
    ReadToEnd();
  }
}

TSQLServerCursor::~TSQLServerCursor() { Close(); }

void TSQLServerCursor::CountRows() {
  DBPROCESS* dbproc = FConnection.Handle();
  if (dbiscount(dbproc)) {
    long long count = dbcount(dbproc);
    // FRowsAffected starts at -1, meaning no count yet. The first count replaces it with 0 before
    // adding, so updates of 3 and then 5 rows give 8.
    if (count >= 0) FRowsAffected = (FRowsAffected < 0 ? 0 : FRowsAffected) + count;
  }
}

bool TSQLServerCursor::NextResultSet() {
  DBPROCESS* dbproc = FConnection.Handle();
  for (;;) {
    RETCODE code = dbresults(dbproc);
    if (code == NO_MORE_RESULTS) return false;
    if (code == FAIL) {
      // Only a dead link stops the reading at once. A failed statement on a live link is noted,
      // the later results are still read, and ReadToEnd raises the error.
      if (dbdead(dbproc)) throw FConnection.MakeError("the connection broke off");
      FFailed = true;  // this statement failed; the batch may go on
      continue;
    }
    if (dbnumcols(dbproc) > 0) return true;
    CountRows();
  }
}

bool TSQLServerCursor::Fetch(TDacRow& row) {
  if (FDone || !FHasResultSet) return false;
  DBPROCESS* dbproc = FConnection.Handle();
  for (;;) {
    STATUS status = dbnextrow(dbproc);
    if (status == REG_ROW) {
      row.Clear();
      int count = static_cast<int>(FTdsColumns.size());
      // FTdsColumns is 0-based, while AddTdsValue takes db-lib's 1-based column number.
      for (int i = 0; i < count; ++i) AddTdsValue(dbproc, i + 1, FTdsColumns[i], row);
      return true;
    }
    if (status == NO_MORE_ROWS) {
      CountRows();
      // Once the rows end, the rest of the batch is read here, which frees the connection and
      // raises the errors of later statements.
      ReadToEnd();
      return false;
    }
    if (status == FAIL) {
      EUniError error = FConnection.MakeError("reading a row failed");
      Close();
      throw error;
    }
    // a COMPUTE row: not part of the result set
  }
}

void TSQLServerCursor::ReadToEnd() {
  DBPROCESS* dbproc = FConnection.Handle();
  while (NextResultSet()) {
    while (dbnextrow(dbproc) != NO_MORE_ROWS) {
      if (dbdead(dbproc)) throw FConnection.MakeError("the connection broke off");
    }
  }
  // Finish runs before the error check, so the connection is released even when the statement
  // failed.
  Finish();
  TTdsMessage message;
  if (FFailed || FConnection.Messages().FirstError(message))
    throw FConnection.MakeError("the statement failed");
}

void TSQLServerCursor::Finish() {
  if (FDone) return;
  FDone = true;
  FConnection.ReleaseBusy(this);
}

void TSQLServerCursor::Close() {
  if (FDone) return;
  DBPROCESS* dbproc = FConnection.Handle();
  if (dbproc != nullptr && !dbdead(dbproc)) dbcancel(dbproc);
  Finish();
}
