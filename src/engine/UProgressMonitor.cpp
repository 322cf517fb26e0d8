// The progress monitor over a bar and labels, and the elapsed-time texts.
#include "engine/UProgressMonitor.h"

#include <cmath>
#include <cstdio>

#include "engine/UProgressDisplay.h"
#include "platform/UClock.h"

// Splits the milliseconds into whole hours and minutes by integer division, then rounds the
// remaining seconds. For example, 3,725,400 ms gives hours 1, rest 125,400, minutes 2 and seconds
// 5.4, which rounds to 5, so the text is "01:02:05". "%.2lld" pads to at least two digits, so 100
// hours or more print wider.
std::string FormatElapsed(double milliseconds) {
  long long total = static_cast<long long>(milliseconds);
  long long hours = total / 3600000;
  long long rest = total - hours * 3600000;
  long long minutes = rest / 60000;
  double seconds = static_cast<double>(rest - minutes * 60000) / 1000.0;
  long long roundedSeconds = std::llrint(seconds);  // the default rounding mode: half to even
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2lld:%.2lld:%.2lld", hours, minutes, roundedSeconds);
  return buffer;
}

// Scales the elapsed time up to the whole job and subtracts what has already passed. For example,
// done 25 of total 100 after 10,000 ms gives 10,000 / 0.25 - 10,000 = 30,000 ms to go. An unknown
// total (-1) or nothing done yet gives 0.
double EstimateRemaining(int done, int total, double elapsed) {
  if (done > 0 && total > 0)
    return elapsed / (static_cast<double>(done) / static_cast<double>(total)) - elapsed;
  return 0;
}

void TGUIProgressMonitor::Bind(TProgressBarControl* progressBar, TLabelControl* messageLabel,
                               TLabelControl* percentLabel, TLabelControl* errorLabel) {
  ProgressBar = progressBar;
  MessageLabel = messageLabel;
  PercentLabel = percentLabel;
  ErrorLabel = errorLabel;
  if (ErrorLabel != nullptr) ErrorLabel->SetTextColor(ColorBlue);
  UnitWord = "records";
  // Resets the display so that the cleared labels and a zero bar show before the first Progress
  // call.
  Reset();
}

void TGUIProgressMonitor::SetTotal(int total) {
  // -1 means the total is unknown. The bar's maximum then follows the position (see SetPosition),
  // and Total stays -1, so Progress shows "> done" and no percent.
  if (total == -1) {
    TotalUnknown = true;
    if (ProgressBar != nullptr) ProgressBar->SetMax(0);
  } else {
    TotalUnknown = false;
    if (ProgressBar != nullptr) ProgressBar->SetMax(total);
  }
  Total = total;
}

void TGUIProgressMonitor::SetPosition(int position) {
  if (ProgressBar == nullptr) return;
  // With no total, the maximum is kept one past the position, so the bar stays nearly full and
  // still moves. For example, position 500 gives max 501.
  if (TotalUnknown) ProgressBar->SetMax(position + 1);
  int max = ProgressBar->Max();
  // Clamps into 0..max, so a position past a known total still shows only a full bar.
  if (position < 0) position = 0;
  if (position > max) position = max;
  ProgressBar->SetPosition(position);
  ProgressBar->Repaint();
}

void TGUIProgressMonitor::ShowPercent(int done) {
  if (PercentLabel == nullptr) return;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f %%",
                static_cast<double>(done) * 100.0 / static_cast<double>(Total));
  PercentLabel->SetText(buffer);
}

void TGUIProgressMonitor::Progress(int done) {
  if (Step == 0) Step = 1;
  // Only every Step-th count redraws. With Step 100, the count 250 is skipped and 300 is drawn, so
  // a Finish call is needed to show the final count.
  if (done % Step != 0) return;
  SetPosition(done);
  std::string totalText;
  if (Total <= 0) {
    totalText = "> " + std::to_string(done);
  } else {
    // ShowPercent divides by Total, which this branch guarantees is positive.
    ShowPercent(done);
    totalText = std::to_string(Total);
  }
  double elapsed = GetTickMs() - StartTick;
  double remaining = EstimateRemaining(done, Total, elapsed);
  ShowMessage(std::to_string(done) + " " + UnitWord + " / " + totalText + " " + UnitWord +
              "    Elapsed: " + FormatElapsed(elapsed) +
              "    Remaining: " + FormatElapsed(remaining));
}

void TGUIProgressMonitor::Finish(int done) {
  SetPosition(done);
  // The bar's maximum shrinks to the final count, so a run of unknown size ends with a full bar.
  if (TotalUnknown && ProgressBar != nullptr) ProgressBar->SetMax(done);
  if (Total > 0) ShowPercent(done);
}

void TGUIProgressMonitor::Reset() {
  if (ProgressBar != nullptr) ProgressBar->SetPosition(0);
  if (MessageLabel != nullptr) MessageLabel->SetText("");
  if (PercentLabel != nullptr) PercentLabel->SetText("");
  if (ErrorLabel != nullptr) ErrorLabel->SetText("");
}

void TGUIProgressMonitor::ShowError(const std::string& text) {
  if (ErrorLabel == nullptr) return;
  ErrorLabel->SetText(text);
  ErrorLabel->SetHint(text);
  ErrorLabel->Repaint();
}

void TGUIProgressMonitor::ShowMessage(const std::string& text) {
  if (MessageLabel == nullptr) return;
  MessageLabel->SetText(text);
  MessageLabel->SetHint(text);
  MessageLabel->Repaint();
}

void TGUIProgressMonitor::AppendMessage(const std::string& text) {
  // Keeps the current message and adds the text after four spaces.
  std::string current = MessageLabel != nullptr ? MessageLabel->Text() : std::string();
  ShowMessage(current + "    " + text);
}
