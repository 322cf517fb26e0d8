// One client connection: the login handshake, then requests (SQL batches, RPC calls,
// transaction requests, bulk loads, attention) answered through the executor as TDS tokens.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Executor.h"
#include "ResultSink.h"
#include "SessionState.h"
#include "Storage.h"
#include "TdsPacket.h"
#include "TdsTokenWriter.h"

namespace tds {

// A user name and password pair; TdsSession is constructed with a list of these and keeps only a
// reference to it.
struct Account {
  std::string User;
  std::string Password;
};

// Implements ResultSink, so the session itself receives the column headers, rows, done statuses,
// errors, info messages and environment changes through the overrides below.
class TdsSession : public ResultSink {
 public:
  TdsSession(int socketFd, int spid, const StorageFile& storage, const std::vector<Account>& accounts);
  ~TdsSession() override;
  // Serves the connection until the client leaves or breaks the protocol.
  void Run();

  // ResultSink
  void BeginRows(const std::vector<ResultColumn>& columns) override;
  void Row(sqlite3_stmt* stmt) override;
  void Done(uint16_t status, uint16_t command, int64_t rowCount) override;
  void Error(const SqlError& error, int line) override;
  void Info(int number, const std::string& message, int line, int severity, int state) override;
  void Environment(EnvChange kind, const std::string& newValue, const std::string& oldValue) override;
  bool Cancelled() override;

 private:
  bool Login();
  void HandleBatch(const std::string& payload);
  void HandleRpc(const std::string& payload);
  void HandleTransaction(const std::string& payload);
  void HandleBulk(const std::string& payload);
  void RunGuarded(const std::function<void()>& work);
  size_t SkipAllHeaders(const std::string& payload);
  void WriteRow(sqlite3_stmt* stmt);
  void FlushPendingDone(bool final);
  void SetPendingDone(uint8_t token, uint16_t status, uint16_t command, int64_t rowCount);
  void Flush();
  void Finish();
  void SendAttentionAck();

  int fd_;
  PacketChannel channel_;
  // Only a reference is stored, so the account vector passed to the constructor must outlive the
  // session.
  const std::vector<Account>& accounts_;
  SessionState state_;
  SqliteHandle db_;
  std::unique_ptr<Executor> executor_;
  // Starts at 74, which passes every level test in the token writer and type codec (at 72 and at
  // 73), so the newest layouts apply until something lowers it.
  TdsLevel level_ = 74;
  std::string loginDatabase_ = "master";
  std::string out_;
  // TokenWriter::ColMetadata reads columns_ and wireTypes_ as a pair, taking wireTypes_[k] for
  // each columns_[k], so wireTypes_ must be at least as long as columns_.
  std::vector<ResultColumn> columns_;
  std::vector<SqlType> wireTypes_;
  // The four pending fields match SetPendingDone's token, status, command and row count parameters
  // in type.
  bool hasPendingDone_ = false;
  uint8_t pendingToken_ = 0;
  uint16_t pendingStatus_ = 0, pendingCommand_ = 0;
  int64_t pendingCount_ = 0;
  bool inRpc_ = false;
  bool cancelled_ = false;
  uint64_t transactionId_ = 0;
};

}  // namespace tds
