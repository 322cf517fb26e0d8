// Construction and destruction of a conversion application.
#include "app/UConvertApp.h"

#include <cstdio>
#include <stdexcept>

#include "engine/UConvertSessionObjectFactory.h"
#include "engine/USessionManager.h"
#include "logging/UExceptionStat.h"
#include "platform/UPlatformError.h"
#include "readers/UReaderSettings.h"
#include "sessions/UBatchFileCreator.h"

TConvertApp::TConvertApp() = default;

TConvertApp::~TConvertApp() {
  // The factory is unpublished before it is destroyed, so no published pointer refers to a freed
  // object. The owned objects are then freed before the object is unregistered.
  PublishSessionObjectFactory(nullptr);
  SessionObjectFactory.reset();
  SessionManager.reset();
  LogonBatchFileCreator.reset();
  Unregister(this);
}

void TConvertApp::Initialize() {
  // Every failure path below unregisters again, so a failed Initialize leaves no registered object
  // behind.
  Register();
  try {
    CreateSessionObjectFactory();
    // The logon options come from the database objects, so CreateDBObjects must run before the
    // batch file creator is built.
    CreateDBObjects();
    PublishSessionObjectFactory(SessionObjectFactory.get());
    LogonBatchFileCreator =
        std::make_unique<TLogonBatchFileCreator>(GetSourceLogonOption(), GetTargetLogonOption());
    SessionManager = std::make_unique<TSessionManager>(LogonBatchFileCreator.get());
    TReaderSettings::SetUseStandardDateTimeText(UseStandardDateTimeText());
    TReaderSettings::LoadReadBuffer();
  } catch (const EAbort&) {
    Unregister(this);
    // An EAbort is rethrown as it is, with no second report.
    throw;
  } catch (const std::exception& e) {
    // No log and, in a headless run, no window exists yet: stderr is the one place the reason
    // reaches (a scheduler's mail, a terminal).
    std::fprintf(stderr, "%s: %s\n", AppName.c_str(), e.what());
    TExceptionStat::ShowErrorWindow("Error", e.what());
    Unregister(this);
    // Any other failure is reported first and then turned into EAbort, so callers see a single
    // kind of failure.
    throw EAbort();
  }
}

int TConvertApp::Run() {
  int exitCode = TApp::Run();
  // The database objects are freed once the application's run has returned.
  FreeDBObjects();
  return exitCode;
}

TConvertApp& TConvertApp::ConvertInstance() {
  if (!Exists()) throw std::logic_error("TConvertApp not create.");
  // Instance may be some other TApp subclass; the dynamic_cast check turns that case into
  // EInvalidCast.
  auto* app = dynamic_cast<TConvertApp*>(&Instance());
  if (app == nullptr) throw EInvalidCast("The application object is not a conversion application");
  return *app;
}
