// The log-file and progress outputers.
#include "engine/UOutputer.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/UConvertStatus.h"
#include "engine/UProgressDisplay.h"
#include "engine/URunningItemsBoard.h"
#include "logging/UItemLinePrefix.h"
#include "logging/ULogger.h"
#include "platform/UClock.h"
#include "platform/UStrings.h"

// Nothing is written unless a log file name is set; each line of the text goes out with the item
// prefix from PrefixItemLines.
void TOutputer::Output(const std::string& text) {
  if (!LogFileName.empty()) WriteLogLine(LogFileName, PrefixItemLines(text));
}

// Status must be set before this call; the handlers capture this outputer, so it has to outlive
// the status's use of them.
void TConvertOutputer::Attach() {
  Status->OnError = [this] { DoError(); };
  Status->OnStop = [this] { DoStop(); };
  Status->OnStart = [this] { DoStart(); };
  Status->OnEnd = [this] { DoEnd(); };
  Status->OnProgress = [this] { DoProgress(); };
  Status->OnNotice = [this] { DoNotice(); };
}

void TConvertOutputer::DoNotice() { Output(Status->Notice); }

namespace {

// 1234567 as "1,234,567".
std::string Grouped(long long number) {
  // The digits of the magnitude are grouped and the sign is put back: for 1234567 (7 digits) a
  // comma goes before indexes 1 and 4, where 7 - i is a multiple of 3.
  std::string digits = std::to_string(number < 0 ? -number : number);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return number < 0 ? "-" + text : text;
}

// A failure text on one line: its first line (where it happened) and its last (why).
std::string OneLine(const std::string& text) {
  std::vector<std::string> lines;
  // CR LF becomes LF so both line ends split alike; blank lines are dropped and the rest trimmed,
  // so a text of only blanks gives an empty string.
  for (const std::string& line : SplitText(ReplaceAll(text, "\r\n", "\n"), "\n"))
    if (!TrimBlanks(line).empty()) lines.push_back(TrimBlanks(line));
  if (lines.empty()) return {};
  if (lines.size() == 1) return lines.front();
  return lines.front() + " " + lines.back();
}

// Clears the rest of a terminal line.
constexpr const char* ClearToEnd = "\x1b[K";

}  // namespace

// A Clock set on the outputer replaces the tick count, so every interval and rate here uses that
// one time source.
double TLogConvertOutputer::Now() const { return Clock ? Clock() : GetTickMs(); }

std::unique_ptr<TConvertOutputer> TLogConvertOutputer::NewItemOutputer() {
  auto outputer = std::make_unique<TLogConvertOutputer>();
  outputer->SetLogFileName(LogFileName);
  outputer->ConsolePrefix = ConsolePrefix;
  outputer->TerminalProgress = TerminalProgress;
  outputer->TerminalInterval = TerminalInterval;
  outputer->LogProgressInterval = LogProgressInterval;
  outputer->Clock = Clock;
  outputer->Console = Console;
  // One board is made when first needed and shared by every item outputer made from this one,
  // until ItemsAtOnceEnded drops it; the board's lambda holds its own copy of Clock.
  if (TerminalProgress && !Board) {
    std::function<double()> clock = Clock;
    Board = std::make_shared<TRunningItemsBoard>(Console, ConsolePrefix, TerminalInterval,
                                                 [clock] { return clock ? clock() : GetTickMs(); });
  }
  outputer->Board = Board;
  return outputer;
}

// The next NewItemOutputer with TerminalProgress then builds a fresh board.
void TLogConvertOutputer::ItemsAtOnceEnded() {
  if (Board) Board->Close();
  Board.reset();
}

void TLogConvertOutputer::WriteConsole(const std::string& text) {
  // Without a Console the text goes to stderr; the flush shows at once a progress line that ends
  // without a newline.
  std::FILE* console = Console != nullptr ? Console : stderr;
  std::fwrite(text.data(), 1, text.size(), console);
  std::fflush(console);
}

void TLogConvertOutputer::DoError() {
  std::lock_guard<std::mutex> lock(FLock);
  // Only the item's first failure is kept, as one line; DoItemStart clears it, and DoItemResult
  // gives it as the reason when none is passed.
  if (FFirstError.empty()) FFirstError = OneLine(Status->LastError);
  Output(Status->LastError);
}

void TLogConvertOutputer::DoNotice() {
  std::lock_guard<std::mutex> lock(FLock);
  Output(Status->Notice);
}

void TLogConvertOutputer::DoStop() {
  std::lock_guard<std::mutex> lock(FLock);
  Output(Status->StopReason);
}

void TLogConvertOutputer::DoItemStart(const std::string& name) {
  std::lock_guard<std::mutex> lock(FLock);
  FItemName = name;
  FFirstError.clear();
}

void TLogConvertOutputer::DoStart() {
  std::lock_guard<std::mutex> lock(FLock);
  // The start time is the base of rates and ETA; setting FLastLog here holds the first progress
  // log line back a full LogProgressInterval.
  double now = Now();
  FLastLog = now;
  FStartTime = now;
  if (TerminalProgress) ShowTerminalProgress(now);
}

std::string TLogConvertOutputer::ProgressText(double now) const {
  long long done = Status->Converted;
  long long total = Status->Total;
  double elapsed = now - FStartTime;
  // Times are in the clock's milliseconds, so the rate is rows per second: 1500 rows after 3000 ms
  // give 500 rows/s; with a total of 6000 the percent is 25, capped at 100, and a total of 0 or
  // less drops the percent and the ETA.
  long long rate = elapsed > 0 ? static_cast<long long>(done * 1000.0 / elapsed) : 0;
  std::string text = (FItemName.empty() ? std::string("rows") : FItemName) + ": " + Grouped(done);
  if (total > 0) {
    long long percent = std::min<long long>(100, done * 100 / total);
    text += " of " + Grouped(total) + " rows  " + std::to_string(percent) + "%";
  } else {
    text += " rows";
  }
  text += "  " + Grouped(rate) + " rows/s";
  if (total > 0 && done > 0)
    text += "  ETA " + FormatElapsed(EstimateRemaining(Status->Converted, Status->Total, elapsed));
  return text;
}

void TLogConvertOutputer::ShowTerminalProgress(double now) {
  // FLastTerminal is set on both paths, so DoProgress throttles board updates as well as console
  // lines.
  FLastTerminal = now;
  if (Board) {
    // Beside the other running items: the name, how far, how fast.
    long long done = Status->Converted;
    long long total = Status->Total;
    double elapsed = now - FStartTime;
    long long rate = elapsed > 0 ? static_cast<long long>(done * 1000.0 / elapsed) : 0;
    std::string text = (FItemName.empty() ? std::string("rows") : FItemName) + " ";
    text += total > 0 ? std::to_string(std::min<long long>(100, done * 100 / total)) + "%"
                      : Grouped(done) + " rows";
    Board->Update(FItemName, text + " " + Grouped(rate) + " rows/s");
    return;
  }
  std::string text = ProgressText(now);
  // A nonzero FShownWidth tells DoItemResult that a progress line stands unfinished on the
  // console.
  FShownWidth = text.size();
  // The carriage return rewrites the same line, and ClearToEnd erases whatever a longer earlier
  // text left behind.
  WriteConsole("\r" + ConsolePrefix + text + ClearToEnd);
}

void TLogConvertOutputer::DoProgress() {
  std::lock_guard<std::mutex> lock(FLock);
  double now = Now();
  // The console and the log file have separate throttles, each measured from its own last output.
  if (TerminalProgress && now - FLastTerminal >= TerminalInterval) ShowTerminalProgress(now);
  if (!LogFileName.empty() && now - FLastLog >= LogProgressInterval) {
    FLastLog = now;
    Output("Progress: " + ProgressText(now));
  }
}

void TLogConvertOutputer::DoEnd() {
  std::lock_guard<std::mutex> lock(FLock);
  std::string line = std::to_string(Status->Converted) + " records" +
                     "    Elapsed: " + FormatElapsed(Status->Elapsed());
  if (Status->ErrorCount > 0)
    line += ".  " + std::to_string(Status->ErrorCount) + " rows can not convert.";
  if (!Status->SourceDesc.empty() && !Status->DestDesc.empty()) {
    Output(Status->SourceDesc);
    Output(Status->DestDesc);
  }
  Output(line);
  // The closing line ends with a newline and FShownWidth goes to 0, so a later DoItemResult does
  // not erase it.
  if (TerminalProgress) {
    double now = Now();
    double elapsed = now - FStartTime;
    long long rate = elapsed > 0 ? static_cast<long long>(Status->Converted * 1000.0 / elapsed) : 0;
    std::string closing = (FItemName.empty() ? std::string("rows") : FItemName) + ": " +
                          Grouped(Status->Converted) + " rows in " + FormatElapsed(elapsed) + ", " +
                          Grouped(rate) + " rows/s";
    if (Status->ErrorCount > 0) closing += ", " + Grouped(Status->ErrorCount) + " rows failed";
    if (Board) {
      Board->Finish(FItemName, closing);
      return;
    }
    WriteConsole("\r" + ConsolePrefix + closing + ClearToEnd + "\n");
    FShownWidth = 0;
  }
}

void TLogConvertOutputer::DoItemResult(const std::string& name, const std::string& result,
                                       const std::string& reason) {
  // Without a ConsolePrefix no item result reaches the console or the board.
  if (ConsolePrefix.empty()) return;
  std::lock_guard<std::mutex> lock(FLock);
  // The reason comes from the caller, else the item's first failure, else the status's stop
  // reason; a success finishes the board entry with empty text.
  if (Board) {
    // The board keeps the other items' progress on its line; a failure goes above it.
    std::string why = !reason.empty()        ? OneLine(reason)
                      : !FFirstError.empty() ? FFirstError
                      : Status != nullptr    ? OneLine(Status->StopReason)
                                             : std::string();
    Board->Finish(FItemName, result == "Success" ? std::string()
                                                 : (name.empty() ? FItemName : name) + ": " +
                                                       result + (why.empty() ? "" : ": " + why));
    return;
  }
  // An item that failed while its progress was shown leaves that line: the result replaces it.
  std::string text = FShownWidth > 0 ? std::string("\r") + ClearToEnd : std::string();
  // A shown progress line is erased with a carriage return and ClearToEnd; a success writes only
  // that, while a failure writes its result line over it.
  FShownWidth = 0;
  if (result == "Success") {
    if (!text.empty()) WriteConsole(text);
    return;
  }
  std::string why = !reason.empty()        ? OneLine(reason)
                    : !FFirstError.empty() ? FFirstError
                    : Status != nullptr    ? OneLine(Status->StopReason)
                                           : std::string();
  WriteConsole(text + ConsolePrefix + (name.empty() ? FItemName : name) + ": " + result +
               (why.empty() ? "" : ": " + why) + "\n");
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

// Lines go to the bound view, if any, and to the log file through the base Output.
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
  // The step is 1 for totals below 100 (an unknown total of -1 too), a hundredth rounded up
  // through 10000 (5000 gives 50), and 100 above that.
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
  // The total is set again before Finish because EndConvert may have lowered it to the converted
  // count.
  Monitor->Finish(Status->Converted);
  std::string line = std::to_string(Status->Converted) + " records" +
                     ",    Elapsed: " + FormatElapsed(Status->Elapsed());
  if (!Status->SourceDesc.empty() && !Status->DestDesc.empty())
    line += ".    " + Status->SourceDesc + ",    " + Status->DestDesc;
  line += ".    ";
  if (Status->ErrorCount > 0) line += std::to_string(Status->ErrorCount) + " rows can not convert.";
  Monitor->ShowMessage(line);
  Output(line);
  // The error label shows when any error was reported or a stop reason is set, pointing to the log
  // for the details.
  std::string errorText = Status->LastError.empty() ? "" : "Error, please see log.    ";
  errorText += Status->StopReason;
  if (!errorText.empty()) Monitor->ShowError(errorText);
}

void TProgressConvertOutputer::DoProgress() { Monitor->Progress(Status->Converted); }
