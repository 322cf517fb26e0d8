// libpq session for checking created tables.
#include "PgTestDatabase.h"

#include <gtest/gtest.h>

#include "TestServices.h"
#include "platform/UPlatformError.h"

// FConnection stays null when RequirePostgres gives port 0 or the server refuses, so Connected()
// is false and each test returns at once; only a refusal adds a failure here.
TPgTestDatabase::TPgTestDatabase() {
  TServiceAddress pg = RequirePostgres();
  if (pg.Port == 0) return;
  std::string port = std::to_string(pg.Port);
  // keys and values are parallel arrays that end in nullptr, as PQconnectdbParams reads them, and
  // the final 0 keeps dbname from being read as a connection string; an empty database name falls
  // back to "postgres".
  const char* keys[] = {"host", "port", "user", "password", "dbname", "client_encoding", nullptr};
  const char* values[] = {pg.Host.c_str(),
                          port.c_str(),
                          pg.User.c_str(),
                          pg.Password.c_str(),
                          pg.Database.empty() ? "postgres" : pg.Database.c_str(),
                          "UTF8",
                          nullptr};
  FConnection = PQconnectdbParams(keys, values, 0);
  if (PQstatus(FConnection) != CONNECTION_OK) {
    ADD_FAILURE() << "PostgreSQL at " << pg.Host << ":" << pg.Port
                  << " refused the connection: " << PQerrorMessage(FConnection);
    // The connection object is freed even after a refusal, then nulled so the destructor and
    // Connected() see no session.
    PQfinish(FConnection);
    FConnection = nullptr;
    return;
  }
  // Keeps notices below warning level, such as those a drop ... cascade sends, out of the test
  // output.
  Exec("set client_min_messages = warning");
}

TPgTestDatabase::~TPgTestDatabase() {
  if (FConnection == nullptr) return;
  // ErrorOf rather than Exec, so one failed drop neither throws from the destructor nor stops the
  // other schemas being dropped.
  for (const std::string& schema : FSchemas) ErrorOf("drop schema \"" + schema + "\" cascade");
  PQfinish(FConnection);
}

std::string TPgTestDatabase::CreateSchema(const std::string& prefix) {
  std::string schema = UniqueTestName(prefix);
  // The schema is recorded only after Exec returns, so a failed create leaves nothing for the
  // destructor to drop.
  Exec("create schema \"" + schema + "\"");
  FSchemas.push_back(schema);
  return schema;
}

std::string TPgTestDatabase::ErrorOf(const std::string& sql) {
  PGresult* result = PQexec(FConnection, sql.c_str());
  ExecStatusType status = PQresultStatus(result);
  std::string error;
  // Both statements that return no rows and queries count as success.
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* message = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    error = message != nullptr ? message : PQerrorMessage(FConnection);
    // A failed statement always gives a non-empty text, since callers take an empty one to mean
    // success.
    if (error.empty()) error = "failed";
  }
  PQclear(result);
  return error;
}

void TPgTestDatabase::Exec(const std::string& sql) {
  std::string error = ErrorOf(sql);
  if (!error.empty()) throw EQuillmoorError(error);
}

std::vector<std::vector<std::string>> TPgTestDatabase::Query(const std::string& sql) {
  PGresult* result = PQexec(FConnection, sql.c_str());
  // Only a row-returning result passes; a statement such as an insert throws here, with the SQL
  // added to the message.
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    std::string error = PQresultErrorMessage(result);
    PQclear(result);
    throw EQuillmoorError(error + " in: " + sql);
  }
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < PQntuples(result); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < PQnfields(result); ++c)
      row.push_back(PQgetisnull(result, r, c) ? "<null>" : PQgetvalue(result, r, c));
    rows.push_back(row);
  }
  PQclear(result);
  return rows;
}

std::string TPgTestDatabase::QueryValue(const std::string& sql) {
  auto rows = Query(sql);
  // Gives the first column of the first row and ignores the rest; "<no row>" when there is no row
  // or no column.
  return rows.empty() || rows[0].empty() ? std::string("<no row>") : rows[0][0];
}
