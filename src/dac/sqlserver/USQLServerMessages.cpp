// Routing of db-lib's process-wide message and error handlers to connections.
#include "dac/sqlserver/USQLServerMessages.h"

#include <unordered_map>

#include "dac/UUniError.h"

namespace {

// Maps each registered DBPROCESS to its connection's sink. The handlers look entries up from
// whatever thread is running db-lib, hence the lock.
std::mutex gRegistryLock;
std::unordered_map<DBPROCESS*, TTdsMessageSink*>& Registry() {
  static std::unordered_map<DBPROCESS*, TTdsMessageSink*> registry;
  return registry;
}
// Kept per thread, so logins running on different threads each keep their own sink.
thread_local TTdsMessageSink* tLoginSink = nullptr;

// A null or unregistered handle, as during dbopen, falls back to the thread's login sink. That
// sink may itself be null, and the message then goes unrecorded.
TTdsMessageSink* SinkOf(DBPROCESS* dbproc) {
  if (dbproc != nullptr) {
    std::lock_guard<std::mutex> guard(gRegistryLock);
    auto found = Registry().find(dbproc);
    if (found != Registry().end()) return found->second;
  }
  return tLoginSink;
}

int ErrorHandler(DBPROCESS* dbproc, int severity, int dberr, int oserr, char* dberrstr,
                 char* oserrstr) {
  if (dberr == SYBESMSG) return INT_CANCEL;  // "check messages from the server": they are recorded
  if (TTdsMessageSink* sink = SinkOf(dbproc)) {
    TTdsMessage message;
    message.Number = dberr;
    message.Severity = severity;
    message.Text = dberrstr ? dberrstr : "db-lib error " + std::to_string(dberr);
    // The OS error text is added only for a real OS error whose text is not empty.
    if (oserr != DBNOERR && oserr != 0 && oserrstr != nullptr && *oserrstr)
      message.Text += " (" + std::string(oserrstr) + ")";
    sink->Add(std::move(message));
  }
  // INT_CANCEL makes the failing db-lib call return FAIL.
  return INT_CANCEL;
}

int MessageHandler(DBPROCESS* dbproc, DBINT msgno, int msgstate, int severity, char* msgtext,
                   char* srvname, char* procname, int line) {
  if (TTdsMessageSink* sink = SinkOf(dbproc)) {
    TTdsMessage message;
    message.Number = msgno;
    message.Severity = severity;
    message.FromServer = true;
    message.Text = msgtext ? msgtext : "";
    sink->Add(std::move(message));
  }
  return 0;
}

}  // namespace

void TTdsMessageSink::Add(TTdsMessage message) {
  std::lock_guard<std::mutex> guard(FLock);
  FMessages.push_back(std::move(message));
}

void TTdsMessageSink::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  FMessages.clear();
}

// The two passes let a server error win over a client error recorded before it. Server messages of
// severity 10 or less never count.
bool TTdsMessageSink::FirstError(TTdsMessage& message) const {
  std::lock_guard<std::mutex> guard(FLock);
  for (const auto& m : FMessages)
    if (m.FromServer && m.Severity > 10) {
      message = m;
      return true;
    }
  for (const auto& m : FMessages)
    if (!m.FromServer) {
      message = m;
      return true;
    }
  return false;
}

std::string TTdsMessageSink::ClientErrors() const {
  std::lock_guard<std::mutex> guard(FLock);
  std::string text;
  for (const auto& m : FMessages)
    if (!m.FromServer || m.Severity > 10) text += (text.empty() ? "" : "; ") + m.Text;
  return text;
}

void EnsureDbLibReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    // If dbinit fails, ready stays false; since call_once never runs again, every later call
    // throws.
    if (dbinit() == FAIL) return;
    dberrhandle(ErrorHandler);
    dbmsghandle(MessageHandler);
    ready = true;
  });
  if (!ready) throw EUniError("FreeTDS db-lib could not be initialised");
}

void RegisterDbProcess(DBPROCESS* dbproc, TTdsMessageSink* sink) {
  std::lock_guard<std::mutex> guard(gRegistryLock);
  // Registering the same handle again replaces its sink.
  Registry()[dbproc] = sink;
}

void UnregisterDbProcess(DBPROCESS* dbproc) {
  std::lock_guard<std::mutex> guard(gRegistryLock);
  Registry().erase(dbproc);
}

TTdsLoginScope::TTdsLoginScope(TTdsMessageSink* sink) { tLoginSink = sink; }
// Clears the sink to null rather than restoring an earlier one, so these scopes do not nest.
TTdsLoginScope::~TTdsLoginScope() { tLoginSink = nullptr; }
