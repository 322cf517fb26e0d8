// The session executor.
#include "engine/UConvertSessionExecutor.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "database/UDBFactoryStore.h"
#include "database/UDBObjectFactory.h"
#include "engine/UBatchOutputer.h"
#include "engine/UConvertItem.h"
#include "engine/UConvertSession.h"
#include "engine/UItemLanes.h"
#include "engine/UItemVerifier.h"
#include "engine/UOutputer.h"
#include "engine/UResumeState.h"
#include "engine/UResumedWork.h"
#include "engine/URunMode.h"
#include "engine/UThreadConnections.h"
#include "logging/UExceptionStat.h"
#include "logging/UItemLinePrefix.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UPrivateFolder.h"
#include "platform/UScopeGuard.h"
#include "platform/UStopRequest.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "platform/UUserFolders.h"
#include "schema/UDeferredTableWork.h"
#include "schema/USchemaRun.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UTableDestOptions.h"

// The executor's own converter serves the items that run on the calling thread. Threads that run
// items at once each make their own converter.
TConvertSessionExecutor::TConvertSessionExecutor()
    : Converter(std::make_unique<TGridDataConverter>()) {}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

// Binds the converter to the session's single item object, so SetSession has to come before
// Execute. A null session leaves the converter without an item. ConvertSession keeps the typed
// pointer beside the base class's Session.
void TConvertSessionExecutor::SetSession(TConvertSession* session) {
  TSessionExecutor::SetSession(session);
  ConvertSession = session;
  Converter->SetItem(session != nullptr ? session->Item() : nullptr);
}

// Every line goes both to the item's outputer and to the global debug log. On a worker thread,
// that outputer is the thread's own.
void TConvertSessionExecutor::Output(TItemContext& context, const std::string& text) {
  context.Outputer->Output(text);
  TLog::Global().Debug(text);
}

// The noun used in the closing summary. Any source type other than the two named here, such as
// "Table" or "Query", counts its items as "files".
std::string TConvertSessionExecutor::ItemNoun() const {
  std::string sourceType = ConvertSession->SourceType();
  if (sourceType == "TableSet") return "tables";
  if (sourceType == "MongoCollectionSet") return "collections";
  return "files";
}

// A non-conversion outputer, or any exception that RunItem does not catch itself, lands in the
// catch below. Its text is output and Execute returns false. Item failures are caught per item, so
// they still leave the result true.
bool TConvertSessionExecutor::Execute() {
  DumpSession();
  bool result = false;
  try {
    ItemCount = ConvertSession->ItemCount();
    if (BatchOutputer != nullptr) {
      BatchOutputer->Start();
      BatchOutputer->SetItemTotal(ItemCount);
    }
    // The cast is made once per Execute. LanesAtOnce and the item contexts rely on
    // FConvertOutputer being set here.
    FConvertOutputer = dynamic_cast<TConvertOutputer*>(Outputer);
    if (FConvertOutputer == nullptr)
      throw EInvalidCast("TConvertSessionExecutor needs a conversion outputer");
    // Binding the outputer to the converter's status lets it follow the rows of the running item.
    FConvertOutputer->SetStatus(&Converter->Status);
    FConvertOutputer->Attach();
    ExecuteItems();
    result = true;
  } catch (const std::exception& e) {
    Outputer->Output(e.what());
    TLog::Global().Error(std::string("In TConvertSessionExecutor.Execute, ") + e.what());
    result = false;
  }
  // Reached on both the success and the failure path.
  TExceptionStat::ShowIfHasError("Convert Has Exception.");
  return result;
}

// A set VerifyOverride wins over the session's key in either direction. A session without misc
// options never verifies unless the override says so.
bool TConvertSessionExecutor::VerifyRequested() const {
  if (VerifyOverride) return *VerifyOverride;
  return ConvertSession->MiscOptions() != nullptr && ConvertSession->MiscOptions()->Verify;
}

// Examples: source "a.csv" and target "dbo.A" give "a.csv -> dbo.A". An empty source, or one
// SameText finds equal to the target, gives the target alone. An empty target gives the source.
std::string TConvertSessionExecutor::ItemLabel(TConvertSession& session) {
  std::string source = TrimBlanks(session.SourceName());
  std::string target = TrimBlanks(session.TargetName());
  if (source.empty() || SameText(source, target)) return target;
  return target.empty() ? source : source + " -> " + target;
}

// An outcome that was not verified passes just like an equal one. Only a finished comparison that
// found a difference gives Differs. The outcome's text is output in every case.
TConvertSessionExecutor::TVerdict TConvertSessionExecutor::VerifyItem(TItemContext& context,
                                                                      std::string& reason) {
  try {
    TItemVerifyOutcome outcome = context.Verifier->Verify(*context.Session->Item());
    Output(context, outcome.Text);
    if (!outcome.Verified || outcome.Equal) return TVerdict::Passed;
    reason = outcome.Text;
    return TVerdict::Differs;
  } catch (const std::exception& e) {
    // A copy that could not be compared is not known to be whole.
    reason = std::string("not verified: ") + e.what();
    Output(context, reason);
    TLog::Global().Error("In TConvertSessionExecutor.VerifyItem, " + std::string(e.what()));
    return TVerdict::Unknown;
  }
}

// Runs the steps in this order: drop resumed leftovers, configure, output notes, convert (or count
// rows in a dry run), AfterConvertOne, verify, decide, note the end. Each early return sets the
// outcome and gives one DoItemResult, so every item taken ends with exactly one result line.
void TConvertSessionExecutor::RunItem(TItemContext& context, TSchemaRun& run, int i,
                                      TItemOutcome& outcome) {
  TConvertSession& session = *context.Session;
  TGridDataConverter& converter = *context.Converter;
  TConvertOutputer& outputer = *context.Outputer;
  // Set before anything can fail, so an item failing in ConfigOne still counts as "Converted" in
  // the summary.
  outcome.Entered = true;
  // From here on, the run's statements and notes belong to item i.
  run.SetCurrentItem(i);
  // FResumedWork exists for every run, so keyed depends on FItemKeys. That list is filled only
  // when there is a state file.
  bool keyed = FResumedWork && i < static_cast<int>(FItemKeys.size());
  if (keyed) {
    // What the run took over for this item's key is dropped on the target database before the item
    // is configured. A non-empty return is the line that reports it.
    std::string dropped = FResumedWork->DropLeftover(FItemKeys[i], TargetDBFactory());
    if (!dropped.empty()) Output(context, dropped);
  }
  std::string name;
  try {
    session.ConfigOne(i);
    name = session.DescribeSource();
  } catch (const std::exception& e) {
    // The state file hears of the prepared item on the failure path too, just as on success.
    if (keyed) ReportStateProblem(context, FResumedWork->ItemPrepared(FItemKeys[i], session));
    // Notes made while configuring are output before the failure lines.
    OutputNotes(context, run);
    ReportItemException(context, "ConvertSession.ConfigOne(" + std::to_string(i) + ")", e.what());
    // The summary names the item by its index, e.g. "Item on index: 3".
    if (name.empty()) name = "Item on index: " + std::to_string(i);
    outcome.Name = name;
    outcome.Result = rFailed;
    outputer.DoItemResult(name, "Failed", e.what());
    return;
  }
  if (keyed) ReportStateProblem(context, FResumedWork->ItemPrepared(FItemKeys[i], session));
  outcome.Name = name;
  // Empty for destinations other than a table. MarkPartly then names the item from its index and
  // name.
  outcome.Target = TargetTableOf(session);
  // A failure note left by configuring makes the item "Partly" later, even if all its rows copied.
  bool noted = OutputNotes(context, run);
  std::string label = ItemLabel(session);
  outputer.DoItemStart(label);
  bool converterRan = false;
  // A dry run counts the source rows instead of converting. The converter never runs, so
  // converterRan stays false, Converted stays 0 and verification is skipped.
  if (DryRun) {
    try {
      long long rows = session.Item()->CountSourceRows();
      outcome.DryRunRows = rows;
      Report(context, "Dry run: " + std::to_string(rows) + " rows would be copied from " +
                          session.SourceName() + " to " + session.TargetName());
    } catch (const std::exception& e) {
      ReportItemException(context, "TConvertItem.CountSourceRows", e.what());
      outcome.Result = rFailed;
      outputer.DoItemResult(label, "Failed", e.what());
      return;
    }
  } else if (session.NeedConvert()) {
    try {
      converter.Execute();
      converterRan = true;
    } catch (const std::exception& e) {
      // An exception while a stop signal is pending counts as a stop, not a failure. The summary
      // still lists the item among "Failed (partly)".
      if (TStopRequest::Requested()) {
        ReportStoppedItem(context, label);
        outcome.Result = rStopped;
        outputer.DoItemResult(label, "Stopped", "Stopped by signal");
        return;
      }
      // StepName, when set, tells where the converter was. Otherwise the exception text is logged
      // in its place.
      std::string step = converter.StepName.empty() ? e.what() : converter.StepName;
      TLog::Global().Debug("MaybeExceptReason: " + step +
                           " , DataIndex: " + std::to_string(converter.DataIndex) + ". ");
      ReportItemException(context, "GridDataConverter.Execute", e.what());
      if (!converter.RollbackNote.empty()) outputer.Output(converter.RollbackNote);
      // A run nobody watches still tells its caller which item failed and why (one write, so
      // that the lines of items running at once stay whole).
      if (!IsWindowedRun()) {
        std::string text = name + ": " + TrimBlanks(e.what()) + "\n";
        if (!converter.RollbackNote.empty()) text += converter.RollbackNote + "\n";
        std::fputs(text.c_str(), stderr);
      }
      outcome.Result = rFailed;
      outputer.DoItemResult(label, "Failed", e.what());
      return;
    }
  }
  // Runs even when the converter was skipped. Its failure does not end the item but makes it
  // "Partly".
  bool afterFailed = false;
  try {
    session.AfterConvertOne(i);
  } catch (const std::exception& e) {
    // What waited for the rows (the indexes of a created table) did not all happen.
    TLog::Global().Debug("ConvertSession.AfterConvertOne(" + std::to_string(i) + "): " + e.what());
    Output(context, "Error: " + session.TargetName() + ": " + TrimBlanks(e.what()));
    afterFailed = true;
  }
  // Notes made since configuring are output now. A failure note in either batch marks the item.
  noted = OutputNotes(context, run) || noted;
  if (converterRan) outcome.Converted = converter.Status.Converted;
  // Example: the converter ran and copied 1000 rows with ErrorCount 3, so the item is "Partly". A
  // converter ended by Stop is "Partly" too. Otherwise only notes, AfterConvertOne or verification
  // can spoil "Success".
  bool partly = (converterRan && (converter.IsStopped() || converter.Status.ErrorCount > 0)) ||
                afterFailed || noted;
  std::string reason;
  // Verification only follows a converter that actually ran in a verifying run.
  TVerdict verdict =
      converterRan && context.Verifier != nullptr ? VerifyItem(context, reason) : TVerdict::Passed;
  // A difference counts for the exit code only where nothing else already failed the item.
  outcome.VerifyDiffers = verdict == TVerdict::Differs && !partly;
  // Unknown makes the item "Partly" just as Differs does.
  partly = partly || verdict != TVerdict::Passed;
  std::string result = partly ? "Partly" : "Success";
  outcome.Result = partly ? rPartly : rSuccess;
  // The batch outputer gets the rows converted, or 0 when the converter did not run.
  GiveBatchResult(context, result, converterRan ? converter.Status.Converted : 0);
  outputer.DoItemResult(label, result, reason);
  // Only a wholly successful item is handed to the resumed work as succeeded. The state file then
  // notes the end with its success flag.
  if (keyed && !partly) FResumedWork->ItemSucceeded(FItemKeys[i], session);
  NoteItemEnded(context, i, !partly);
}

// Runs go in order for one worker, one item, a dry run, a batch outputer, a session that cannot be
// copied, or an outputer that gives no per-thread outputer. An empty result tells ExecuteItems to
// loop in order.
std::vector<std::vector<int>> TConvertSessionExecutor::LanesAtOnce(const std::vector<bool>& skip) {
  if (Workers <= 1 || ItemCount <= 1 || DryRun || BatchOutputer != nullptr ||
      !ConvertSession->CanCopy() || !FConvertOutputer->NewItemOutputer())
    return {};
  std::vector<std::string> keys;
  try {
    // One key per item. Any exception while asking for keys keeps the whole run in order.
    for (int i = 0; i < ItemCount; ++i) keys.push_back(ConvertSession->ItemTargetKey(i));
  } catch (const std::exception& e) {
    // Whatever keeps the destinations from being known keeps the items in order.
    TLog::Global().Debug(std::string("Items run one after another: ") + e.what());
    return {};
  }
  std::vector<std::vector<int>> lanes = ItemLanes(keys);
  // Items finished in the previous run are not handed out.
  for (auto& lane : lanes)
    std::erase_if(lane, [&](int i) { return i < static_cast<int>(skip.size()) && skip[i]; });
  std::erase_if(lanes, [](const std::vector<int>& lane) { return lane.empty(); });
  // With a single lane left there is nothing to share out, so the items run in order.
  if (lanes.size() <= 1) return {};
  return lanes;
}

// Shared by every worker thread. Next hands out lane indexes by atomic increment, so each lane
// goes to exactly one thread. Lock guards only Failure. Lanes refers to the caller's vector, which
// outlives the threads because they join inside RunLanesAtOnce.
struct TConvertSessionExecutor::TLaneQueue {
  explicit TLaneQueue(const std::vector<std::vector<int>>& lanes) : Lanes(lanes) {}
  const std::vector<std::vector<int>>& Lanes;
  std::vector<std::string> Titles;  // each item's name in front of its log lines
  std::string SessionFile;          // the session's content, for each thread's copy
  std::atomic<size_t> Next{0};
  std::mutex Lock;
  std::string Failure;  // what ended a thread outside any item
};

void TConvertSessionExecutor::RunLanesAtOnce(TSchemaRun& run,
                                             const std::vector<std::vector<int>>& lanes,
                                             std::vector<TItemOutcome>& outcomes) {
  TLaneQueue queue(lanes);
  // Titles are read on the calling thread for every item, including skipped ones, before any
  // thread starts.
  for (int i = 0; i < ItemCount; ++i) queue.Titles.push_back(ConvertSession->ItemTitle(i));
  // Each thread loads the session from its content, on its own connections.
  TPrivateFolder folder("quillmoor-items");
  queue.SessionFile = folder.Path() + "/session." + ConvertSession->DefaultExt();
  ConvertSession->SaveContent(queue.SessionFile);
  // Called once, before any thread starts.
  LoadSettingsBeforeThreads();
  // Example: with Workers 8 and 3 lanes, 3 threads start. With Workers 2 and 5 lanes, 2 threads
  // take the lanes in turn.
  size_t count = std::min<size_t>(static_cast<size_t>(Workers), lanes.size());
  std::vector<std::unique_ptr<TConvertOutputer>> outputers;
  // Each thread gets an outputer of its own.
  for (size_t w = 0; w < count; ++w) outputers.push_back(FConvertOutputer->NewItemOutputer());
  TLog::Global().Debug("Items at once: " + std::to_string(count) + " of " +
                       std::to_string(lanes.size()) + " lanes");
  {
    // The jthreads join when this block ends. So the lines after it run only once every worker has
    // returned, and the queue, the outputers and outcomes outlive all threads.
    std::vector<std::jthread> threads;
    for (size_t w = 0; w < count; ++w)
      threads.emplace_back([&, w] { RunWorker(queue, *outputers[w], run, outcomes); });
  }
  FConvertOutputer->ItemsAtOnceEnded();
  // The first failure outside any item is rethrown on the calling thread once all threads have
  // ended. Execute catches it and returns false.
  if (!queue.Failure.empty()) throw EQuillmoorError(queue.Failure);
}

// A logon failure, or an EQuillmoorError while loading the copy, leaves session null. The thread
// then still takes its lanes and fails each item with that text, so every item gets an outcome.
void TConvertSessionExecutor::RunWorker(TLaneQueue& queue, TConvertOutputer& outputer,
                                        TSchemaRun& run, std::vector<TItemOutcome>& outcomes) {
  try {
    // The thread's own connections: readers, writers, dictionaries and statements of its items
    // go through them.
    TThreadConnections connections;
    std::string logonFailure = connections.Failure();
    std::unique_ptr<TConvertSession> session;
    if (logonFailure.empty()) {
      try {
        std::unique_ptr<TTaskSession> copy = ConvertSession->Clone();
        copy->LoadFromFile(queue.SessionFile);
        session.reset(dynamic_cast<TConvertSession*>(copy.release()));
        // A copy of another kind throws std::logic_error. The inner catch does not take it, so it
        // ends the thread through the outer catch.
        if (!session) throw std::logic_error("TConvertSessionExecutor: a copy of another kind");
      } catch (const EQuillmoorError& e) {
        logonFailure = e.what();
      }
    }
    auto converter = std::make_unique<TGridDataConverter>();
    std::unique_ptr<TItemVerifier> verifier;
    TItemContext context{session.get(), converter.get(), &outputer, nullptr};
    // The same binding Execute makes, but for this thread's outputer and converter.
    outputer.SetStatus(&converter->Status);
    outputer.Attach();
    if (session) {
      converter->SetItem(session->Item());
      session->SetSchemaRun(&run);
      session->Item()->ResetSharedTarget();
      // A per-thread verifier exists only when the main run made FVerifier. The hook captures the
      // local verifier by reference, which is why it is cleared below.
      if (FVerifier) {
        verifier = std::make_unique<TItemVerifier>();
        context.Verifier = verifier.get();
        TConvertItem* item = session->Item();
        item->OnPrepared = [&verifier, item] { verifier->BeforeWrite(*item); };
      }
    }
    {
      // Registered under FRunningLock so that Stop reaches this converter. A Stop that came before
      // registration is applied at once through Stopped.
      std::lock_guard<std::mutex> guard(FRunningLock);
      FRunningConverters.push_back(converter.get());
      if (Stopped) converter->Stop();
    }
    // Its lambda takes this converter out of FRunningConverters and clears the hook and the run
    // from the session copy. It is declared after the converter, verifier and session, so as a
    // local it goes before them.
    TScopeGuard unregister(
        [&] {
          std::lock_guard<std::mutex> guard(FRunningLock);
          std::erase(FRunningConverters, converter.get());
          if (session) {
            session->Item()->OnPrepared = nullptr;
            session->SetSchemaRun(nullptr);
          }
        },
        false);
    // A stop (the windowed Stop, a signal) starts no further item on any thread.
    auto stopping = [this] { return Stopped || TStopRequest::Requested(); };
    // Stop is checked before each lane and before each item. An item already running is ended
    // through its converter by Stop.
    for (size_t lane = queue.Next++; lane < queue.Lanes.size() && !stopping();
         lane = queue.Next++) {
      for (int i : queue.Lanes[lane]) {
        if (stopping()) break;
        // Each log line of the item carries its title, so the lines of items running at once can
        // be told apart.
        TItemLinePrefixScope prefix("[" + queue.Titles[i] + "] ");
        if (!session) {
          // Without its own connections the thread has nothing to run the item on.
          TItemOutcome& outcome = outcomes[i];
          outcome.Entered = true;
          outcome.Name = "Item on index: " + std::to_string(i);
          outcome.Result = rFailed;
          ReportItemException(context, "ConvertSession.ConfigOne(" + std::to_string(i) + ")",
                              logonFailure);
          outputer.DoItemResult(queue.Titles[i], "Failed", logonFailure);
          continue;
        }
        RunItem(context, run, i, outcomes[i]);
      }
    }
  } catch (const std::exception& e) {
    // Only the first failure is kept. Later ones from other threads are dropped.
    std::lock_guard<std::mutex> guard(queue.Lock);
    if (queue.Failure.empty()) queue.Failure = e.what();
  }
}

void TConvertSessionExecutor::ExecuteItems() {
  // Counters are reset so they describe the last run only.
  TotalRecords = 0;
  FailedItems = 0;
  DryRunRows = 0;
  VerifyDifferences = 0;
  std::unique_ptr<TSchemaRun> ownRun;
  // SharedRun is used when set. Otherwise a run lives only for this call and takes the dry-run
  // flag.
  TSchemaRun* run = SharedRun;
  if (run == nullptr) {
    ownRun = std::make_unique<TSchemaRun>(DryRun);
    run = ownRun.get();
  }
  // The calling thread's context. It serves in-order items and every summary line.
  TItemContext main{ConvertSession, Converter.get(), FConvertOutputer, nullptr};
  // A shared run outlives this executor: however the items end, it gets its own way of
  // reporting back, and the session lets go of it.
  struct TRunBinding {
    TSchemaRun& Run;
    TConvertSession& Session;
    std::function<void(const std::string&)> Previous;
    ~TRunBinding() {
      Run.OnStatement = Previous;
      Session.SetSchemaRun(nullptr);
    }
  } binding{*run, *ConvertSession, run->OnStatement};
  // Each statement the run executes, on any thread, is reported through the main context with a
  // trailing ";", also to OnReport.
  run->OnStatement = [this, &main](const std::string& sql) { Report(main, sql + ";"); };
  ConvertSession->SetSchemaRun(run);

  std::vector<TItemOutcome> outcomes(ItemCount);
  Output(main, "Start Convert");
  if (DryRun) Report(main, "Dry run: nothing is written.");
  TConvertItem* item = ConvertSession->Item();
  if (item != nullptr) item->ResetSharedTarget();
  // The verifier notes what each target holds before the item writes into it; the hook goes with
  // the run, however the run ends.
  FVerifier =
      VerifyRequested() && !DryRun && item != nullptr ? std::make_unique<TItemVerifier>() : nullptr;
  main.Verifier = FVerifier.get();
  // Clears the item's OnPrepared when the function ends, however it ends. It is armed only when
  // there is a verifier.
  struct TPreparedHook {
    TConvertItem* Item;
    ~TPreparedHook() {
      if (Item != nullptr) Item->OnPrepared = nullptr;
    }
  } hook{FVerifier ? item : nullptr};
  if (FVerifier) item->OnPrepared = [this, item] { FVerifier->BeforeWrite(*item); };
  FItemKeys.clear();
  std::vector<bool> skip;
  // Keys are read only with a state file. The skip list is filled only when resuming as well.
  if (ResumeState != nullptr) FItemKeys = TResumeState::ItemKeys(*ConvertSession);
  if (ResumeState != nullptr && Resume)
    skip = ResumeState->ItemsToSkip(ResumeSession, FItemKeys,
                                    TResumeState::ItemsShareTarget(*ConvertSession));
  // What the previous runs left for the end of the run, and what this one leaves for the next.
  FResumedWork = std::make_unique<TResumedWork>(ResumeState, Resume, ResumeSession, *run);
  FResumedWork->TakeOver(FItemKeys, skip);
  // A skipped item is named by its key in the summary. An index beyond the skip list never skips.
  auto skipItem = [&](int i) {
    if (i >= static_cast<int>(skip.size()) || !skip[i]) return false;
    outcomes[i].Name = FItemKeys[i];
    outcomes[i].Result = rSkipped;
    Output(main, "Skipped: finished in the previous run: " + FItemKeys[i]);
    return true;
  };
  std::vector<std::vector<int>> lanes = LanesAtOnce(skip);
  if (!lanes.empty()) {
    // LanesAtOnce already left skipped items out of the lanes, so they are marked here on the
    // calling thread.
    for (int i = 0; i < ItemCount; ++i) skipItem(i);
    RunLanesAtOnce(*run, lanes, outcomes);
  } else {
    // Stop is checked before each item. Items never reached stay rNotRun and not Entered.
    for (int i = 0; i < ItemCount && !Stopped && !TStopRequest::Requested(); ++i)
      if (!skipItem(i)) RunItem(main, *run, i, outcomes[i]);
  }
  // Cleared so that the next Execute starts fresh.
  Stopped = false;
  // Notes made from here on, such as those of foreign keys, belong to no item.
  run->SetCurrentItem(-1);

  // Entered counts failed and stopped items as well. Skipped and unreached items are not counted.
  int entered = 0;
  for (const TItemOutcome& outcome : outcomes) {
    if (outcome.Entered) ++entered;
    TotalRecords += outcome.Converted;
    DryRunRows += outcome.DryRunRows;
    if (outcome.VerifyDiffers) ++VerifyDifferences;
  }

  // Foreign keys join the tables once every one of them is loaded; a run shared with other
  // sessions makes them when all its sessions are done. A stopped run has tables still to load:
  // its keys wait in the state file for the run that resumes it.
  if (ownRun && run->HasForeignKeys() && TStopRequest::Requested()) {
    Output(main, "Foreign keys not created: the run was stopped by a signal");
  } else if (ownRun && run->HasForeignKeys() && TargetDBFactory() != nullptr) {
    CreatePendingForeignKeys(*run, *TargetDBFactory());
    if (ResumeState != nullptr) ResumeState->PutBack();
    // Notes of the key step carry their item's index. Example: a failure note for item 2, which
    // ended "Success", turns it "Partly" and rewrites its state-file end as unsuccessful.
    for (const TRunNote& note : run->TakeNotes()) {
      OutputNote(main, note);
      if (note.Failure && note.Item >= 0 && note.Item < ItemCount &&
          outcomes[note.Item].Result == rSuccess) {
        outcomes[note.Item].Result = rPartly;
        NoteItemEnded(main, note.Item, false);
      }
    }
  }

  // Partly, Failed and Stopped items all count as failed. Each is marked on the run by its table,
  // or else as e.g. "item 3 of <name>".
  std::vector<std::string> failed;
  for (int i = 0; i < ItemCount; ++i) {
    const TItemOutcome& outcome = outcomes[i];
    if (outcome.Result != rPartly && outcome.Result != rFailed && outcome.Result != rStopped)
      continue;
    failed.push_back(outcome.Name);
    run->MarkPartly(outcome.Target.empty() ? "item " + std::to_string(i) + " of " + outcome.Name
                                           : outcome.Target);
  }
  // Handed to the session's source set as the very last step.
  std::vector<std::string> succeeded;
  for (const TItemOutcome& outcome : outcomes)
    if (outcome.Result == rSuccess) succeeded.push_back(outcome.Name);
  FailedItems = static_cast<int>(failed.size());
  auto countOf = [&](TResult result) {
    return static_cast<int>(
        std::count_if(outcomes.begin(), outcomes.end(),
                      [&](const TItemOutcome& o) { return o.Result == result; }));
  };
  SkippedItems = countOf(rSkipped);
  NotRunItems = countOf(rNotRun);
  // Said only when a signal left items unrun.
  if (TStopRequest::Requested() && NotRunItems > 0)
    Output(main, "Stopped by signal (" + TStopRequest::SignalName() +
                     "): " + std::to_string(NotRunItems) + " items not run");
  Output(main, "Total Convert Records: " + std::to_string(TotalRecords));
  if (DryRun)
    Report(main, "Dry run: " + std::to_string(DryRunRows) + " rows would be copied in all.");
  Output(main, "End Convert");
  // Example: 10 items, 2 skipped and 1 not run give 7 converted. With 2 failed that prints Total
  // 10, Skipped 2, Converted 7, Succeeded 5, Failed (partly) 2 with their names, and Not run 1.
  if (ItemCount > 1) {
    std::string noun = ItemNoun();
    int f = static_cast<int>(failed.size());
    Output(main, "Total " + std::to_string(ItemCount) + " " + noun);
    if (SkippedItems > 0)
      Output(main, "Skipped " + std::to_string(SkippedItems) + " " + noun +
                       " (finished in the previous run)");
    Output(main, "Converted " + std::to_string(entered) + " " + noun);
    Output(main, "Succeeded " + std::to_string(entered - f) + " " + noun);
    Output(main, "Failed (partly) " + std::to_string(f) + " " + noun);
    if (f > 0) {
      Output(main, "Failed (partly) " + noun + ":");
      for (const auto& name : failed) Output(main, name);
    }
    // Only a signal's stop adds the line: the summary of the windowed Stop stays as it was.
    if (NotRunItems > 0 && TStopRequest::Requested())
      Output(main, "Not run " + std::to_string(NotRunItems) + " " + noun);
  }
  // Creation counts are shown only for a run of its own that did native work, or for a dry run
  // ("Would create").
  if (ownRun && (run->NativeWork || DryRun))
    Output(main, std::string(DryRun ? "Would create: " : "Created: ") +
                     std::to_string(run->TablesCreated) + " tables, " +
                     std::to_string(run->IndexesCreated) + " indexes, " +
                     std::to_string(run->ForeignKeysCreated) + " foreign keys, " +
                     std::to_string(run->CheckConstraintsCreated) + " CHECK constraints; " +
                     std::to_string(run->Warnings) + " warnings");
  FResumedWork.reset();
  if (BatchOutputer != nullptr) BatchOutputer->Finish(TotalRecords);
  ConvertSession->SetSucceededItems(succeeded);
}

// Example: "sales.orders". It is empty with no destination set, no destination options, or a
// destination that is not a table.
std::string TConvertSessionExecutor::TargetTableOf(TConvertSession& session) {
  if (session.DestSetOptions() == nullptr || !session.DestSetOptions()->DestOptions) return {};
  auto* table = dynamic_cast<TTableDestOptions*>(session.DestSetOptions()->DestOptions.get());
  if (table == nullptr) return {};
  return table->GetSchema() + "." + table->GetTable();
}

// Output first, then OnReport when set.
void TConvertSessionExecutor::Report(TItemContext& context, const std::string& text) {
  Output(context, text);
  if (OnReport) OnReport(text);
}

void TConvertSessionExecutor::OutputNote(TItemContext& context, const TRunNote& note) {
  Report(context, (note.Failure ? "Error: " : "Warning: ") + note.Text);
}

// Every note is output whatever its kind. The result is true when at least one was a failure.
bool TConvertSessionExecutor::OutputNotes(TItemContext& context, TSchemaRun& run) {
  bool failure = false;
  for (const TRunNote& note : run.TakeNotes()) {
    OutputNote(context, note);
    failure = failure || note.Failure;
  }
  return failure;
}

// Example: label "a.csv -> dbo.A" with 500 rows and a rollback note gives "...: 500 rows taken
// before the stop, none of them kept (rolled back)", followed by the note. The batch hears
// "Failed" with 0 rows.
void TConvertSessionExecutor::ReportStoppedItem(TItemContext& context, const std::string& label) {
  TGridDataConverter& converter = *context.Converter;
  std::string line = "Stopped by signal (" + TStopRequest::SignalName() + "): " + label + ": " +
                     std::to_string(converter.Status.Converted) + " rows taken before the stop";
  line += converter.RollbackNote.empty() ? "" : ", none of them kept (rolled back)";
  context.Outputer->Output(line);
  if (!converter.RollbackNote.empty()) context.Outputer->Output(converter.RollbackNote);
  GiveBatchResult(context, "Failed", 0);
  TLog::Global().Info(line);
  if (!IsWindowedRun()) {
    // One write, so that the lines of items stopped at once stay whole.
    std::string text = line + "\n";
    if (!converter.RollbackNote.empty()) text += converter.RollbackNote + "\n";
    std::fputs(text.c_str(), stderr);
  }
}

// Does nothing without a state file or for an index that has no key.
void TConvertSessionExecutor::NoteItemEnded(TItemContext& context, int index, bool success) {
  if (ResumeState == nullptr || index < 0 || index >= static_cast<int>(FItemKeys.size())) return;
  ReportStateProblem(context, ResumeState->ItemEnded(ResumeSession, FItemKeys[index], success));
}

// An empty text means there is no problem. Outside a windowed run the text also goes to stderr.
void TConvertSessionExecutor::ReportStateProblem(TItemContext& context,
                                                 const std::string& problem) {
  if (problem.empty()) return;
  context.Outputer->Output(problem);
  if (!IsWindowedRun()) std::fputs((problem + "\n").c_str(), stderr);
}

// Three lines: a heading, the place and the message. One exact message text gets a further hint
// line. The batch hears "Failed", and the log gets the place.
void TConvertSessionExecutor::ReportItemException(TItemContext& context, const std::string& place,
                                                  const std::string& message) {
  TOutputer& outputer = *context.Outputer;
  outputer.Output("Convert Failed");
  outputer.Output("ConvertSessionExecutor.Convert " + place + " Exception");
  outputer.Output(message);
  if (TrimBlanks(message) == "I/O error 32")
    outputer.Output("Please close data file if it is opened in other application.");
  GiveBatchResult(context, "Failed", 0);
  TLog::Global().Error("In " + place + ", " + message);
}

// Does nothing without a batch outputer or a session. A "Failed" result passes no row count.
void TConvertSessionExecutor::GiveBatchResult(TItemContext& context, const std::string& result,
                                              int converted) {
  if (BatchOutputer == nullptr || context.Session == nullptr) return;
  BatchOutputer->BeginItem(context.Session->SourceName());
  BatchOutputer->SetResult(result);
  if (result != "Failed") BatchOutputer->SetConverted(converted);
  BatchOutputer->EndItem(context.Session->TargetName());
}

// Stopped is set first so the loops start nothing new. Then the main converter and every
// registered thread converter are stopped under the lock. A thread registering later sees Stopped.
void TConvertSessionExecutor::Stop() {
  Stopped = true;
  Converter->Stop();
  {
    std::lock_guard<std::mutex> guard(FRunningLock);
    for (TGridDataConverter* converter : FRunningConverters) converter->Stop();
  }
  Outputer->Output("Stopped");
}

// Works only in a windowed run. Writing a CR LF first, with truncation, tests that the file can be
// created. Failures, including those of SaveContent, are only logged, so a dump never fails the
// run.
void TConvertSessionExecutor::DumpSession() {
  if (!IsWindowedRun()) return;
  std::string file = GetAppDataFolder("Quillmoor") + "recent." + ConvertSession->DefaultExt();
  {
    std::ofstream probe(file, std::ios::binary | std::ios::trunc);
    if (probe) probe << "\r\n";
    if (!probe) {
      TLog::Global().Debug("Cannot create template session file \"" + file +
                           "\": " + SystemErrorText(errno));
      return;
    }
  }
  try {
    ConvertSession->SaveContent(file);
    TLog::Global().Debug(ReadTextFile(file));
  } catch (const std::exception& e) {
    TLog::Global().Debug(std::string("Cannot dump session file: ") + e.what());
  }
}
