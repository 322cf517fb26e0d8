// The batch outputer over a progress bar.
#include "engine/UBatchOutputer.h"

#include "platform/UClock.h"

TProgressBatchOutputer::TProgressBatchOutputer()
    : Monitor(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressBatchOutputer::BindControls(TProgressBarControl* progressBar,
                                          TLabelControl* messageLabel, const std::string& unitWord,
                                          TLabelControl* percentLabel, TLabelControl* errorLabel) {
  Monitor->Bind(progressBar, messageLabel, percentLabel, errorLabel);
  Monitor->UnitWord = unitWord;
  Monitor->SetStep(1);
}

// This clears the per-run counters and names. ItemTotal is kept until SetItemTotal sets it again.
void TProgressBatchOutputer::Start() {
  Monitor->Reset();
  Monitor->StartTick = GetTickMs();
  CurrentSource.clear();
  CurrentTarget.clear();
  DoneItems = 0;
  Converted = 0;
}

void TProgressBatchOutputer::SetItemTotal(int total) {
  Monitor->SetTotal(total);
  ItemTotal = total;
}

void TProgressBatchOutputer::BeginItem(const std::string& sourceName) {
  CurrentSource = sourceName;
  CurrentTarget.clear();
  Converted = 0;
}

void TProgressBatchOutputer::SetResult(const std::string& result) {
  // Any result other than the exact text "Failed" counts as done, an empty one included.
  if (result != "Failed") ++DoneItems;
  Refresh();
}

void TProgressBatchOutputer::SetConverted(int converted) {
  Converted = converted;
  Refresh();
}

// BeginItem clears the target name, so SetResult and SetConverted move the bar only after EndItem
// has given the item a target.
void TProgressBatchOutputer::EndItem(const std::string& targetName) {
  CurrentTarget = targetName;
  Refresh();
}

void TProgressBatchOutputer::Finish(int totalRecords) {
  Monitor->AppendMessage("Total Records: " + std::to_string(totalRecords));
}

void TProgressBatchOutputer::Refresh() {
  // The bar is given the count of items that did not fail, not the count of items ended.
  if (!CurrentSource.empty() && !CurrentTarget.empty()) Monitor->Progress(DoneItems);
}
