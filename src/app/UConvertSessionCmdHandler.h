// Runs one session headless: loads the session file (which refreshes its options against the
// databases just logged on), or takes a session built in memory, runs it with a log outputer
// writing to the run's log file (and, on a terminal, the progress of each item to stderr), and
// frees everything again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/UExitCodes.h"

class TConvertSession;
class TConvertSessionObjectFactory;
class TSchemaRun;
class TResumeState;

// How a session is run beyond its own options.
struct TSessionRunSettings {
  bool DryRun = false;              // report statements and row counts, write nothing
  TSchemaRun* SharedRun = nullptr;  // the run of a workspace or migration (not owned)
  std::function<void(const std::string&)> OnReport;  // dry-run lines, warnings and errors
  std::optional<bool> Verify;  // the command line's verify=, over the session's own choice
  bool Quiet = false;          // no progress on the terminal
  std::string ProgramName = "quillmoor";  // what the lines on stderr start with
  // The run's state file (not owned, optional): successes are noted in it; with Resume the items
  // it lists as finished are skipped. ResumeSession names the session among the run's sessions.
  TResumeState* ResumeState = nullptr;
  bool Resume = false;
  std::string ResumeSession;
  int Workers = 1;  // items of the session that may run at once
};

// What a session run did.
struct TSessionRunResult {
  bool Ran = false;  // the item loop ran to its end
  int ItemCount = 0;
  int FailedItems = 0;    // "Partly" or "Failed"
  long long Records = 0;  // rows written
  long long DryRunRows = 0;
  int VerifyDifferences = 0;  // items that verification alone made "Partly"
  int SkippedItems = 0;       // finished in the previous run (resume=1)
  bool Succeeded() const { return Ran && FailedItems == 0; }
  // ecSuccess when every item ended "Success"; ecVerifyFailed when verification found a copy that
  // differs from its source; ecItemsIncomplete when an item ended "Partly" or "Failed" otherwise.
  TExitCode ExitCode() const {
    if (VerifyDifferences > 0) return ecVerifyFailed;
    return Succeeded() ? ecSuccess : ecItemsIncomplete;
  }
};

class TConvertSessionCmdHandler {
 public:
  explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory)
      : SessionObjectFactory(&factory) {}

  // The run's exit code (TSessionRunResult::ExitCode). Raises what loading the session raises.
  TExitCode Execute(const std::string& sessionFile, const std::string& logFile,
                    const TSessionRunSettings& settings = {});
  // Runs a session already in hand.
  TSessionRunResult Run(TConvertSession& session, const std::string& logFile,
                        const TSessionRunSettings& settings);

  TConvertSessionObjectFactory* SessionObjectFactory;  // not owned
};
