// The connections of a thread that runs items beside others: a connection of its own to each
// database the run is logged on to (opened like the run's own, through its SSH tunnel when it has
// one), with the database and conversion object factories over them, answering this thread's
// calls of the factory stores for the object's lifetime.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "database/UDBFactoryStore.h"
#include "writers/UConvertFactoryStore.h"

class TDBObjectFactory;
class TDBConvertObjectFactory;

// Reads, on the calling thread, the settings the program reads on first use (config.ini's write
// mode, null rules, read buffer, table style, default field type), so that threads started after
// it only read what is loaded.
void LoadSettingsBeforeThreads();

class TThreadConnections {
 public:
  // Logs on like the process-wide factories. A logon that fails leaves Failure() saying why; the
  // thread then has no factories at all, so nothing it runs reaches another thread's connection.
  TThreadConnections();
  ~TThreadConnections();
  TThreadConnections(const TThreadConnections&) = delete;
  TThreadConnections& operator=(const TThreadConnections&) = delete;

  const std::string& Failure() const { return FFailure; }

 private:
  std::string FFailure;
  std::unique_ptr<TDBObjectFactory> FSource, FTarget;
  std::unique_ptr<TDBConvertObjectFactory> FSourceConvert, FTargetConvert;
  std::optional<TThreadDBFactories> FDBStores;
  std::optional<TThreadConvertFactories> FConvertStores;
};
