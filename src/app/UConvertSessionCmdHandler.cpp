// Running one session file headless.
#include "app/UConvertSessionCmdHandler.h"

#include <unistd.h>

#include "engine/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UOutputer.h"

TExitCode TConvertSessionCmdHandler::Execute(const std::string& sessionFile,
                                             const std::string& logFile) {
  std::unique_ptr<TConvertSession> session = SessionObjectFactory->LoadSession(sessionFile);
  std::unique_ptr<TLogConvertOutputer> outputer = SessionObjectFactory->NewLogOutputer(logFile);
  outputer->ConsolePrefix = ProgramName + ": ";
  outputer->TerminalProgress = !Quiet && isatty(STDERR_FILENO) == 1;
  std::unique_ptr<TConvertSessionExecutor> executor = SessionObjectFactory->NewSessionExecutor();
  executor->SetSession(session.get());
  executor->SetOutputer(outputer.get());
  executor->VerifyOverride = Verify;
  bool ran = executor->Execute();
  if (executor->VerifyDifferences > 0) return ecVerifyFailed;
  return ran && executor->FailedItems == 0 ? ecSuccess : ecItemsIncomplete;
}
