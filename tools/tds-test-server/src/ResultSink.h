// Where the executor sends what a batch produces: result sets, row counts, messages, errors and
// environment changes. The TDS session writes them as tokens; the start-up script runner only
// watches for errors.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SqlError.h"
#include "SqlTypes.h"

namespace tds {

struct ResultColumn {
  std::string Name;
  SqlType Type;  // the declared SQL Server type
  bool Nullable = true;
  bool Identity = false;
};

// DONE token status bits and the statement kinds SQL Server reports in them.
enum DoneStatus : uint16_t {
  kDoneFinal = 0,
  kDoneMore = 1,
  kDoneError = 2,
  kDoneInTransaction = 4,
  kDoneCount = 0x10,
  kDoneAttention = 0x20
};
enum CurrentCommand : uint16_t {
  kCmdNone = 0,
  kCmdSelect = 0xC1,
  kCmdInsert = 0xC3,
  kCmdDelete = 0xC4,
  kCmdUpdate = 0xC5,
  kCmdCreate = 0xC6,
  kCmdDrop = 0xC7,
  kCmdSet = 0xE1
};

enum class EnvChange {
  Database = 1,
  Language = 2,
  PacketSize = 4,
  BeginTransaction = 8,
  CommitTransaction = 9,
  RollbackTransaction = 10
};

class ResultSink {
 public:
  virtual ~ResultSink() = default;
  virtual void BeginRows(const std::vector<ResultColumn>& columns) = 0;
  // One row of the current statement; the values are the statement's result columns.
  virtual void Row(sqlite3_stmt* stmt) = 0;
  virtual void Done(uint16_t status, uint16_t command, int64_t rowCount) = 0;
  virtual void Error(const SqlError& error, int line) = 0;
  virtual void Info(int number, const std::string& message, int line, int severity = 0, int state = 1) = 0;
  virtual void Environment(EnvChange kind, const std::string& newValue, const std::string& oldValue) = 0;
  // True once the client asked to cancel the running batch.
  virtual bool Cancelled() = 0;
};

}  // namespace tds
