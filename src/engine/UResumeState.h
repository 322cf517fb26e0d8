// The state file of a headless run, for resume=1: which run it belongs to (the session file or
// workspace by absolute path and content digest, or the migrate= parameters) and which of its
// items ended "Success". Every run writes it, beside its log file or in the user's state folder;
// only resume=1 reads it, to skip the items listed there. It is rewritten in one step (a
// temporary file renamed over it) each time an item ends, under a lock, because items may end on
// several threads at once.
#pragma once

#include <mutex>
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
  bool FComplete = false;
  bool FPreviousComplete = false;
  bool FWriteFailed = false;
};
