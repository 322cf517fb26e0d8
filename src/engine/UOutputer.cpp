// The log-file and progress outputers.
#include "engine/UOutputer.h"

#include "engine/UConvertStatus.h"
#include "engine/UProgressDisplay.h"
#include "logging/ULogger.h"
#include "platform/UClock.h"

void TOutputer::Output(const std::string& text) {
  if (!LogFileName.empty()) WriteLogLine(LogFileName, text);
}

void TConvertOutputer::Attach() {
  Status->OnError = [this] { DoError(); };
  Status->OnStop = [this] { DoStop(); };
  Status->OnStart = [this] { DoStart(); };
  Status->OnEnd = [this] { DoEnd(); };
  Status->OnProgress = [this] { DoProgress(); };
  Status->OnNotice = [this] { DoNotice(); };
}

void TConvertOutputer::DoNotice() { Output(Status->Notice); }

void TLogConvertOutputer::DoError() { Output(Status->LastError); }

void TLogConvertOutputer::DoStop() { Output(Status->StopReason); }

void TLogConvertOutputer::DoEnd() {
  std::string line = std::to_string(Status->Converted) + " records" +
                     "    Elapsed: " + FormatElapsed(Status->Elapsed());
  if (Status->ErrorCount > 0)
    line += ".  " + std::to_string(Status->ErrorCount) + " rows can not convert.";
  if (!Status->SourceDesc.empty() && !Status->DestDesc.empty()) {
    Output(Status->SourceDesc);
    Output(Status->DestDesc);
  }
  Output(line);
}

TProgressConvertOutputer::TProgressConvertOutputer()
    : Monitor(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressConvertOutputer::BindControls(TProgressBarControl* progressBar,
                                            TLabelControl* messageLabel, TTextViewControl* view,
                                            TLabelControl* percentLabel,
                                            TLabelControl* errorLabel) {
  Monitor->Bind(progressBar, messageLabel, percentLabel, errorLabel);
  View = view;
}

void TProgressConvertOutputer::Output(const std::string& text) {
  if (View != nullptr) View->AppendLine(text);
  TOutputer::Output(text);
}

void TProgressConvertOutputer::Clear() {
  if (View != nullptr) View->Clear();
  Monitor->Reset();
}

void TProgressConvertOutputer::DoError() { Output(Status->LastError); }

void TProgressConvertOutputer::DoStart() {
  Monitor->StartTick = GetTickMs();
  Monitor->SetTotal(Status->Total);
  int total = Status->Total;
  if (total < 100)
    Monitor->SetStep(1);
  else if (total <= 10000)
    Monitor->SetStep((total + 99) / 100);
  else
    Monitor->SetStep(100);
  Monitor->Progress(0);
}

void TProgressConvertOutputer::DoEnd() {
  Monitor->SetTotal(Status->Total);
  Monitor->Finish(Status->Converted);
  std::string line = std::to_string(Status->Converted) + " records" +
                     ",    Elapsed: " + FormatElapsed(Status->Elapsed());
  if (!Status->SourceDesc.empty() && !Status->DestDesc.empty())
    line += ".    " + Status->SourceDesc + ",    " + Status->DestDesc;
  line += ".    ";
  if (Status->ErrorCount > 0) line += std::to_string(Status->ErrorCount) + " rows can not convert.";
  Monitor->ShowMessage(line);
  Output(line);
  std::string errorText = Status->LastError.empty() ? "" : "Error, please see log.    ";
  errorText += Status->StopReason;
  if (!errorText.empty()) Monitor->ShowError(errorText);
}

void TProgressConvertOutputer::DoProgress() { Monitor->Progress(Status->Converted); }
