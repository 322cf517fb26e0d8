// SQLite storage helpers.
#include "Storage.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>

#include "SqlError.h"

namespace tds {

// Compiles only the first statement of sql, since the tail pointer is not requested. A failure
// throws the mapped SqlError from the constructor, so the destructor never runs for that object.
SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) : db_(db) {
  int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) ThrowSqliteError(db, rc);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be destroyed before
// Step. The explicit byte count keeps embedded NUL bytes.
SqliteStatement& SqliteStatement::Bind(int index, const std::string& text) {
  sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
  return *this;
}
SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}
SqliteStatement& SqliteStatement::BindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}
SqliteStatement& SqliteStatement::BindValue(int index, const Value& value) {
  tds::BindValue(stmt_, index, value);
  return *this;
}

// A row gives true and completion gives false. Every other code goes to ThrowSqliteError, which is
// noreturn, so the function needs no return after it.
bool SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  ThrowSqliteError(db_, rc);
}

// The byte count is read after the text pointer, so it measures the UTF-8 text. A NULL column
// yields an empty string just like '', so callers use IsNull to tell them apart.
std::string SqliteStatement::Text(int column) const {
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, column)) : std::string();
}

// Copies by SQLite's storage class, so the Value keeps the dynamic type SQLite held, not the
// column's declared SQL Server type. ColumnValue below does the same for a result column.
Value ValueOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Value::Integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Value::Double(sqlite3_value_double(v));
    case SQLITE_TEXT: {
      const unsigned char* p = sqlite3_value_text(v);
      return Value::String(std::string(reinterpret_cast<const char*>(p), sqlite3_value_bytes(v)));
    }
    case SQLITE_BLOB: {
      const void* p = sqlite3_value_blob(v);
      int n = sqlite3_value_bytes(v);
      // A zero-length blob may come back as a null pointer, so the empty case builds an empty
      // string instead of reading from it.
      return Value::Bytes(n ? std::string(static_cast<const char*>(p), n) : std::string());
    }
    default: return Value::Null();
  }
}

Value ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return Value::Integer(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: return Value::Double(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
      const unsigned char* p = sqlite3_column_text(stmt, column);
      return Value::String(std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
      const void* p = sqlite3_column_blob(stmt, column);
      int n = sqlite3_column_bytes(stmt, column);
      return Value::Bytes(n ? std::string(static_cast<const char*>(p), n) : std::string());
    }
    default: return Value::Null();
  }
}

// Text and blob bytes both live in Value::S, and only the Kind decides which SQLite receives.
// Transient binding copies, so the Value may go away right after the call.
void BindValue(sqlite3_stmt* stmt, int index, const Value& v) {
  switch (v.K) {
    case Value::Kind::Null: sqlite3_bind_null(stmt, index); break;
    case Value::Kind::Int: sqlite3_bind_int64(stmt, index, v.I); break;
    case Value::Kind::Real: sqlite3_bind_double(stmt, index, v.R); break;
    case Value::Kind::Text: sqlite3_bind_text(stmt, index, v.S.data(), int(v.S.size()), SQLITE_TRANSIENT); break;
    case Value::Kind::Blob: sqlite3_bind_blob(stmt, index, v.S.data(), int(v.S.size()), SQLITE_TRANSIENT); break;
  }
}

// Mirrors BindValue, but sets the result of a SQLite function call from a Value.
void ResultValue(sqlite3_context* ctx, const Value& v) {
  switch (v.K) {
    case Value::Kind::Null: sqlite3_result_null(ctx); break;
    case Value::Kind::Int: sqlite3_result_int64(ctx, v.I); break;
    case Value::Kind::Real: sqlite3_result_double(ctx, v.R); break;
    case Value::Kind::Text: sqlite3_result_text(ctx, v.S.data(), int(v.S.size()), SQLITE_TRANSIENT); break;
    case Value::Kind::Blob: sqlite3_result_blob(ctx, v.S.data(), int(v.S.size()), SQLITE_TRANSIENT); break;
  }
}

void ThrowSqliteError(sqlite3* db, int rc) {
  std::string msg = sqlite3_errmsg(db);
  // Masking keeps the primary code of an extended result code, e.g. SQLITE_BUSY_SNAPSHOT (517)
  // becomes 5, SQLITE_BUSY. This way every lock-wait variant ends as error 1205 once the busy
  // timeout set in Open runs out.
  int primary = rc & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    throw SqlError(1205,
                   "Transaction (Process ID 0) was deadlocked on lock resources with another process and has "
                   "been chosen as the deadlock victim. Rerun the transaction.",
                   13, 51);
  if (primary == SQLITE_INTERRUPT) throw SqlError(kInterruptedError, "The query was cancelled.", 11, 1);
  // Errors raised by our own functions carry "number|severity|state|message".
  if (msg.rfind("QMERR|", 0) == 0) {
    // The fields sit between the first four bars, e.g. "QMERR|8134|16|1|Divide by zero error
    // encountered." gives number 8134, severity 16 and state 1. The message keeps any later bars.
    // If a bar is missing, matching falls through to the texts below.
    size_t a = msg.find('|', 6), b = msg.find('|', a + 1), c = msg.find('|', b + 1);
    if (a != std::string::npos && b != std::string::npos && c != std::string::npos)
      throw SqlError(std::atoi(msg.substr(6, a - 6).c_str()), msg.substr(c + 1),
                     std::atoi(msg.substr(a + 1, b - a - 1).c_str()), std::atoi(msg.substr(b + 1, c - b - 1).c_str()));
  }
  // SQLite's view of a bad query, in SQL Server's words.
  auto after = [&](const char* prefix) -> std::optional<std::string> {
    // Keeps the text after the prefix, then only what follows its last dot. So "no such column:
    // t.c" reports 'c' and "no such table: main.t" reports 't'.
    size_t p = msg.find(prefix);
    if (p == std::string::npos) return std::nullopt;
    std::string name = msg.substr(p + std::strlen(prefix));
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(dot + 1);
    return name;
  };
  // The first matching text wins. Anything unrecognized ends as error 40001 carrying SQLite's own
  // message.
  if (auto c = after("no such column: ")) throw SqlError(207, "Invalid column name '" + *c + "'.", 16, 1);
  if (auto c = after("ambiguous column name: ")) throw SqlError(209, "Ambiguous column name '" + *c + "'.", 16, 1);
  if (auto t = after("no such table: ")) throw SqlError(208, "Invalid object name '" + *t + "'.", 16, 1);
  if (msg.find("misuse of aggregate") != std::string::npos)
    throw SqlError(147,
                   "An aggregate may not appear in the WHERE clause unless it is in a subquery contained in a HAVING "
                   "clause or a select list, and the column being aggregated is an outer reference.",
                   15, 1);
  if (msg.find("must appear in the GROUP BY") != std::string::npos || msg.find("not an aggregate") != std::string::npos)
    throw SqlError(8120,
                   "Column is invalid in the select list because it is not contained in either an aggregate function "
                   "or the GROUP BY clause.",
                   16, 1);
  if (auto f = after("no such function: "))
    throw SqlError(195, "'" + *f + "' is not a recognized built-in function name.", 15, 10);
  if (msg.find("syntax error") != std::string::npos) throw SqlError(102, "Incorrect syntax: " + msg + ".", 15, 1);
  throw SqlError(40001, "Storage error: " + msg, 16, 1);
}

StorageFile::StorageFile() {
  const char* tmp = getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the trailing XXXXXX of buf in
  // place and creates the folder, so buf, not tmpl, holds the real name.
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/tds-test-server.XXXXXX";
  std::string buf = tmpl;
  if (!mkdtemp(buf.data()))
    throw std::runtime_error("cannot create a folder for the database: " + std::string(strerror(errno)));
  folder_ = buf;
  path_ = folder_ + "/data.sqlite";
}

StorageFile::~StorageFile() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing, and a failed removal is silently
  // ignored.
  std::filesystem::remove_all(folder_, ec);
}

namespace {

// Trailing blanks are dropped from both sides first, and only ASCII bytes are lowercased; bytes
// from 0x80 up compare by raw value. So 'abc  ' equals 'ABC'.
int CompareNoCaseTrailing(void*, int n1, const void* p1, int n2, const void* p2) {
  auto a = static_cast<const unsigned char*>(p1);
  auto b = static_cast<const unsigned char*>(p2);
  while (n1 > 0 && a[n1 - 1] == ' ') --n1;
  while (n2 > 0 && b[n2 - 1] == ' ') --n2;
  int n = std::min(n1, n2);
  for (int k = 0; k < n; ++k) {
    int x = a[k], y = b[k];
    if (x < 0x80) x = std::tolower(x);
    if (y < 0x80) y = std::tolower(y);
    if (x != y) return x < y ? -1 : 1;
  }
  // With an equal common part, the shorter trimmed text sorts first, e.g. 'ab' before 'abc'.
  return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

// Instant of a date/time text in 100 ns units since 0001-01-01 UTC; false when unreadable.
bool Instant(std::string_view s, long double& out) {
  // A text without a date counts from 1900-01-01. Subtracting the offset maps one moment written
  // in two zones to one instant, e.g. 10:00 at +01:00 equals 09:00 at +00:00. Each day is
  // 864000000000 ticks of 100 ns.
  auto p = ParseDateTime(s);
  if (!p) return false;
  int64_t days = p->HasDate ? DaysFromCivil(p->Year, p->Month, p->Day) : DaysFromCivil(1900, 1, 1);
  int64_t ticks = ((p->Hour * 60LL + p->Minute) * 60 + p->Second) * 10000000LL + p->Fraction;
  ticks -= int64_t(p->OffsetMinutes) * 600000000LL;
  out = (long double)days * 864000000000.0L + (long double)ticks;
  return true;
}

// Equal-length texts of the listed lengths compare bytewise without parsing. Otherwise both are
// parsed into instants, and if either cannot be read the comparison falls back to bytewise order.
// Every path returns -1, 0 or 1.
int CompareDateTime(void*, int n1, const void* p1, int n2, const void* p2) {
  std::string_view a(static_cast<const char*>(p1), n1), b(static_cast<const char*>(p2), n2);
  // Canonical texts of one type have the same shape and compare as text.
  if (n1 == n2 && (n1 == 10 || n1 == 19 || n1 == 23 || n1 == 27)) {
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0;
  }
  long double x, y;
  if (Instant(a, x) && Instant(b, y)) return x < y ? -1 : x > y ? 1 : 0;
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0;
}

}  // namespace

// A collation belongs to one SQLite handle, so each new handle needs both registered again.
void RegisterCollations(sqlite3* db) {
  sqlite3_create_collation(db, "QMCI", SQLITE_UTF8, nullptr, CompareNoCaseTrailing);
  sqlite3_create_collation(db, "QMDT", SQLITE_UTF8, nullptr, CompareDateTime);
}

sqlite3* StorageFile::Open() const {
  sqlite3* db = nullptr;
  // NOMUTEX opens the handle without its own mutex, so one handle must be used by only one thread
  // at a time.
  int rc =
      sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // On failure SQLite may still return a handle holding the message, which is closed here. A null
  // handle means allocation failed.
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    throw std::runtime_error("cannot open the database file: " + msg);
  }
  sqlite3_busy_timeout(db, 60000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; PRAGMA cache_size=-32768;", nullptr, nullptr,
               nullptr);
  // Double-quoted names must never turn into text literals.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  RegisterCollations(db);
  return db;
}

}  // namespace tds
