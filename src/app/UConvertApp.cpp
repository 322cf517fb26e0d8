// Construction and destruction of a conversion application.
#include "app/UConvertApp.h"

#include "logging/UExceptionStat.h"
#include "platform/UPlatformError.h"
#include "readers/UReaderSettings.h"

TConvertApp::~TConvertApp() { Unregister(this); }

void TConvertApp::Initialize() {
  Register();
  try {
    CreateSessionObjectFactory();
    CreateDBObjects();
    TReaderSettings::SetUseStandardDateTimeText(UseStandardDateTimeText());
    TReaderSettings::LoadReadBuffer();
  } catch (const EAbort&) {
    Unregister(this);
    throw;
  } catch (const std::exception& e) {
    TExceptionStat::ShowErrorWindow("Error", e.what());
    Unregister(this);
    throw EAbort();
  }
}

int TConvertApp::Run() {
  int exitCode = TApp::Run();
  FreeDBObjects();
  return exitCode;
}

TConvertApp& TConvertApp::ConvertInstance() {
  if (!Exists()) throw EQuillmoorError("TConvertApp not create.");
  auto* app = dynamic_cast<TConvertApp*>(&Instance());
  if (app == nullptr) throw EInvalidCast("The application object is not a conversion application");
  return *app;
}
