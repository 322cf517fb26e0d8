// Runs a conversion session from start to end: configures each item, lets the record converter
// move its rows, decides the item's result ("Success", "Partly", "Failed") and reports progress,
// failures and a closing summary. A failing item never stops the next one; only Stop does.
// With Workers above 1 several items run at once, each on a thread with its own copy of the
// session, its own converter and its own connections to both databases; items that write into
// one table stay one after another. The results and the summary are those of a run in order.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/UGridDataConverter.h"

class TConvertSession;
class TOutputer;
class TConvertOutputer;
class TBatchOutputer;
class TSchemaRun;
struct TRunNote;
class TItemVerifier;
class TResumeState;
class TResumedWork;

class TSessionExecutor {
 public:
  virtual ~TSessionExecutor() = default;
  virtual void SetSession(TConvertSession* session) { Session = session; }
  virtual bool Execute() = 0;
  virtual void Stop() = 0;
  void SetOutputer(TOutputer* outputer) { Outputer = outputer; }

  TConvertSession* Session = nullptr;  // not owned
  TOutputer* Outputer = nullptr;       // not owned
};

class TConvertSessionExecutor : public TSessionExecutor {
 public:
  TConvertSessionExecutor();
  ~TConvertSessionExecutor() override;

  void SetSession(TConvertSession* session) override;
  // True when the item loop ran to its end (items may still have failed).
  bool Execute() override;
  // Ends the running item before its next record ("Partly"); no further item starts.
  void Stop() override;
  virtual void ExecuteItems();
  void SetBatchOutputer(TBatchOutputer* batchOutputer) { BatchOutputer = batchOutputer; }

  // A dry run: each item's statements and the rows it would copy are reported (to the outputer
  // and OnReport), nothing is written.
  bool DryRun = false;
  // The run the session's items belong to when it spans several sessions (a workspace, a
  // migration; not owned): its foreign keys are then made by its owner after the last session.
  // Without it each Execute runs with a run of its own and makes the keys at its end.
  TSchemaRun* SharedRun = nullptr;
  // Also receives the lines of a dry run and the warnings and errors of created tables.
  std::function<void(const std::string&)> OnReport;
  long long DryRunRows = 0;
  // Up to this many items run at once (1: one after another, on the calling thread). Runs that
  // cannot share their items out (a dry run, a batch outputer, an outputer that follows one item
  // at a time, a session of one destination table) run in order whatever it says.
  int Workers = 1;

  std::atomic<bool> Stopped{false};
  int ItemCount = 0;
  int TotalRecords = 0;
  // Items of the last run that ended "Partly" or "Failed".
  int FailedItems = 0;
  // Whether each item's copy is compared with its source after it ran; when not set, the
  // session's own choice (its "Verify" key) holds.
  std::optional<bool> VerifyOverride;
  // Items of the last run that verification alone made "Partly".
  int VerifyDifferences = 0;
  // The state file of the run (not owned, optional): each item that ends "Success" is noted in
  // it; with Resume the items it lists as finished are skipped. ResumeSession names this session
  // among the sessions of the run.
  TResumeState* ResumeState = nullptr;
  bool Resume = false;
  std::string ResumeSession;
  // Items of the last run skipped as finished before, and items a signal kept from starting.
  int SkippedItems = 0;
  int NotRunItems = 0;
  TConvertSession* ConvertSession = nullptr;  // not owned
  std::unique_ptr<TGridDataConverter> Converter;
  TBatchOutputer* BatchOutputer = nullptr;  // not owned, optional

 private:
  // What an item runs with: the session configured for it, the converter, the outputer bound to
  // the converter's status, and the verifier when the run verifies (none owned).
  struct TItemContext {
    TConvertSession* Session = nullptr;
    TGridDataConverter* Converter = nullptr;
    TConvertOutputer* Outputer = nullptr;
    TItemVerifier* Verifier = nullptr;
  };
  enum TResult { rNotRun, rSuccess, rPartly, rFailed, rSkipped, rStopped };
  // How one item ended.
  struct TItemOutcome {
    TResult Result = rNotRun;
    bool Entered = false;  // the loop took the item (it was not stopped before it)
    std::string Name;      // its name in the summary
    std::string Target;    // schema.table of its destination, when configured
    int Converted = 0;     // rows, when its converter ran
    long long DryRunRows = 0;
    bool VerifyDiffers = false;  // verification alone made it "Partly"
  };

  // Configures item i, runs it and decides its result.
  void RunItem(TItemContext& context, TSchemaRun& run, int index, TItemOutcome& outcome);
  // The lanes of items to run at once (without the items to skip), or none when the run goes in
  // order.
  std::vector<std::vector<int>> LanesAtOnce(const std::vector<bool>& skip);
  // Runs the lanes on up to Workers threads; returns when every thread ended.
  void RunLanesAtOnce(TSchemaRun& run, const std::vector<std::vector<int>>& lanes,
                      std::vector<TItemOutcome>& outcomes);
  // One thread of RunLanesAtOnce: takes lane after lane until none is left or the run stops.
  struct TLaneQueue;
  void RunWorker(TLaneQueue& queue, TConvertOutputer& outputer, TSchemaRun& run,
                 std::vector<TItemOutcome>& outcomes);

  void Output(TItemContext& context, const std::string& text);
  void Report(TItemContext& context, const std::string& text);
  // schema.table of the session's current destination table, empty for other destinations.
  static std::string TargetTableOf(TConvertSession& session);
  void OutputNote(TItemContext& context, const TRunNote& note);
  // A signal ended the running item: says so with its rows, in the log and on stderr.
  void ReportStoppedItem(TItemContext& context, const std::string& label);
  // Notes item i's end in the run's state file (a failure to write it is reported once).
  void NoteItemEnded(TItemContext& context, int index, bool success);
  // A state file that cannot be written is said once, and the run goes on.
  void ReportStateProblem(TItemContext& context, const std::string& problem);
  // The notes the calling thread made since the last call; true when one of them is a failure.
  bool OutputNotes(TItemContext& context, TSchemaRun& run);
  void ReportItemException(TItemContext& context, const std::string& place,
                           const std::string& message);
  void GiveBatchResult(TItemContext& context, const std::string& result, int converted);
  void DumpSession();
  std::string ItemNoun() const;
  bool VerifyRequested() const;
  // The item's name in progress lines: source -> target.
  static std::string ItemLabel(TConvertSession& session);
  // Compares the item's copy with its source; a difference, or a comparison that could not
  // finish, makes the item "Partly"; reason: the line that says so.
  enum class TVerdict { Passed, Differs, Unknown };
  TVerdict VerifyItem(TItemContext& context, std::string& reason);

  TConvertOutputer* FConvertOutputer = nullptr;  // not owned: Outputer seen as one
  std::unique_ptr<TItemVerifier> FVerifier;      // while a verifying run goes on
  // The items' keys in the run's state file (when there is one), read before the items run.
  std::vector<std::string> FItemKeys;
  // What the run takes over from the runs it resumes and leaves for the next (while it runs).
  std::unique_ptr<TResumedWork> FResumedWork;
  // The converters of the items running at once, for Stop.
  std::mutex FRunningLock;
  std::vector<TGridDataConverter*> FRunningConverters;
};
