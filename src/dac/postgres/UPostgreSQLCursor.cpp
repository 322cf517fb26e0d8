// Single-row-mode reading of PostgreSQL results.
#include "dac/postgres/UPostgreSQLCursor.h"

#include <cstdlib>
#include <optional>

#include "dac/postgres/UPostgreSQLConnection.h"

// Runs right after the statement was sent. It reads results until the first row of a result set,
// or to the end of the execution when there is none. It keeps the connection marked busy with this
// cursor until Finish.
TPostgreSQLCursor::TPostgreSQLCursor(TPostgreSQLConnection& connection) : FConnection(connection) {
  FConnection.SetBusy(this);
  PGconn* conn = FConnection.Handle();
  std::optional<EUniError> error;
  for (;;) {
    TPgResult result(PQgetResult(conn));
    if (!result) break;
    switch (PQresultStatus(result.get())) {
      case PGRES_SINGLE_TUPLE:
        // Once a statement has failed, later results are still read so the connection ends idle,
        // but their rows are ignored and the first error is the one raised.
        if (!error) {
          Describe(result.get());
          FPending = std::move(result);
          return;
        }
        break;
      // In single-row mode a result set with no rows arrives only as TUPLES_OK, so its columns are
      // described and the rest of the execution is read at once.
      case PGRES_TUPLES_OK:
        if (!error) {
          Describe(result.get());
          ReadToEnd();
          return;
        }
        break;
      case PGRES_COMMAND_OK: {
        // FRowsAffected stays -1 until some command reports a count, and the first count replaces
        // -1 with 0: updates of 3 and then 5 rows give -1, 3, 8. Commands without a count give an
        // empty string and are skipped.
        const char* tuples = PQcmdTuples(result.get());
        if (tuples && *tuples)
          FRowsAffected = (FRowsAffected < 0 ? 0 : FRowsAffected) + std::atoll(tuples);
        break;
      }
      case PGRES_COPY_IN:
        // Ending the copy with an error message makes the server fail this COPY FROM STDIN; its
        // error result then comes on a later pass of the loop.
        PQputCopyEnd(conn, "COPY FROM STDIN is run by the loader, not as a statement");
        break;
      case PGRES_COPY_OUT: {
        // The data of a COPY TO STDOUT is read and dropped until PQgetCopyData stops returning
        // rows, after which PQgetResult yields the closing result.
        char* buffer = nullptr;
        while (PQgetCopyData(conn, &buffer, 0) > 0) PQfreemem(buffer);
        break;
      }
      case PGRES_EMPTY_QUERY:
        break;
      default:
        if (!error) error = FConnection.MakeError(result.get());
        break;
    }
  }
  Finish();
  if (error) {
    // When the session broke, the error becomes a lost-connection error with the server's text
    // kept after the prefix.
    if (PQstatus(conn) == CONNECTION_BAD && !error->ConnectionLost) {
      error->ConnectionLost = true;
      *error = EUniError("Lost connection to the PostgreSQL server: " + std::string(error->what()),
                         0, error->SqlState, true);
    }
    throw *error;
  }
  // A broken connection with no error result still raises, so a dropped session is never taken for
  // an execution that returned nothing.
  if (PQstatus(conn) == CONNECTION_BAD) throw FConnection.MakeError(nullptr);
}

TPostgreSQLCursor::~TPostgreSQLCursor() { Close(); }

void TPostgreSQLCursor::Describe(const PGresult* result) {
  FHasResultSet = true;
  int count = PQnfields(result);
  for (int i = 0; i < count; ++i) {
    // Each result column gets its type mapping, and FColumns holds the same columns at the same
    // indexes as FPgColumns.
    FPgColumns.push_back(DescribePgColumn(PQfname(result, i), PQftype(result, i), PQfmod(result, i),
                                          FConnection.UseUnicode()));
    FColumns.push_back(FPgColumns.back().Column);
  }
}

void TPostgreSQLCursor::AddRow(TDacRow& row, const PGresult* result) {
  row.Clear();
  int count = static_cast<int>(FPgColumns.size());
  for (int i = 0; i < count; ++i) {
    // Row 0 is the only row of a single-row result.
    if (PQgetisnull(result, 0, i)) {
      row.AddNull();
      continue;
    }
    AddPgValue(row, FPgColumns[i],
               std::string_view(PQgetvalue(result, 0, i), PQgetlength(result, 0, i)));
  }
}

bool TPostgreSQLCursor::Fetch(TDacRow& row) {
  // The first row, already read by the constructor, is handed out before any new result is
  // requested.
  if (FPending) {
    AddRow(row, FPending.get());
    FPending.reset();
    return true;
  }
  if (FDone) return false;
  TPgResult result(PQgetResult(FConnection.Handle()));
  if (result && PQresultStatus(result.get()) == PGRES_SINGLE_TUPLE) {
    AddRow(row, result.get());
    return true;
  }
  // TUPLES_OK ends the result set. The results of any later statements are read now, so their
  // errors raise here rather than being lost.
  if (result && PQresultStatus(result.get()) == PGRES_TUPLES_OK) {
    result.reset();
    ReadToEnd();
    return false;
  }
  // An error, or the end of results without the end of the result set: the statement failed or
  // the connection broke off.
  TPgResult failed = std::move(result);
  try {
    // The rest of the execution is drained so the connection comes back idle. Its errors are
    // dropped because the failed result is the one reported.
    ReadToEnd();
  } catch (const EUniError&) {
  }
  // A server message (such as a terminated backend) says more than libpq's "connection closed".
  bool lost = PQstatus(FConnection.Handle()) == CONNECTION_BAD;
  // When the failed result has no primary message, the connection's own error is used. A server
  // message is kept and only marked lost.
  if (lost && (!failed || !PQresultErrorField(failed.get(), PG_DIAG_MESSAGE_PRIMARY)))
    throw FConnection.MakeError(nullptr);
  throw FConnection.MakeError(failed.get(), lost);
}

void TPostgreSQLCursor::ReadToEnd() {
  PGconn* conn = FConnection.Handle();
  std::optional<EUniError> error;
  for (;;) {
    TPgResult result(PQgetResult(conn));
    if (!result) break;
    ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK) {
      const char* tuples = PQcmdTuples(result.get());
      if (tuples && *tuples)
        FRowsAffected = (FRowsAffected < 0 ? 0 : FRowsAffected) + std::atoll(tuples);
    } else if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) {
      if (!error) error = FConnection.MakeError(result.get());
    }
  }
  // Finish runs before the error is raised, so a failing execution still frees the connection.
  Finish();
  if (error) throw *error;
}

void TPostgreSQLCursor::Finish() {
  // Finish may run more than once, and ReleaseBusy clears the mark only while this cursor holds
  // it.
  if (FDone) return;
  FDone = true;
  FPending.reset();
  FConnection.ReleaseBusy(this);
}

void TPostgreSQLCursor::Close() {
  if (FDone) return;
  FPending.reset();
  PGconn* conn = FConnection.Handle();
  if (conn != nullptr && PQstatus(conn) == CONNECTION_OK) {
    // Ask the server to stop sending the rest rather than reading it all.
    if (PGcancel* cancel = PQgetCancel(conn)) {
      char message[256];
      PQcancel(cancel, message, sizeof(message));
      PQfreeCancel(cancel);
    }
  }
  // Results must still be read until null before the session can take another command; whatever
  // the cancel turned them into is discarded.
  while (conn != nullptr) {
    TPgResult result(PQgetResult(conn));
    if (!result) break;
  }
  Finish();
}
