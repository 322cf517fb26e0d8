// Runs one session headless: loads the session file (which refreshes its options against the
// databases just logged on), or takes a session built in memory, runs it with a log outputer
// writing to the run's log file, and frees everything again.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TConvertSession;
class TConvertSessionObjectFactory;
class TSchemaRun;

// How a session is run beyond its own options.
struct TSessionRunSettings {
  bool DryRun = false;              // report statements and row counts, write nothing
  TSchemaRun* SharedRun = nullptr;  // the run of a workspace or migration (not owned)
  std::function<void(const std::string&)> OnReport;  // dry-run lines, warnings and errors
};

// What a session run did.
struct TSessionRunResult {
  bool Ran = false;  // the item loop ran to its end
  int ItemCount = 0;
  int FailedItems = 0;    // "Partly" or "Failed"
  long long Records = 0;  // rows written
  long long DryRunRows = 0;
  bool Succeeded() const { return Ran && FailedItems == 0; }
};

class TConvertSessionCmdHandler {
 public:
  explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory)
      : SessionObjectFactory(&factory) {}

  // True when every item of the session ended "Success". Raises what loading the session raises.
  bool Execute(const std::string& sessionFile, const std::string& logFile,
               const TSessionRunSettings& settings = {});
  // Runs a session already in hand.
  TSessionRunResult Run(TConvertSession& session, const std::string& logFile,
                        const TSessionRunSettings& settings);

  TConvertSessionObjectFactory* SessionObjectFactory;  // not owned
};
