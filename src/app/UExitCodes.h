// The exit codes of a command-line run: they tell success from failure to scripts and schedulers.
// When several failures occur in one run (a workspace of sessions), the first one's code is kept.
#pragma once

#include <vector>

enum TExitCode : int {
  ecSuccess = 0,             // every action ran and every item ended "Success"
  ecUnexpected = 1,          // an error ended the run (the log file cannot be written, for example)
  ecLogonFailed = 2,         // logging on to the source or the target failed
  ecBadFile = 3,             // a workspace, session, SQL or password file is missing or unreadable
  ecSqlFailed = 4,           // a statement of the SQL file failed
  ecItemsIncomplete = 5,     // some item ended "Partly" or "Failed" (or a migration stopped before
                             // writing: its tables exist already)
  ecVerifyFailed = 6,        // verification found a copy that differs from its source
  ecUsage = 64,              // the command line itself is wrong; nothing ran
  ecStoppedBySigint = 130,   // SIGINT stopped the run (128 + 2); resume=1 runs the rest
  ecStoppedBySigterm = 143,  // SIGTERM stopped the run (128 + 15); resume=1 runs the rest
};

// A short text of a code, for the line a failed run prints on stderr and for the help.
inline const char* ExitCodeText(int code) {
  switch (code) {
    case ecSuccess:
      return "success";
    case ecUnexpected:
      return "an unexpected error ended the run";
    case ecLogonFailed:
      return "logging on failed";
    case ecBadFile:
      return "a workspace, session, SQL or password file is missing, unreadable or invalid";
    case ecSqlFailed:
      return "the SQL file failed";
    case ecItemsIncomplete:
      return "some items ended \"Partly\" or \"Failed\"";
    case ecVerifyFailed:
      return "verification found a copy that differs from its source";
    case ecUsage:
      return "usage error: the command line is wrong, nothing ran";
    case ecStoppedBySigint:
      return "stopped by SIGINT (the running items rolled back; resume=1 runs the rest)";
    case ecStoppedBySigterm:
      return "stopped by SIGTERM (the running items rolled back; resume=1 runs the rest)";
    default:
      return "the run ended with an error";
  }
}

// Every code, in the order the help lists them.
inline const std::vector<int>& AllExitCodes() {
  static const std::vector<int> codes = {
      ecSuccess,         ecUnexpected,   ecLogonFailed, ecBadFile,         ecSqlFailed,
      ecItemsIncomplete, ecVerifyFailed, ecUsage,       ecStoppedBySigint, ecStoppedBySigterm};
  return codes;
}
