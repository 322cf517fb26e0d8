// The error collector and the error report hook.
#include "logging/UExceptionStat.h"

#include <utility>

#include "logging/ULogger.h"

namespace {
// The collector is not owned here; the caller keeps it alive while it is installed.
TMemoryLogAppender* gCollector = nullptr;
TExceptionStat::TShowErrorWindow& ShowHook() {
  static TExceptionStat::TShowErrorWindow hook;
  return hook;
}
}  // namespace

void TExceptionStat::SetErrorCollector(TMemoryLogAppender* collector) { gCollector = collector; }
TMemoryLogAppender* TExceptionStat::ErrorCollector() { return gCollector; }
void TExceptionStat::SetShowErrorWindow(TShowErrorWindow show) { ShowHook() = std::move(show); }

// Without a collector there is never an error, so the command-line run never reports one.
bool TExceptionStat::HasError() { return gCollector != nullptr && !gCollector->GetText().empty(); }

void TExceptionStat::ClearErrors() {
  if (gCollector != nullptr) gCollector->Clear();
}

void TExceptionStat::ShowIfHasError(const std::string& title) {
  if (!HasError()) return;
  ShowErrorWindow(title, gCollector->GetText());
  // The collector is cleared after it is shown, so the next report starts empty.
  ClearErrors();
}

void TExceptionStat::ShowErrorWindow(const std::string& title, const std::string& text) {
  // Without an installed hook, the message is dropped without any notice.
  if (const auto& hook = ShowHook()) hook(title, text);
}
