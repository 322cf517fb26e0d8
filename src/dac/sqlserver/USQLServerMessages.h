// db-lib reports server messages and client errors through two process-wide handlers. They are
// installed once; each message is routed to the message sink of the connection whose DBPROCESS
// it concerns (or, while a connection is being opened, to the sink of the thread's login).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <sybdb.h>

struct TTdsMessage {
  int Number = 0;  // server message number, or db-lib's error number for client errors
  int Severity = 0;
  bool FromServer = false;
  std::string Text;
};

class TTdsMessageSink {
 public:
  void Add(TTdsMessage message);
  void Clear();
  // The first server error (severity above 10), else the first client error; false when none.
  bool FirstError(TTdsMessage& message) const;
  // Every client error text joined, for connection failures.
  std::string ClientErrors() const;

 private:
  mutable std::mutex FLock;
  std::vector<TTdsMessage> FMessages;
};

// dbinit and the handlers, once per process; raises EUniError when db-lib cannot start.
void EnsureDbLibReady();
void RegisterDbProcess(DBPROCESS* dbproc, TTdsMessageSink* sink);
void UnregisterDbProcess(DBPROCESS* dbproc);

// While alive, messages without a known DBPROCESS on this thread go to the sink (used by dbopen).
class TTdsLoginScope {
 public:
  explicit TTdsLoginScope(TTdsMessageSink* sink);
  ~TTdsLoginScope();
};
