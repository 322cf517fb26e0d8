// The state file of a headless run, for resume=1: which run it belongs to (the session file or
// workspace by absolute path and content digest, or the migrate= parameters), which of its
// items ended "Success", the tables its items created, the work finished items left for the end
// of the run (their foreign keys) and the keys taken off tables until the end of the run. Every run
// writes it, beside its log file or in the user's state folder; only resume=1 reads it, to skip the
// items listed there. It is rewritten in one step (a temporary file renamed over it) each time an
// item ends, under a lock, because items may end on several threads at once.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TConvertSession;

class TResumeState {
 public:
  // path: the state file; identity: the run's identity text (RunIdentity...).
  TResumeState(std::string path, std::string identity);

  // The state file of a run: beside the log file when there is one ("<log file>.state"), else in
  // $XDG_STATE_HOME/Quillmoor (default ~/.local/state/Quillmoor) named after the run's identity
  // key (what is run, without the content digest).
  static std::string PathFor(const std::string& logFile, const std::string& identityKey);
  // The identity of a session or workspace file: its kind, absolute path and content digest.
  // Raises EInOutError when the file cannot be read.
  static std::string FileIdentity(const std::string& kind, const std::string& path);
  // The part of FileIdentity without the digest.
  static std::string FileIdentityKey(const std::string& kind, const std::string& path);
  // The SHA-256 of a text, in hex.
  static std::string Digest(const std::string& text);

  // resume=1: takes over the finished items of the state file when it belongs to this run. False
  // (and why in warning) when the file is of another run or cannot be read; a missing file is no
  // warning (nothing to resume). Then every item runs.
  bool TakePrevious(std::string& warning);
  // A run without resume=1 starts afresh, but puts back the keys a stopped run of the same took
  // off tables: takes over those alone (nothing said when the file is of another run).
  void TakePreviousDetachedKeys();
  // Writes the state as it stands. Raises EInOutError when the file cannot be written.
  void Save();

  // Which items of a session to skip: those that ended "Success" before. When the items share
  // one destination (several tables into one), all are skipped or none, since a Replace empties
  // the destination with its first item.
  std::vector<bool> ItemsToSkip(const std::string& session, const std::vector<std::string>& items,
                                bool allOrNothing) const;
  // An item ended; a success is noted and the file rewritten at once. Safe from any thread. A
  // file that cannot be written is reported once through the return text, and the run goes on.
  std::string ItemEnded(const std::string& session, const std::string& item, bool success);
  // An item created its destination table; written at once, since a stop may follow. A resumed
  // run drops such a table of an unfinished item and creates it again.
  std::string TableCreated(const std::string& session, const std::string& item,
                           const std::string& schema, const std::string& table);
  // The table (schema, name) an item created in this run or the runs it resumes, if any.
  std::optional<std::pair<std::string, std::string>> CreatedTable(const std::string& session,
                                                                  const std::string& item) const;
  // The records of the work an item left for the end of the run (see URunRecords), written with
  // its end; they go with the item while it counts as finished.
  void SetCarried(const std::string& session, const std::string& item,
                  std::vector<std::string> records);
  std::vector<std::string> Carried(const std::string& session, const std::string& item) const;
  // Foreign keys taken off tables to be put back at the end of the run (records; one already
  // kept is not added again); written at once when one is new. They stay until PutBack, through
  // any number of stopped runs.
  std::string KeysDetached(const std::vector<std::string>& records);
  // The detached keys of the previous runs, the first time only.
  std::vector<std::string> TakePreviousDetached();
  // The run put its detached keys back.
  void PutBack();

  // The run ended: complete when every item of it ended "Success" (run or skipped).
  std::string RunEnded(bool complete);

  bool PreviousComplete() const { return FPreviousComplete; }
  int FinishedCount() const;
  const std::string& Path() const { return FPath; }

  // The keys that name the items of a session in the state file, in item order: the source and
  // destination table of each included row of a tables-to-tables map, else the item's index.
  static std::vector<std::string> ItemKeys(TConvertSession& session);
  // The key of a row of a tables-to-tables map.
  static std::string ItemKey(const std::string& source, const std::string& dest);
  // Whether a session's items share one destination (several tables into one).
  static bool ItemsShareTarget(TConvertSession& session);

 private:
  std::string Content() const;
  std::string SaveReporting();

  std::string FPath;
  std::string FIdentity;
  mutable std::mutex FLock;
  std::set<std::pair<std::string, std::string>> FFinished;  // (session, item)
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> FCreated;
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> FCarried;
  std::vector<std::string> FDetached;
  size_t FPreviousDetached = 0;  // how many of FDetached came from the previous runs
  bool FPreviousDetachedTaken = false;
  bool FComplete = false;
  bool FPreviousComplete = false;
  bool FWriteFailed = false;
};
