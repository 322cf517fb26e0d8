// Batch outputers report the result of each item of a multi-item session.
#pragma once

#include <memory>
#include <string>

#include "engine/UProgressMonitor.h"

// Receives per-item reports. The progress implementation expects Start and SetItemTotal first,
// then BeginItem, SetResult or SetConverted, and EndItem for each item, and Finish with the record
// total at the end.
class TBatchOutputer {
 public:
  virtual ~TBatchOutputer() = default;
  virtual void BeginItem(const std::string& sourceName) = 0;
  virtual void SetResult(const std::string& result) = 0;
  virtual void SetConverted(int converted) = 0;
  virtual void EndItem(const std::string& targetName) = 0;
  virtual void Start() = 0;
  virtual void SetItemTotal(int total) = 0;
  virtual void Finish(int totalRecords) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
};

// A progress bar over the items: it moves once per item that did not fail.
class TProgressBatchOutputer : public TBatchOutputer {
 public:
  TProgressBatchOutputer();
  void BeginItem(const std::string& sourceName) override;
  void SetResult(const std::string& result) override;
  void SetConverted(int converted) override;
  void EndItem(const std::string& targetName) override;
  void Start() override;
  void SetItemTotal(int total) override;
  void Finish(int totalRecords) override;
  // Messages are dropped; only the bar and its labels show anything.
  void ShowMessage(const std::string&) override {}

  void BindControls(TProgressBarControl* progressBar, TLabelControl* messageLabel,
                    const std::string& unitWord, TLabelControl* percentLabel,
                    TLabelControl* errorLabel);

  // Owned by the outputer. It is bound to the controls by BindControls before Start.
  std::unique_ptr<TGUIProgressMonitor> Monitor;
  std::string CurrentSource;
  std::string CurrentTarget;
  // The number of items whose result was not "Failed", used as the bar position.
  int DoneItems = 0;
  // Reset to 0 by Start and by each BeginItem.
  int Converted = 0;
  // Set by SetItemTotal; Start does not reset it.
  int ItemTotal = 0;

 private:
  void Refresh();
};
