// The record loop, its stop conditions and its failure reports.
#include "engine/UIterativeConverter.h"

#include "engine/UProcessMessages.h"
#include "logging/ULogger.h"
#include "platform/UStopRequest.h"

std::string ExceptionMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

bool TIterativeConverter::Execute() {
  try {
    Init();
    StartConvert();
    Loop();
    EndConvert();
  } catch (...) {
    try {
      FinishConvert();
    } catch (const std::exception& e) {
      TLog::Global().Debug(std::string("FinishConvert after a failure: ") + e.what());
    }
    throw;
  }
  FinishConvert();
  return true;
}

void TIterativeConverter::StartConvert() {
  Stopped = false;
  LoggedErrors = 0;
  DataIndex = 0;
  RowsLeftOut = 0;
  CalcTotalRows();
  Status.Start();
}

// Subclasses finish their side first and call this last: a completed run that counted no failure
// has converted every row, so its total becomes the converted count.
void TIterativeConverter::EndConvert() {
  if (!Stopped && Status.ErrorCount == 0 && Status.Converted != Status.Total)
    Status.Total = Status.Converted;
  Status.End();
}

void TIterativeConverter::Loop() {
  DataIndex = 0;
  StepName = "HasNext";
  while (HasNext() && !ShouldStop()) {
    StepName = "ConvertOneRecord";
    ConvertOneRecord();
    StepName = "DoAfterConvertOneRecord";
    int converted = GetCurrentIndex() - Status.ErrorCount - RowsLeftOut;
    Status.Converted = converted < 0 ? 0 : converted;
    Status.DoProgress();
    ProcessMessages();
    StepName = "Next";
    Next();
    ++DataIndex;
  }
  // A signal stops the whole run: the item ends as at a fault, so that its writer undoes what it
  // wrote, whether the loop saw the request or the reader ended early because of it.
  if (TStopRequest::Requested()) {
    Stopped = true;
    throw EStopRequested();
  }
}

bool TIterativeConverter::ShouldStop() {
  if (Stopped || TStopRequest::Requested()) return true;
  if (ErrorLimitExceeded()) return true;
  if (!IsTotalUnknown() && Status.Total != -1 && GetCurrentIndex() > Status.Total) return true;
  return false;
}

bool TIterativeConverter::ErrorLimitExceeded() {
  if (MaxErrors <= 0 || Status.ErrorCount <= MaxErrors) return false;
  Status.StopReason = "Maxinum error count (" + std::to_string(MaxErrors) + ") exceeded. ";
  TLog::Global().Info(Status.StopReason);
  Status.DoStop();
  return true;
}

void TIterativeConverter::ReportError(const std::string& text, const std::string& message) {
  Status.LastError = text + "\r\n" + message;
  Status.DoError();
  if (LoggedErrors < 5) {
    TLog::Global().Error(message);
    ++LoggedErrors;
  }
}

void TIterativeConverter::ReportFatal(const std::string& message) {
  // Outside a round of the loop the reader stands past the last row it gave; the rows taken so
  // far number the last one as the user counts it.
  Status.LastError = "On record index " + std::to_string(DataIndex) + ", " + message;
  Status.DoError();
  TLog::Global().Error(message);
}
