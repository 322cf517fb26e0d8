// The process-wide request to stop a headless run, set by SIGINT or SIGTERM. The signal handler
// only stores the signal number in a lock-free atomic; everything else polls it: the record loop
// of every running item at each row boundary, the item loops before an item starts, and the
// threads that read ahead of the loop. One request serves every item, whichever thread runs it.
// A second signal while a stop is under way ends the process at once, with the signal's default
// action.
#pragma once

#include <string>

#include "platform/UPlatformError.h"

// An item ended by a stop request: it ends as a failed item does (its transaction rolled back),
// but is reported as stopped.
class EStopRequested : public EQuillmoorError {
 public:
  EStopRequested() : EQuillmoorError("Stopped by signal") {}
};

class TStopRequest {
 public:
  // Installs the handlers of SIGINT and SIGTERM (the headless run only: the windowed program has
  // its Stop button).
  static void InstallSignalHandlers();
  // Whether a stop was requested.
  static bool Requested() noexcept;
  // The signal that asked for the stop, 0 when none did.
  static int Signal() noexcept;
  // "SIGINT", "SIGTERM" or "signal N".
  static std::string SignalName();
  // The exit code of a run the signal stopped: 128 + the signal number (130, 143).
  static int ExitCode() noexcept;
  // Asks for a stop as the signal would (the handler's own path; tests use it in-process).
  static void Request(int signal) noexcept;
  // Forgets a request (tests that run several stops in one process).
  static void Reset() noexcept;
};
