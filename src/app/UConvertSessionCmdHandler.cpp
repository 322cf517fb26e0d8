// Running one session headless.
#include "app/UConvertSessionCmdHandler.h"

#include <unistd.h>

#include "engine/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UOutputer.h"

TExitCode TConvertSessionCmdHandler::Execute(const std::string& sessionFile,
                                             const std::string& logFile,
                                             const TSessionRunSettings& settings) {
  // The unique_ptr frees the session when Execute returns, and also when Run raises.
  std::unique_ptr<TConvertSession> session = SessionObjectFactory->LoadSession(sessionFile);
  return Run(*session, logFile, settings).ExitCode();
}

TSessionRunResult TConvertSessionCmdHandler::Run(TConvertSession& session,
                                                 const std::string& logFile,
                                                 const TSessionRunSettings& settings) {
  std::unique_ptr<TLogConvertOutputer> outputer = SessionObjectFactory->NewLogOutputer(logFile);
  outputer->ConsolePrefix = settings.ProgramName + ": ";
  // isatty gives 1 only for a terminal, so a stderr redirected to a file receives no progress
  // lines.
  outputer->TerminalProgress = !settings.Quiet && isatty(STDERR_FILENO) == 1;
  // The executor is declared after the outputer, so it is destroyed first and never outlives the
  // raw pointer it gets below.
  std::unique_ptr<TConvertSessionExecutor> executor = SessionObjectFactory->NewSessionExecutor();
  executor->SetSession(&session);
  executor->SetOutputer(outputer.get());
  executor->DryRun = settings.DryRun;
  executor->SharedRun = settings.SharedRun;
  executor->OnReport = settings.OnReport;
  executor->VerifyOverride = settings.Verify;
  executor->ResumeState = settings.ResumeState;
  executor->Resume = settings.Resume;
  executor->ResumeSession = settings.ResumeSession;
  executor->Workers = settings.Workers;
  TSessionRunResult result;
  // The counters are copied even when Execute returns false, so a run cut short still reports what
  // it counted. ExitCode then checks VerifyDifferences before Ran.
  result.Ran = executor->Execute();
  result.ItemCount = executor->ItemCount;
  result.FailedItems = executor->FailedItems;
  result.Records = executor->TotalRecords;
  result.DryRunRows = executor->DryRunRows;
  result.VerifyDifferences = executor->VerifyDifferences;
  result.SkippedItems = executor->SkippedItems;
  return result;
}
