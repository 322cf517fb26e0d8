// Runs one session file headless: loads the session (which refreshes its options against the
// databases just logged on), runs it with a log outputer writing to the run's log file (and, on a
// terminal, the progress of each item to stderr), and frees everything again.
#pragma once

#include <optional>
#include <string>

#include "app/UExitCodes.h"

class TConvertSessionObjectFactory;

class TConvertSessionCmdHandler {
 public:
  explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory)
      : SessionObjectFactory(&factory) {}

  // ecSuccess when every item ended "Success"; ecVerifyFailed when verification found a copy
  // that differs from its source; ecItemsIncomplete when an item ended "Partly" or "Failed"
  // otherwise. Raises what loading the session raises.
  TExitCode Execute(const std::string& sessionFile, const std::string& logFile);

  TConvertSessionObjectFactory* SessionObjectFactory;  // not owned
  // The command line's verify=, overriding the session's own choice when given.
  std::optional<bool> Verify;
  // No progress on the terminal.
  bool Quiet = false;
  std::string ProgramName = "quillmoor";
};
