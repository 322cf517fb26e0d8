// What the items of a resumable run leave in its state file for the run that resumes it, and
// what a resumed run takes back: the tables its items created (a table an unfinished item
// created is dropped and created again, so that it gets everything a created table gets: its
// indexes, identity restarts, constraints), the work finished items left for the end of the run
// (their foreign keys and their tables' columns, for the keys between tables), and the foreign
// keys taken off tables until the end of the run. A stop keeps the end of the run from coming;
// the resumed run's end then does all of it, as one uninterrupted run would.
#pragma once

#include <string>
#include <vector>

class TConvertSession;
class TDBObjectFactory;
class TResumeState;
class TSchemaRun;

class TResumedWork {
 public:
  // state may be nullptr (no state file: nothing is noted or taken); resume: the run resumes
  // the previous one; session: how the state file names the session among those of the run.
  TResumedWork(TResumeState* state, bool resume, std::string session, TSchemaRun& run);

  // The items skipped as finished give the run back their foreign keys and tables; the keys
  // the previous runs took off come back to the run (the first session of the run only; also
  // without resume, since nothing else would put them back).
  void TakeOver(const std::vector<std::string>& keys, const std::vector<bool>& skip);
  // Before an item that runs: a table the previous runs created for it (and that is therefore
  // not finished) is dropped, the keys on it or referencing it taken off until the end of the
  // run. target: the connection of the item's thread. Returns the line for the log; empty when
  // there was nothing to drop.
  std::string DropLeftover(const std::string& key, TDBObjectFactory* target);
  // After an item's preparation (which creates its table and takes keys off), even a failed
  // one: notes in the state the table it created and the keys the run took off. Returns a
  // problem writing the state, if any.
  std::string ItemPrepared(const std::string& key, TConvertSession& session);
  // The item ended "Success": its work for the end of the run goes into the state with it.
  void ItemSucceeded(const std::string& key, TConvertSession& session);

 private:
  std::string NoteDetached();

  TResumeState* FState;
  bool FResume;
  std::string FSession;
  TSchemaRun& FRun;
};
