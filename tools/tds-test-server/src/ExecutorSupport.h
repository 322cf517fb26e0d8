// Helpers the executor's source files share: quoting for SQLite, name comparison and the
// statement savepoint that makes one statement's changes all or nothing.
#pragma once

#include <sqlite3.h>
#include <strings.h>

#include <string>

#include "Catalog.h"
#include "Storage.h"

namespace tds {

inline std::string Q(const std::string& s) { return QuoteSqliteName(s); }
inline std::string T(const std::string& s) { return QuoteSqliteText(s); }
inline bool Same(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A value as text (PRINT, RAISERROR, procedure arguments).
inline std::string ValueText(const Value& v) {
  switch (v.K) {
    case Value::Kind::Null: return "";
    case Value::Kind::Text: return v.S;
    default: return ConvertToType(v, SqlType{TypeId::NVarChar, kMaxLength}).S;
  }
}

// Before the first write of a user transaction: the transaction holds nothing but a read snapshot
// (its statements read the catalog first), and a snapshot older than another connection's commit
// cannot be turned into a write lock, so SQLite would fail at once and the client would see a
// deadlock victim. SQL Server's read committed keeps no snapshot across statements either, so the
// transaction starts afresh holding the write lock, waiting for the other writer if need be.
inline void TakeWriteLockInUserTransaction(sqlite3* db) {
  if (sqlite3_get_autocommit(db) || sqlite3_txn_state(db, nullptr) == SQLITE_TXN_WRITE) return;
  for (const char* sql : {"ROLLBACK", "BEGIN IMMEDIATE"}) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) ThrowSqliteError(db, rc);
  }
}

// One statement's changes, all or nothing. Outside a user transaction the statement takes the
// write lock before it reads (BEGIN IMMEDIATE): a deferred transaction that reads first and then
// writes cannot wait for another writer and would fail at once as a deadlock victim.
class Savepoint {
 public:
  explicit Savepoint(sqlite3* db) : db_(db), ownsTransaction_(sqlite3_get_autocommit(db) != 0) {
    TakeWriteLockInUserTransaction(db);
    Exec(ownsTransaction_ ? "BEGIN IMMEDIATE" : "SAVEPOINT qm_statement");
  }
  ~Savepoint() {
    if (done_) return;
    if (ownsTransaction_) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
      sqlite3_exec(db_, "ROLLBACK TO qm_statement", nullptr, nullptr, nullptr);
      sqlite3_exec(db_, "RELEASE qm_statement", nullptr, nullptr, nullptr);
    }
  }
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void Commit() {
    Exec(ownsTransaction_ ? "COMMIT" : "RELEASE qm_statement");
    done_ = true;
  }

 private:
  void Exec(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) ThrowSqliteError(db_, rc);
  }
  sqlite3* db_;
  bool ownsTransaction_;
  bool done_ = false;
};

}  // namespace tds
