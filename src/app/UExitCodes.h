// The exit codes of a command-line run: they tell success from failure to scripts and schedulers.
// When several failures occur in one run (a workspace of sessions), the first one's code is kept.
#pragma once

enum TExitCode : int {
  ecSuccess = 0,          // every action ran and every item ended "Success"
  ecUnexpected = 1,       // an error ended the run (the log file cannot be written, for example)
  ecLogonFailed = 2,      // logging on to the source or the target failed
  ecBadFile = 3,          // a workspace, session or SQL file is missing, unreadable or invalid
  ecSqlFailed = 4,        // a statement of the SQL file failed
  ecItemsIncomplete = 5,  // some item ended "Partly" or "Failed" (or a migration stopped before
                          // writing: its tables exist already)
  ecUsage = 64,           // a parameter's value names nothing the program can do
};

// A short text of a code for the one line a failed run prints on stderr.
inline const char* ExitCodeText(int code) {
  switch (code) {
    case ecSuccess:
      return "success";
    case ecLogonFailed:
      return "logging on failed";
    case ecBadFile:
      return "a workspace, session or SQL file is missing or invalid";
    case ecSqlFailed:
      return "the SQL file failed";
    case ecItemsIncomplete:
      return "some items ended \"Partly\" or \"Failed\"";
    case ecUsage:
      return "a parameter's value is not valid";
    default:
      return "the run ended with an error";
  }
}
