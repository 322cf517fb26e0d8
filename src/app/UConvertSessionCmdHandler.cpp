// Running one session file headless.
#include "app/UConvertSessionCmdHandler.h"

#include "engine/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UOutputer.h"

bool TConvertSessionCmdHandler::Execute(const std::string& sessionFile,
                                        const std::string& logFile) {
  std::unique_ptr<TConvertSession> session = SessionObjectFactory->LoadSession(sessionFile);
  std::unique_ptr<TLogConvertOutputer> outputer = SessionObjectFactory->NewLogOutputer(logFile);
  std::unique_ptr<TConvertSessionExecutor> executor = SessionObjectFactory->NewSessionExecutor();
  executor->SetSession(session.get());
  executor->SetOutputer(outputer.get());
  bool ran = executor->Execute();
  return ran && executor->FailedItems == 0;
}
