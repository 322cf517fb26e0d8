// SQLite storage: one database file shared by every connection (each with its own SQLite
// handle), RAII statement wrappers, and conversion between SQLite values and stored Values.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "SqlTypes.h"

namespace tds {

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const std::string& sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  sqlite3_stmt* Get() const { return stmt_; }
  SqliteStatement& Bind(int index, const std::string& text);
  SqliteStatement& Bind(int index, int64_t value);
  SqliteStatement& BindNull(int index);
  SqliteStatement& BindValue(int index, const Value& value);
  // Steps once; true when a row is available. SQLite errors throw SqlError.
  bool Step();
  void Run() {
    while (Step()) {
    }
  }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const;
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Reads a SQLite value into a stored Value.
Value ValueOf(sqlite3_value* value);
Value ColumnValue(sqlite3_stmt* stmt, int column);
void BindValue(sqlite3_stmt* stmt, int index, const Value& value);
void ResultValue(sqlite3_context* ctx, const Value& value);

// Raises the SQL Server error a SQLite failure stands for (constraint texts are mapped by the
// executor, which knows the table; here only the generic cases).
[[noreturn]] void ThrowSqliteError(sqlite3* db, int rc);

// The database file of one server run, removed when the server stops.
class StorageFile {
 public:
  StorageFile();  // creates a private folder under $TMPDIR
  ~StorageFile();
  const std::string& Path() const { return path_; }
  // Opens a new handle with the server's settings (WAL, busy timeout, collations).
  sqlite3* Open() const;

 private:
  std::string folder_;
  std::string path_;
};

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// Collations registered on every handle: QMCI for character columns (case-insensitive, trailing
// blanks ignored, as SQL_Latin1_General_CP1_CI_AS compares) and QMDT for date/time columns
// (compares the instants the texts denote).
void RegisterCollations(sqlite3* db);

}  // namespace tds
