// The session executor.
#include "engine/UConvertSessionExecutor.h"

#include <cstdio>
#include <fstream>

#include "engine/UBatchOutputer.h"
#include "engine/UConvertItem.h"
#include "engine/UConvertSession.h"
#include "engine/UItemVerifier.h"
#include "engine/UOutputer.h"
#include "engine/URunMode.h"
#include "logging/UExceptionStat.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "platform/UUserFolders.h"
#include "sessions/UConvertMiscOptions.h"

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
  VerifyDifferences = 0;
  std::vector<std::string> failed;
  std::vector<std::string> succeeded;
  Output("Start Convert");
  TConvertItem* item = ConvertSession->Item();
  if (item != nullptr) item->ResetSharedTarget();
  // The verifier notes what each target holds before the item writes into it; the hook goes with
  // the run, however the run ends.
  FVerifier = VerifyRequested() && item != nullptr ? std::make_unique<TItemVerifier>() : nullptr;
  struct TPreparedHook {
    TConvertItem* Item;
    ~TPreparedHook() {
      if (Item != nullptr) Item->OnPrepared = nullptr;
    }
  } hook{FVerifier ? item : nullptr};
  if (FVerifier) item->OnPrepared = [this, item] { FVerifier->BeforeWrite(*item); };
  int entered = 0;
  for (int i = 0; i < ItemCount && !Stopped; ++i) {
    ++entered;
    std::string name;
    try {
      ConvertSession->ConfigOne(i);
      name = ConvertSession->DescribeSource();
    } catch (const std::exception& e) {
      ReportItemException("ConvertSession.ConfigOne(" + std::to_string(i) + ")", e.what());
      if (name.empty()) name = "Item on index: " + std::to_string(i);
      failed.push_back(name);
      FConvertOutputer->DoItemResult(name, "Failed", e.what());
      continue;
    }
    std::string label = ItemLabel();
    FConvertOutputer->DoItemStart(label);
    bool converterRan = false;
    if (ConvertSession->NeedConvert()) {
      try {
        Converter->Execute();
        converterRan = true;
      } catch (const std::exception& e) {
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
        failed.push_back(name);
        FConvertOutputer->DoItemResult(label, "Failed", e.what());
        continue;
      }
    }
    try {
      ConvertSession->AfterConvertOne(i);
    } catch (const std::exception& e) {
      TLog::Global().Debug("ConvertSession.AfterConvertOne(" + std::to_string(i) +
                           "): " + e.what());
    }
    if (converterRan) TotalRecords += Converter->Status.Converted;
    bool partly = converterRan && (Converter->IsStopped() || Converter->Status.ErrorCount > 0);
    std::string reason;
    TVerdict verdict = converterRan && FVerifier ? VerifyItem(reason) : TVerdict::Passed;
    // A difference counts for the exit code only where nothing else already failed the item.
    if (verdict == TVerdict::Differs && !partly) ++VerifyDifferences;
    partly = partly || verdict != TVerdict::Passed;
    std::string result = partly ? "Partly" : "Success";
    (partly ? failed : succeeded).push_back(name);
    GiveBatchResult(result, converterRan ? Converter->Status.Converted : 0);
    FConvertOutputer->DoItemResult(label, result, reason);
  }
  Stopped = false;
  FailedItems = static_cast<int>(failed.size());
  Output("Total Convert Records: " + std::to_string(TotalRecords));
  Output("End Convert");
  if (ItemCount > 1) {
    std::string noun = ItemNoun();
    int f = static_cast<int>(failed.size());
    Output("Total " + std::to_string(ItemCount) + " " + noun);
    Output("Converted " + std::to_string(entered) + " " + noun);
    Output("Succeeded " + std::to_string(entered - f) + " " + noun);
    Output("Failed (partly) " + std::to_string(f) + " " + noun);
    if (f > 0) {
      Output("Failed (partly) " + noun + ":");
      for (const auto& name : failed) Output(name);
    }
  }
  if (BatchOutputer != nullptr) BatchOutputer->Finish(TotalRecords);
  ConvertSession->SetSucceededItems(succeeded);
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
