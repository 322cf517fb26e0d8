// Runs one session file headless: loads the session (which refreshes its options against the
// databases just logged on), runs it with a log outputer writing to the run's log file, and frees
// everything again.
#pragma once

#include <string>

class TConvertSessionObjectFactory;

class TConvertSessionCmdHandler {
 public:
  explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory)
      : SessionObjectFactory(&factory) {}

  // True when every item of the session ended "Success". Raises what loading the session raises.
  bool Execute(const std::string& sessionFile, const std::string& logFile);

  TConvertSessionObjectFactory* SessionObjectFactory;  // not owned
};
