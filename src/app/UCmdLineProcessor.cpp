// Parameters and log file of a command-line run.
#include "app/UCmdLineProcessor.h"

#include "logging/ULogger.h"
#include "platform/UStrings.h"

namespace {

// Quotes that enclose a whole argument or value are the shell's business on other platforms;
// here they are dropped the same way when a caller passes them through.
std::string WithoutEnclosingQuotes(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> arguments)
    : Params(std::move(arguments)), CmdLog(TLog::GetLogger("cmdline")) {}

TCmdLineProcessor::~TCmdLineProcessor() {
  if (CmdLogAppender) CmdLog.RemoveAppender(CmdLogAppender.get());
}

void TCmdLineProcessor::Fail(TExitCode code) {
  if (ExitCode == ecSuccess) ExitCode = code;
}

bool TCmdLineProcessor::ParseParams() {
  FParams.Clear();
  for (const std::string& argument : Params) {
    std::string text = WithoutEnclosingQuotes(argument);
    size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    FParams.Add(TrimBlanks(text.substr(0, equals)),
                TrimBlanks(WithoutEnclosingQuotes(TrimBlanks(text.substr(equals + 1)))));
  }
  LogFile = ParamValue("logfile");
  CmdLogAppender = std::make_unique<TFileLogAppender>(LogFile);
  CmdLogAppender->SetInfoLevel();
  CmdLog.AddAppender(CmdLogAppender.get());
  return true;
}

std::string TCmdLineProcessor::ParamValue(const std::string& name) const {
  return TrimBlanks(FParams.Value(name));
}

int TCmdLineProcessor::Run() {
  if (Params.empty()) return ecSuccess;
  ParseParams();
  try {
    Process();
  } catch (const std::exception& e) {
    Fail(ecUnexpected);
    try {
      CmdLog.Error(e.what());
    } catch (const std::exception& logFailure) {
      // The log file itself failed: the reason goes where the caller can read it.
      UnloggedFailure = e.what();
      if (UnloggedFailure != logFailure.what())
        UnloggedFailure += std::string("; ") + logFailure.what();
    }
  }
  return ExitCode;
}
