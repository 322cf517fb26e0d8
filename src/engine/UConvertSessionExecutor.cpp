// The session executor.
#include "engine/UConvertSessionExecutor.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "database/UDBFactoryStore.h"
#include "engine/UBatchOutputer.h"
#include "engine/UConvertItem.h"
#include "engine/UConvertSession.h"
#include "engine/UItemVerifier.h"
#include "engine/UOutputer.h"
#include "engine/UResumeState.h"
#include "engine/URunMode.h"
#include "logging/UExceptionStat.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStopRequest.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "platform/UUserFolders.h"
#include "schema/UDeferredTableWork.h"
#include "schema/USchemaRun.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UTableDestOptions.h"

TConvertSessionExecutor::TConvertSessionExecutor()
    : Converter(std::make_unique<TGridDataConverter>()) {}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(TConvertSession* session) {
  TSessionExecutor::SetSession(session);
  ConvertSession = session;
  Converter->SetItem(session != nullptr ? session->Item() : nullptr);
}

void TConvertSessionExecutor::Output(const std::string& text) {
  Outputer->Output(text);
  TLog::Global().Debug(text);
}

std::string TConvertSessionExecutor::ItemNoun() const {
  std::string sourceType = ConvertSession->SourceType();
  if (sourceType == "TableSet") return "tables";
  if (sourceType == "MongoCollectionSet") return "collections";
  return "files";
}

bool TConvertSessionExecutor::Execute() {
  DumpSession();
  bool result = false;
  try {
    ItemCount = ConvertSession->ItemCount();
    if (BatchOutputer != nullptr) {
      BatchOutputer->Start();
      BatchOutputer->SetItemTotal(ItemCount);
    }
    FConvertOutputer = dynamic_cast<TConvertOutputer*>(Outputer);
    if (FConvertOutputer == nullptr)
      throw EInvalidCast("TConvertSessionExecutor needs a conversion outputer");
    FConvertOutputer->SetStatus(&Converter->Status);
    FConvertOutputer->Attach();
    ExecuteItems();
    result = true;
  } catch (const std::exception& e) {
    Outputer->Output(e.what());
    TLog::Global().Error(std::string("In TConvertSessionExecutor.Execute, ") + e.what());
    result = false;
  }
  TExceptionStat::ShowIfHasError("Convert Has Exception.");
  return result;
}

bool TConvertSessionExecutor::VerifyRequested() const {
  if (VerifyOverride) return *VerifyOverride;
  return ConvertSession->MiscOptions() != nullptr && ConvertSession->MiscOptions()->Verify;
}

std::string TConvertSessionExecutor::ItemLabel() const {
  std::string source = TrimBlanks(ConvertSession->SourceName());
  std::string target = TrimBlanks(ConvertSession->TargetName());
  if (source.empty() || SameText(source, target)) return target;
  return target.empty() ? source : source + " -> " + target;
}

TConvertSessionExecutor::TVerdict TConvertSessionExecutor::VerifyItem(std::string& reason) {
  try {
    TItemVerifyOutcome outcome = FVerifier->Verify(*ConvertSession->Item());
    Output(outcome.Text);
    if (!outcome.Verified || outcome.Equal) return TVerdict::Passed;
    reason = outcome.Text;
    return TVerdict::Differs;
  } catch (const std::exception& e) {
    // A copy that could not be compared is not known to be whole.
    reason = std::string("not verified: ") + e.what();
    Output(reason);
    TLog::Global().Error("In TConvertSessionExecutor.VerifyItem, " + std::string(e.what()));
    return TVerdict::Unknown;
  }
}

void TConvertSessionExecutor::ExecuteItems() {
  TotalRecords = 0;
  FailedItems = 0;
  DryRunRows = 0;
  VerifyDifferences = 0;
  std::unique_ptr<TSchemaRun> ownRun;
  TSchemaRun* run = SharedRun;
  if (run == nullptr) {
    ownRun = std::make_unique<TSchemaRun>(DryRun);
    run = ownRun.get();
  }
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
  run->OnStatement = [this](const std::string& sql) { Report(sql + ";"); };
  ConvertSession->SetSchemaRun(run);

  enum TResult { rNotRun, rSuccess, rPartly, rFailed, rSkipped, rStopped };
  std::vector<std::string> names(ItemCount);
  std::vector<std::string> targets(ItemCount);  // schema.table of each configured item
  std::vector<TResult> results(ItemCount, rNotRun);
  Output("Start Convert");
  if (DryRun) Report("Dry run: nothing is written.");
  TConvertItem* item = ConvertSession->Item();
  if (item != nullptr) item->ResetSharedTarget();
  // The verifier notes what each target holds before the item writes into it; the hook goes with
  // the run, however the run ends.
  FVerifier =
      VerifyRequested() && !DryRun && item != nullptr ? std::make_unique<TItemVerifier>() : nullptr;
  struct TPreparedHook {
    TConvertItem* Item;
    ~TPreparedHook() {
      if (Item != nullptr) Item->OnPrepared = nullptr;
    }
  } hook{FVerifier ? item : nullptr};
  if (FVerifier) item->OnPrepared = [this, item] { FVerifier->BeforeWrite(*item); };
  std::vector<std::string> keys;
  std::vector<bool> skip;
  if (ResumeState != nullptr) keys = TResumeState::ItemKeys(*ConvertSession);
  if (ResumeState != nullptr && Resume)
    skip = ResumeState->ItemsToSkip(ResumeSession, keys,
                                    TResumeState::ItemsShareTarget(*ConvertSession));
  int entered = 0;
  for (int i = 0; i < ItemCount && !Stopped && !TStopRequest::Requested(); ++i) {
    if (i < static_cast<int>(skip.size()) && skip[i]) {
      names[i] = keys[i];
      results[i] = rSkipped;
      Output("Skipped: finished in the previous run: " + keys[i]);
      continue;
    }
    ++entered;
    run->CurrentItem = i;
    std::string name;
    try {
      ConvertSession->ConfigOne(i);
      name = ConvertSession->DescribeSource();
    } catch (const std::exception& e) {
      OutputNotes(*run);
      ReportItemException("ConvertSession.ConfigOne(" + std::to_string(i) + ")", e.what());
      if (name.empty()) name = "Item on index: " + std::to_string(i);
      names[i] = name;
      results[i] = rFailed;
      FConvertOutputer->DoItemResult(name, "Failed", e.what());
      continue;
    }
    names[i] = name;
    targets[i] = TargetTableOf(*ConvertSession);
    bool noted = OutputNotes(*run);
    std::string label = ItemLabel();
    FConvertOutputer->DoItemStart(label);
    bool converterRan = false;
    if (DryRun) {
      try {
        long long rows = ConvertSession->Item()->CountSourceRows();
        DryRunRows += rows;
        Report("Dry run: " + std::to_string(rows) + " rows would be copied from " +
               ConvertSession->SourceName() + " to " + ConvertSession->TargetName());
      } catch (const std::exception& e) {
        ReportItemException("TConvertItem.CountSourceRows", e.what());
        results[i] = rFailed;
        FConvertOutputer->DoItemResult(label, "Failed", e.what());
        continue;
      }
    } else if (ConvertSession->NeedConvert()) {
      try {
        Converter->Execute();
        converterRan = true;
      } catch (const std::exception& e) {
        if (TStopRequest::Requested()) {
          ReportStoppedItem(label);
          results[i] = rStopped;
          FConvertOutputer->DoItemResult(label, "Stopped", "Stopped by signal");
          continue;
        }
        std::string step = Converter->StepName.empty() ? e.what() : Converter->StepName;
        TLog::Global().Debug("MaybeExceptReason: " + step +
                             " , DataIndex: " + std::to_string(Converter->DataIndex) + ". ");
        ReportItemException("GridDataConverter.Execute", e.what());
        if (!Converter->RollbackNote.empty()) Outputer->Output(Converter->RollbackNote);
        // A run nobody watches still tells its caller which item failed and why.
        if (!IsWindowedRun())
          std::fprintf(stderr, "%s: %s\n%s%s", name.c_str(), TrimBlanks(e.what()).c_str(),
                       Converter->RollbackNote.c_str(),
                       Converter->RollbackNote.empty() ? "" : "\n");
        results[i] = rFailed;
        FConvertOutputer->DoItemResult(label, "Failed", e.what());
        continue;
      }
    }
    bool afterFailed = false;
    try {
      ConvertSession->AfterConvertOne(i);
    } catch (const std::exception& e) {
      // What waited for the rows (the indexes of a created table) did not all happen.
      TLog::Global().Debug("ConvertSession.AfterConvertOne(" + std::to_string(i) +
                           "): " + e.what());
      Output("Error: " + ConvertSession->TargetName() + ": " + TrimBlanks(e.what()));
      afterFailed = true;
    }
    noted = OutputNotes(*run) || noted;
    if (converterRan) TotalRecords += Converter->Status.Converted;
    bool partly = (converterRan && (Converter->IsStopped() || Converter->Status.ErrorCount > 0)) ||
                  afterFailed || noted;
    std::string reason;
    TVerdict verdict = converterRan && FVerifier ? VerifyItem(reason) : TVerdict::Passed;
    // A difference counts for the exit code only where nothing else already failed the item.
    if (verdict == TVerdict::Differs && !partly) ++VerifyDifferences;
    partly = partly || verdict != TVerdict::Passed;
    std::string result = partly ? "Partly" : "Success";
    results[i] = partly ? rPartly : rSuccess;
    GiveBatchResult(result, converterRan ? Converter->Status.Converted : 0);
    FConvertOutputer->DoItemResult(label, result, reason);
    if (i < static_cast<int>(keys.size())) NoteItemEnded(keys[i], !partly);
  }
  Stopped = false;
  run->CurrentItem = -1;

  // Foreign keys join the tables once every one of them is loaded; a run shared with other
  // sessions makes them when all its sessions are done.
  if (ownRun && run->HasForeignKeys() && TargetDBFactory() != nullptr) {
    CreatePendingForeignKeys(*run, *TargetDBFactory());
    for (const TRunNote& note : run->TakeNotes()) {
      OutputNote(note);
      if (note.Failure && note.Item >= 0 && note.Item < ItemCount &&
          results[note.Item] == rSuccess) {
        results[note.Item] = rPartly;
        if (note.Item < static_cast<int>(keys.size())) NoteItemEnded(keys[note.Item], false);
      }
    }
  }

  std::vector<std::string> failed;
  for (int i = 0; i < ItemCount; ++i) {
    if (results[i] != rPartly && results[i] != rFailed && results[i] != rStopped) continue;
    failed.push_back(names[i]);
    run->MarkPartly(targets[i].empty() ? "item " + std::to_string(i) + " of " + names[i]
                                       : targets[i]);
  }
  std::vector<std::string> succeeded;
  for (int i = 0; i < ItemCount; ++i)
    if (results[i] == rSuccess) succeeded.push_back(names[i]);
  FailedItems = static_cast<int>(failed.size());
  SkippedItems = static_cast<int>(std::count(results.begin(), results.end(), rSkipped));
  NotRunItems = static_cast<int>(std::count(results.begin(), results.end(), rNotRun));
  if (TStopRequest::Requested() && NotRunItems > 0)
    Output("Stopped by signal (" + TStopRequest::SignalName() +
           "): " + std::to_string(NotRunItems) + " items not run");
  Output("Total Convert Records: " + std::to_string(TotalRecords));
  if (DryRun) Report("Dry run: " + std::to_string(DryRunRows) + " rows would be copied in all.");
  Output("End Convert");
  if (ItemCount > 1) {
    std::string noun = ItemNoun();
    int f = static_cast<int>(failed.size());
    Output("Total " + std::to_string(ItemCount) + " " + noun);
    if (SkippedItems > 0)
      Output("Skipped " + std::to_string(SkippedItems) + " " + noun +
             " (finished in the previous run)");
    Output("Converted " + std::to_string(entered) + " " + noun);
    Output("Succeeded " + std::to_string(entered - f) + " " + noun);
    Output("Failed (partly) " + std::to_string(f) + " " + noun);
    if (f > 0) {
      Output("Failed (partly) " + noun + ":");
      for (const auto& name : failed) Output(name);
    }
    // Only a signal's stop adds the line: the summary of the windowed Stop stays as it was.
    if (NotRunItems > 0 && TStopRequest::Requested())
      Output("Not run " + std::to_string(NotRunItems) + " " + noun);
  }
  if (ownRun && (run->NativeWork || DryRun))
    Output(std::string(DryRun ? "Would create: " : "Created: ") +
           std::to_string(run->TablesCreated) + " tables, " + std::to_string(run->IndexesCreated) +
           " indexes, " + std::to_string(run->ForeignKeysCreated) + " foreign keys, " +
           std::to_string(run->CheckConstraintsCreated) + " CHECK constraints; " +
           std::to_string(run->Warnings) + " warnings");
  if (BatchOutputer != nullptr) BatchOutputer->Finish(TotalRecords);
  ConvertSession->SetSucceededItems(succeeded);
}

std::string TConvertSessionExecutor::TargetTableOf(TConvertSession& session) {
  if (session.DestSetOptions() == nullptr || !session.DestSetOptions()->DestOptions) return {};
  auto* table = dynamic_cast<TTableDestOptions*>(session.DestSetOptions()->DestOptions.get());
  if (table == nullptr) return {};
  return table->GetSchema() + "." + table->GetTable();
}

void TConvertSessionExecutor::Report(const std::string& text) {
  Output(text);
  if (OnReport) OnReport(text);
}

void TConvertSessionExecutor::OutputNote(const TRunNote& note) {
  Report((note.Failure ? "Error: " : "Warning: ") + note.Text);
}

bool TConvertSessionExecutor::OutputNotes(TSchemaRun& run) {
  bool failure = false;
  for (const TRunNote& note : run.TakeNotes()) {
    OutputNote(note);
    failure = failure || note.Failure;
  }
  return failure;
}

void TConvertSessionExecutor::ReportStoppedItem(const std::string& label) {
  std::string line = "Stopped by signal (" + TStopRequest::SignalName() + "): " + label + ": " +
                     std::to_string(Converter->Status.Converted) + " rows taken before the stop";
  line += Converter->RollbackNote.empty() ? "" : ", none of them kept (rolled back)";
  Outputer->Output(line);
  if (!Converter->RollbackNote.empty()) Outputer->Output(Converter->RollbackNote);
  GiveBatchResult("Failed", 0);
  TLog::Global().Info(line);
  if (!IsWindowedRun())
    std::fprintf(stderr, "%s\n%s%s", line.c_str(), Converter->RollbackNote.c_str(),
                 Converter->RollbackNote.empty() ? "" : "\n");
}

void TConvertSessionExecutor::NoteItemEnded(const std::string& key, bool success) {
  if (ResumeState == nullptr) return;
  std::string problem = ResumeState->ItemEnded(ResumeSession, key, success);
  if (problem.empty()) return;
  Outputer->Output(problem);
  if (!IsWindowedRun()) std::fprintf(stderr, "%s\n", problem.c_str());
}

void TConvertSessionExecutor::ReportItemException(const std::string& place,
                                                  const std::string& message) {
  Outputer->Output("Convert Failed");
  Outputer->Output("ConvertSessionExecutor.Convert " + place + " Exception");
  Outputer->Output(message);
  if (TrimBlanks(message) == "I/O error 32")
    Outputer->Output("Please close data file if it is opened in other application.");
  GiveBatchResult("Failed", 0);
  TLog::Global().Error("In " + place + ", " + message);
}

void TConvertSessionExecutor::GiveBatchResult(const std::string& result, int converted) {
  if (BatchOutputer == nullptr) return;
  BatchOutputer->BeginItem(ConvertSession->SourceName());
  BatchOutputer->SetResult(result);
  if (result != "Failed") BatchOutputer->SetConverted(converted);
  BatchOutputer->EndItem(ConvertSession->TargetName());
}

void TConvertSessionExecutor::Stop() {
  Stopped = true;
  Converter->Stop();
  Outputer->Output("Stopped");
}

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
