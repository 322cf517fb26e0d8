// Single-row-mode reading of PostgreSQL results.
#include "dac/postgres/UPostgreSQLCursor.h"

#include <cstdlib>
#include <optional>

#include "dac/postgres/UPostgreSQLConnection.h"

TPostgreSQLCursor::TPostgreSQLCursor(TPostgreSQLConnection& connection) : Connection_(connection) {
  Connection_.SetBusy(this);
  PGconn* conn = Connection_.Handle();
  std::optional<EUniError> error;
  for (;;) {
    TPgResult result(PQgetResult(conn));
    if (!result) break;
    switch (PQresultStatus(result.get())) {
      case PGRES_SINGLE_TUPLE:
        if (!error) {
          Describe(result.get());
          Pending_ = std::move(result);
          return;
        }
        break;
      case PGRES_TUPLES_OK:
        if (!error) {
          Describe(result.get());
          ReadToEnd();
          return;
        }
        break;
      case PGRES_COMMAND_OK: {
        const char* tuples = PQcmdTuples(result.get());
        if (tuples && *tuples)
          RowsAffected_ = (RowsAffected_ < 0 ? 0 : RowsAffected_) + std::atoll(tuples);
        break;
      }
      case PGRES_COPY_IN:
        PQputCopyEnd(conn, "COPY FROM STDIN is run by the loader, not as a statement");
        break;
      case PGRES_COPY_OUT: {
        char* buffer = nullptr;
        while (PQgetCopyData(conn, &buffer, 0) > 0) PQfreemem(buffer);
        break;
      }
      case PGRES_EMPTY_QUERY:
        break;
      default:
        if (!error) error = Connection_.MakeError(result.get());
        break;
    }
  }
  Finish();
  if (error) {
    if (PQstatus(conn) == CONNECTION_BAD && !error->ConnectionLost) {
      error->ConnectionLost = true;
      *error = EUniError("Lost connection to the PostgreSQL server: " + std::string(error->what()),
                         0, error->SqlState, true);
    }
    throw *error;
  }
  if (PQstatus(conn) == CONNECTION_BAD) throw Connection_.MakeError(nullptr);
}

TPostgreSQLCursor::~TPostgreSQLCursor() { Close(); }

void TPostgreSQLCursor::Describe(const PGresult* result) {
  HasResultSet_ = true;
  int count = PQnfields(result);
  for (int i = 0; i < count; ++i) {
    PgColumns_.push_back(DescribePgColumn(PQfname(result, i), PQftype(result, i), PQfmod(result, i),
                                          Connection_.UseUnicode()));
    Columns_.push_back(PgColumns_.back().Column);
  }
}

void TPostgreSQLCursor::AddRow(TDacRow& row, const PGresult* result) {
  row.Clear();
  int count = static_cast<int>(PgColumns_.size());
  for (int i = 0; i < count; ++i) {
    if (PQgetisnull(result, 0, i)) {
      row.AddNull();
      continue;
    }
    AddPgValue(row, PgColumns_[i],
               std::string_view(PQgetvalue(result, 0, i), PQgetlength(result, 0, i)));
  }
}

bool TPostgreSQLCursor::Fetch(TDacRow& row) {
  if (Pending_) {
    AddRow(row, Pending_.get());
    Pending_.reset();
    return true;
  }
  if (Done_) return false;
  TPgResult result(PQgetResult(Connection_.Handle()));
  if (result && PQresultStatus(result.get()) == PGRES_SINGLE_TUPLE) {
    AddRow(row, result.get());
    return true;
  }
  if (result && PQresultStatus(result.get()) == PGRES_TUPLES_OK) {
    result.reset();
    ReadToEnd();
    return false;
  }
  // An error, or the end of results without the end of the result set: the statement failed or
  // the connection broke off.
  TPgResult failed = std::move(result);
  try {
    ReadToEnd();
  } catch (const EUniError&) {
  }
  // A server message (such as a terminated backend) says more than libpq's "connection closed".
  bool lost = PQstatus(Connection_.Handle()) == CONNECTION_BAD;
  if (lost && (!failed || !PQresultErrorField(failed.get(), PG_DIAG_MESSAGE_PRIMARY)))
    throw Connection_.MakeError(nullptr);
  throw Connection_.MakeError(failed.get(), lost);
}

void TPostgreSQLCursor::ReadToEnd() {
  PGconn* conn = Connection_.Handle();
  std::optional<EUniError> error;
  for (;;) {
    TPgResult result(PQgetResult(conn));
    if (!result) break;
    ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK) {
      const char* tuples = PQcmdTuples(result.get());
      if (tuples && *tuples)
        RowsAffected_ = (RowsAffected_ < 0 ? 0 : RowsAffected_) + std::atoll(tuples);
    } else if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE) {
      if (!error) error = Connection_.MakeError(result.get());
    }
  }
  Finish();
  if (error) throw *error;
}

void TPostgreSQLCursor::Finish() {
  if (Done_) return;
  Done_ = true;
  Pending_.reset();
  Connection_.ReleaseBusy(this);
}

void TPostgreSQLCursor::Close() {
  if (Done_) return;
  Pending_.reset();
  PGconn* conn = Connection_.Handle();
  if (conn != nullptr && PQstatus(conn) == CONNECTION_OK) {
    // Ask the server to stop sending the rest rather than reading it all.
    if (PGcancel* cancel = PQgetCancel(conn)) {
      char message[256];
      PQcancel(cancel, message, sizeof(message));
      PQfreeCancel(cancel);
    }
  }
  while (conn != nullptr) {
    TPgResult result(PQgetResult(conn));
    if (!result) break;
  }
  Finish();
}
