// Connections, names and checks for the reading and writing tests.
#include "ReadWriteSides.h"

#include <gtest/gtest.h>

#include "dac/UUniConnection.h"
#include "database/UDBObjectFactory.h"

namespace {

// Wraps the value in single quotes, doubling each quote and backslash inside: a'b becomes 'a''b'.
std::string Quoted(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += c;
    out += c;
  }
  return out + "'";
}

PGconn* ConnectPg(const std::string& database) {
  TServiceAddress pg = RequirePostgres();
  // A zero port stands for an absent server. No session is opened, and callers see a null
  // connection.
  if (pg.Port == 0) return nullptr;
  std::string info = "host=" + pg.Host + " port=" + std::to_string(pg.Port) +
                     " user=" + Quoted(pg.User) + " password=" + Quoted(pg.Password) +
                     " dbname=" + Quoted(database.empty() ? pg.Database : database) +
                     " options='-c TimeZone=UTC -c extra_float_digits=3'";
  PGconn* connection = PQconnectdb(info.c_str());
  // PQconnectdb hands back a connection object even on failure, so it is finished here before
  // returning null.
  if (PQstatus(connection) != CONNECTION_OK) {
    ADD_FAILURE() << "PostgreSQL check connection: " << PQerrorMessage(connection);
    PQfinish(connection);
    return nullptr;
  }
  // The no-op processor keeps server notices, such as those from drop ... cascade, out of the test
  // output.
  PQsetNoticeProcessor(
      connection, [](void*, const char*) {}, nullptr);
  return connection;
}

// An empty database name falls back to the address's default database.
void OpenSide(TUniConnection& connection, const TServiceAddress& address,
              const std::string& database) {
  connection.SetServer(address.Host);
  connection.SetPort(address.Port);
  connection.SetUsername(address.User);
  connection.SetPassword(address.Password);
  connection.SetDatabase(database.empty() ? address.Database : database);
  connection.SpecificOptions().SetValue("Authentication", "auServer");
  connection.Open();
}

}  // namespace

TPgChecker::TPgChecker(const std::string& database) : FConnection(ConnectPg(database)) {}

TPgChecker::~TPgChecker() {
  if (FConnection) PQfinish(FConnection);
}

// Both a command and a query with rows count as success. The result is cleared on every path.
bool TPgChecker::TryExec(const std::string& sql) {
  if (FConnection == nullptr) {
    ADD_FAILURE() << "no PostgreSQL check connection";
    return false;
  }
  PGresult* result = PQexec(FConnection, sql.c_str());
  ExecStatusType status = PQresultStatus(result);
  bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ok) ADD_FAILURE() << sql << "\n" << PQresultErrorMessage(result);
  PQclear(result);
  return ok;
}

void TPgChecker::Exec(const std::string& sql) { TryExec(sql); }

// Returns every row of a query with rows. A NULL field becomes an empty TValueText. Any other
// status fails the test and yields no rows.
std::vector<std::vector<TValueText>> TPgChecker::Rows(const std::string& sql) {
  std::vector<std::vector<TValueText>> rows;
  if (FConnection == nullptr) {
    ADD_FAILURE() << "no PostgreSQL check connection";
    return rows;
  }
  PGresult* result = PQexec(FConnection, sql.c_str());
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    ADD_FAILURE() << sql << "\n" << PQresultErrorMessage(result);
  } else {
    for (int r = 0; r < PQntuples(result); ++r) {
      std::vector<TValueText> row;
      for (int c = 0; c < PQnfields(result); ++c)
        row.push_back(PQgetisnull(result, r, c) ? TValueText()
                                                : TValueText(PQgetvalue(result, r, c)));
      rows.push_back(std::move(row));
    }
  }
  PQclear(result);
  return rows;
}

// The first field of the first row. No rows and a NULL field both give an empty value.
TValueText TPgChecker::Value(const std::string& sql) {
  auto rows = Rows(sql);
  return rows.empty() || rows[0].empty() ? TValueText() : rows[0][0];
}

TReadWriteSides::TReadWriteSides(const std::string& targetDatabase) {
  TServiceAddress tds = RequireTdsServer();
  TServiceAddress pg = RequirePostgres();
  // Returning here leaves FReady false and FChecker null, so callers must check Ready() before
  // Checker(), Source() or Target().
  if (tds.Port == 0 || pg.Port == 0) return;
  try {
    FSource = std::make_unique<TDBObjectFactory>("MsSql");
    FTarget = std::make_unique<TDBObjectFactory>("Postgres");
    OpenSide(FSource->GetConnection(), tds, "");
    OpenSide(FTarget->GetConnection(), pg, targetDatabase);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "connecting the test servers: " << e.what();
    return;
  }
  FChecker = std::make_unique<TPgChecker>(targetDatabase);
  FSchema = UniqueTestName("rw");
  // Ready only when the checker is connected and the per-test schema exists.
  FReady = FChecker->Connected() && FChecker->TryExec("create schema " + FSchema);
}

TReadWriteSides::~TReadWriteSides() {
  // cascade drops the schema along with every table the test made in it.
  if (FChecker && !FSchema.empty()) FChecker->Exec("drop schema if exists " + FSchema + " cascade");
  // A name is listed as soon as it is handed out, even if its table was never created, so drop
  // errors are ignored here.
  for (const auto& table : FSourceTables) {
    try {
      SourceConnection().ExecSQL("drop table dbo." + table);
    } catch (const std::exception&) {
    }
  }
  // Connections close target first, then source.
  if (FTarget) FTarget->GetConnection().Close();
  if (FSource) FSource->GetConnection().Close();
}

TUniConnection& TReadWriteSides::SourceConnection() { return FSource->GetConnection(); }

TUniConnection& TReadWriteSides::TargetConnection() { return FTarget->GetConnection(); }

std::string TReadWriteSides::NewSourceTable(const std::string& prefix) {
  std::string name = UniqueTestName(prefix);
  FSourceTables.push_back(name);
  return name;
}

void TReadWriteSides::SourceExec(const std::string& sql) {
  try {
    SourceConnection().ExecSQL(sql);
  } catch (const std::exception& e) {
    ADD_FAILURE() << sql << "\n" << e.what();
  }
}

TPgTestDatabase::TPgTestDatabase(const std::vector<std::string>& alterSettings)
    : FName(UniqueTestName("rwdb")) {
  // admin works on the default database, since the new database cannot be created or dropped from
  // a session inside it.
  TPgChecker admin;
  admin.Exec("create database " + FName);
  for (const auto& setting : alterSettings) admin.Exec("alter database " + FName + " " + setting);
}

TPgTestDatabase::~TPgTestDatabase() {
  TPgChecker admin;
  // with (force) ends other sessions still on the database, such as a TReadWriteSides opened on
  // it, so the drop can go through.
  admin.Exec("drop database if exists " + FName + " with (force)");
}
