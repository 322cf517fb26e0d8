// Parameters and log file of a command-line run.
#include "app/UCmdLineProcessor.h"

#include <cstdio>

#include "app/UCmdLineParams.h"
#include "logging/ULogger.h"
#include "platform/UStopRequest.h"
#include "platform/UStrings.h"

namespace {

// Quotes that enclose a whole argument or value are the shell's business on other platforms;
// here they are dropped the same way when a caller passes them through.
std::string WithoutEnclosingQuotes(const std::string& text) {
  // Only a pair that encloses the whole text is dropped: "\"abc\"" gives abc, while a"b keeps its
  // quote. The size check stops a lone '"' from counting as both the opening and the closing
  // quote.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

// CmdLog is bound here, once, to the shared "cmdline" logger. The appenders are added later, by
// ParseParams.
TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> arguments)
    : Params(std::move(arguments)), CmdLog(TLog::GetLogger("cmdline")) {}

TCmdLineProcessor::~TCmdLineProcessor() {
  // The logger holds the appenders as raw pointers, so they are taken off it before the unique_ptr
  // members free them. Otherwise the shared logger would keep pointers to freed appenders.
  if (CmdLogAppender) CmdLog.RemoveAppender(CmdLogAppender.get());
  if (StderrAppender) CmdLog.RemoveAppender(StderrAppender.get());
}

void TCmdLineProcessor::Fail(TExitCode code) {
  // A later failure never replaces the first one: Fail(ecUsage) followed by Fail(ecUnexpected)
  // leaves ecUsage.
  if (ExitCode == ecSuccess) ExitCode = code;
}

bool TCmdLineProcessor::PrintRequestedText() const {
  // The first argument in command-line order that asks for a text decides which text is printed.
  // Only the argument at index 0 is passed as first to IsHelpArgument.
  for (size_t i = 0; i < Params.size(); ++i) {
    const std::string& argument = Params[i];
    std::string text;
    if (IsHelpArgument(argument, i == 0))
      text = UsageText(ProgramName);
    else if (IsVersionArgument(argument))
      text = VersionText(ProgramName) + "\n";
    else if (argument == "--bash-completion")
      text = BashCompletionScript(ProgramName);
    else
      continue;
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The flush puts the text out before the caller ends the program without running anything.
    std::fflush(stdout);
    return true;
  }
  return false;
}

bool TCmdLineProcessor::ParseParams() {
  // Clearing both lists lets ParseParams run again on the same object without doubling its
  // results.
  FParams.Clear();
  UsageErrors.clear();
  for (const std::string& argument : Params) {
    std::string text = WithoutEnclosingQuotes(argument);
    size_t equals = text.find('=');
    if (equals == std::string::npos) {
      // An argument without "=" gets a hint when its trimmed text is close to a parameter name:
      // per the header's example, "sesion" adds " (session=...?)".
      std::string nearest = NearestParamName(TrimBlanks(text));
      UsageErrors.push_back("argument \"" + text + "\" is not a parameter: write name=value" +
                            (nearest.empty() ? "" : " (" + nearest + "=...?)"));
      continue;
    }
    std::string name = TrimBlanks(text.substr(0, equals));
    // The value is trimmed, unquoted, then trimmed again, so ` "x" ` becomes x.
    std::string value = TrimBlanks(WithoutEnclosingQuotes(TrimBlanks(text.substr(equals + 1))));
    const TCmdLineParam* param = FindCmdLineParam(name);
    if (param == nullptr) {
      std::string nearest = NearestParamName(name);
      UsageErrors.push_back(
          name.empty()
              ? "argument \"" + text + "\" has no parameter name"
              : "unknown parameter \"" + name + "\"" +
                    (nearest.empty() ? std::string() : " (did you mean \"" + nearest + "\"?)"));
      continue;
    }
    // The first occurrence of a name counts; a later one is not checked either.
    if (FParams.IndexOf(name) < 0) {
      std::string wrong = CheckParamValue(*param, value);
      if (!wrong.empty()) UsageErrors.push_back(wrong);
    }
    FParams.Add(name, value);
  }
  // LogFile is read before the appenders are created, because the file appender below is opened on
  // it.
  LogFile = ParamValue("logfile");
  // The reasons of failures reach stderr even when the log file cannot be written.
  StderrAppender = std::make_unique<TStderrLogAppender>(ProgramName + ": ");
  // Stderr gets only error-level lines, while the file takes everything from info level up.
  StderrAppender->SetErrorLevel();
  CmdLog.AddAppender(StderrAppender.get());
  CmdLogAppender = std::make_unique<TFileLogAppender>(LogFile);
  CmdLogAppender->SetInfoLevel();
  CmdLog.AddAppender(CmdLogAppender.get());
  // CheckUsage runs only when every argument passed on its own, so it can rely on known names and
  // valid values.
  if (UsageErrors.empty()) CheckUsage();
  return UsageErrors.empty();
}

std::string TCmdLineProcessor::ParamValue(const std::string& name) const {
  return TrimBlanks(FParams.Value(name));
}

int TCmdLineProcessor::Run() {
  // With no arguments nothing runs, and the result is success.
  if (Params.empty()) return ecSuccess;
  if (PrintRequestedText()) return ecSuccess;
  try {
    if (!ParseParams()) {
      Fail(ecUsage);
      // These lines reach stderr through the error-level appender that ParseParams added; the hint
      // line follows them.
      for (const std::string& error : UsageErrors) CmdLog.Error(error);
      std::fprintf(stderr, "%s: nothing ran; \"%s --help\" lists the parameters.\n",
                   ProgramName.c_str(), ProgramName.c_str());
      return ExitCode;
    }
    Process();
  } catch (const std::exception& e) {
    Fail(ecUnexpected);
    // A stop request that surfaces as an exception returns the signal's exit code, not
    // ecUnexpected.
    if (TStopRequest::Requested()) return StoppedBySignal();
    try {
      CmdLog.Error(e.what());
    } catch (const std::exception& logFailure) {
      // The log file itself failed: the reason goes where the caller can read it.
      UnloggedFailure = e.what();
      // The log failure's text is appended only when it differs, so a shared cause is not
      // repeated.
      if (UnloggedFailure != logFailure.what())
        UnloggedFailure += std::string("; ") + logFailure.what();
    }
  }
  // A stop request that did not end in an exception also ends with the signal's code.
  if (TStopRequest::Requested()) return StoppedBySignal();
  return ExitCode;
}

int TCmdLineProcessor::StoppedBySignal() {
  // ExitCode is set directly rather than through Fail, so the signal's code replaces any earlier
  // failure.
  ExitCode = static_cast<TExitCode>(TStopRequest::ExitCode());
  std::string line = "Stopped by signal (" + TStopRequest::SignalName() +
                     "): the run ended early; resume=1 runs what did not finish";
  // A failing log is ignored here so that the stderr line below is still printed.
  try {
    CmdLog.Log(llWarn, line);
  } catch (const std::exception&) {
  }
  std::fprintf(stderr, "%s: %s\n", ProgramName.c_str(), line.c_str());
  return ExitCode;
}
