// Errors collected during the windowed run, shown to the user after a run that logged any.
// The windowed run installs the error collector (a memory appender on "Global") and the window
// that shows errors; in the command-line run neither exists and nothing is shown.
#pragma once

#include <functional>
#include <string>

class TMemoryLogAppender;

class TExceptionStat {
 public:
  using TShowErrorWindow = std::function<void(const std::string& title, const std::string& text)>;

  static void SetErrorCollector(TMemoryLogAppender* collector);
  static TMemoryLogAppender* ErrorCollector();
  static void SetShowErrorWindow(TShowErrorWindow show);

  static bool HasError();
  static void ClearErrors();
  // When errors were collected, shows them under the title and clears the collector.
  static void ShowIfHasError(const std::string& title);
  // Shows a message in the error report window when one is installed.
  static void ShowErrorWindow(const std::string& title, const std::string& text);
};
