// The record loop of one conversion item: runs until the source ends, Stop is called, the error
// limit is exceeded or the row bound is reached; counts and reports every failed record without
// ever ending the loop for one.
#pragma once

#include <atomic>
#include <exception>
#include <string>

#include "engine/UConvertStatus.h"

class TConvertItem;

class TIterativeConverter {
 public:
  virtual ~TIterativeConverter() = default;

  virtual void Init() {}
  virtual void StartConvert();
  virtual void EndConvert();
  virtual void FinishConvert() {}
  virtual bool HasNext() = 0;
  virtual void Next() = 0;
  virtual void ConvertOneRecord() = 0;
  virtual bool IsTotalUnknown() { return Status.Total == -1; }
  virtual void CalcTotalRows() = 0;
  virtual int GetCurrentIndex() = 0;

  // Runs the item: Init, StartConvert, the loop, EndConvert, and FinishConvert in every case.
  // Returns true; exceptions of Init, StartConvert, the loop and EndConvert propagate.
  bool Execute();
  void Stop() { Stopped = true; }
  bool IsStopped() const { return Stopped; }

  void SetItem(TConvertItem* item) { Item = item; }

  // Stop may come from another thread than the loop's (a run of several items at once).
  std::atomic<bool> Stopped{false};
  int MaxErrors = 0;  // 0 or less: no limit
  // Records a batch writer left out after the refusal that reached the error limit: taken by the
  // loop but neither written nor failed.
  int RowsLeftOut = 0;
  TConvertStatus Status;
  int LoggedErrors = 0;
  int DataIndex = 0;
  std::string StepName;
  TConvertItem* Item = nullptr;  // not owned

 protected:
  void Loop();
  bool ShouldStop();
  // The error limit is exceeded: says so (log and stop event) and answers true.
  bool ErrorLimitExceeded();
  // A failed record: LastError := text + CR LF + message; OnError; the first 5 reach the log.
  void ReportError(const std::string& text, const std::string& message);
  // A failure of the item rather than of a record; always logged.
  void ReportFatal(const std::string& message);
};

// The message of any exception, for reports.
std::string ExceptionMessage(const std::exception_ptr& error);
