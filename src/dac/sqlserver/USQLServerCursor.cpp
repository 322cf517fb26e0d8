// db-lib result reading.
#include "dac/sqlserver/USQLServerCursor.h"

#include "dac/sqlserver/USQLServerConnection.h"

TSQLServerCursor::TSQLServerCursor(TSQLServerConnection& connection) : Connection_(connection) {
  Connection_.SetBusy(this);
  try {
    if (NextResultSet()) {
      HasResultSet_ = true;
      DBPROCESS* dbproc = Connection_.Handle();
      int count = dbnumcols(dbproc);
      for (int i = 1; i <= count; ++i) {
        TdsColumns_.push_back(DescribeTdsColumn(dbproc, i));
        Columns_.push_back(TdsColumns_.back().Column);
      }
    } else {
      ReadToEnd();
    }
  } catch (...) {
    Close();
    throw;
  }
}

TSQLServerCursor::~TSQLServerCursor() { Close(); }

void TSQLServerCursor::CountRows() {
  DBPROCESS* dbproc = Connection_.Handle();
  if (dbiscount(dbproc)) {
    long long count = dbcount(dbproc);
    if (count >= 0) RowsAffected_ = (RowsAffected_ < 0 ? 0 : RowsAffected_) + count;
  }
}

bool TSQLServerCursor::NextResultSet() {
  DBPROCESS* dbproc = Connection_.Handle();
  for (;;) {
    RETCODE code = dbresults(dbproc);
    if (code == NO_MORE_RESULTS) return false;
    if (code == FAIL) {
      if (dbdead(dbproc)) throw Connection_.MakeError("the connection broke off");
      Failed_ = true;  // this statement failed; the batch may go on
      continue;
    }
    if (dbnumcols(dbproc) > 0) return true;
    CountRows();
  }
}

bool TSQLServerCursor::Fetch(TDacRow& row) {
  if (Done_ || !HasResultSet_) return false;
  DBPROCESS* dbproc = Connection_.Handle();
  for (;;) {
    STATUS status = dbnextrow(dbproc);
    if (status == REG_ROW) {
      row.Clear();
      int count = static_cast<int>(TdsColumns_.size());
      for (int i = 0; i < count; ++i) AddTdsValue(dbproc, i + 1, TdsColumns_[i], row);
      return true;
    }
    if (status == NO_MORE_ROWS) {
      CountRows();
      ReadToEnd();
      return false;
    }
    if (status == FAIL) {
      EUniError error = Connection_.MakeError("reading a row failed");
      Close();
      throw error;
    }
    // a COMPUTE row: not part of the result set
  }
}

void TSQLServerCursor::ReadToEnd() {
  DBPROCESS* dbproc = Connection_.Handle();
  while (NextResultSet()) {
    while (dbnextrow(dbproc) != NO_MORE_ROWS) {
      if (dbdead(dbproc)) throw Connection_.MakeError("the connection broke off");
    }
  }
  Finish();
  TTdsMessage message;
  if (Failed_ || Connection_.Messages().FirstError(message))
    throw Connection_.MakeError("the statement failed");
}

void TSQLServerCursor::Finish() {
  if (Done_) return;
  Done_ = true;
  Connection_.ReleaseBusy(this);
}

void TSQLServerCursor::Close() {
  if (Done_) return;
  DBPROCESS* dbproc = Connection_.Handle();
  if (dbproc != nullptr && !dbdead(dbproc)) dbcancel(dbproc);
  Finish();
}
