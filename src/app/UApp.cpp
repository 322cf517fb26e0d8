// The application object's shared behaviour.
#include "app/UApp.h"

#include <stdexcept>

#include "app/UExitCodes.h"
#include "engine/URunMode.h"
#include "logging/UExceptionStat.h"
#include "logging/ULogger.h"
#include "platform/ULocaleFacts.h"
#include "platform/UPlatformError.h"
#include "platform/UUserFolders.h"

TApp* TApp::FInstance = nullptr;
std::vector<std::string> TApp::FArguments;
std::string TApp::FProgramPath;

// The log is made on the first call, added to the global log once and never deleted, so the global
// log can use it to the end of the process. Run calls this first, which gives a debug log in both
// run modes.
TMemoryLogAppender& DebugMemoryLog() {
  static TMemoryLogAppender* log = [] {
    auto* appender = new TMemoryLogAppender(524288);  // lives to the end of the process
    appender->SetDebugLevel();
    TLog::Global().AddAppender(appender);
    return appender;
  }();
  return *log;
}

void TApp::SetCommandLine(int argc, const char* const* argv) {
  // A missing or null program path falls back to a fixed name. With argc 0 the arguments stay
  // empty.
  FProgramPath = argc > 0 && argv[0] != nullptr ? argv[0] : "quillmoor";
  FArguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string TApp::AppNameOf(const std::string& programPath) {
  // Only '/' separates folders. Without one, find_last_of gives npos, npos + 1 wraps to 0, and the
  // whole text is kept. For example, "/opt/bin/tool.exe" gives "tool".
  std::string name = programPath.substr(programPath.find_last_of('/') + 1);
  size_t exe = name.find(".exe");
  if (exe != std::string::npos) name.erase(exe, 4);
  return name;
}

std::string TApp::ExceptionLogFile() { return GetAppDataFolder("Quillmoor") + "exception.log"; }

// AppName comes from the stored path, so SetCommandLine must run before the object is created.
TApp::TApp() : AppName(AppNameOf(FProgramPath)) {}

TApp::~TApp() {
  CloseApplicationLogs();
  if (FInstance == this) FInstance = nullptr;
}

TApp& TApp::Instance() {
  if (FInstance == nullptr) throw std::logic_error("TApp not create.");
  return *FInstance;
}

void TApp::Register() {
  if (FInstance != nullptr) throw EAbort();
  FInstance = this;
}

void TApp::Unregister(TApp* app) {
  if (FInstance == app) FInstance = nullptr;
}

int TApp::Run() {
  DebugMemoryLog();
  TLog::Global().Debug("Start " + AppName);
  // A command-line run opens no log files. An exception is logged at debug level, and it sets
  // ecUnexpected only when no other code was recorded.
  if (IsCommandLineRun()) {
    try {
      RunCommandLine();
    } catch (const std::exception& e) {
      TLog::Global().Debug(e.what());
      if (CommandLineExitCode == 0) CommandLineExitCode = ecUnexpected;
    }
    return CommandLineExitCode;
  }
  IsWindowedRun = true;
  SetWindowedRun(true);
  OpenApplicationLogs();
  int exitCode = RunWindowed();
  CloseApplicationLogs();
  return exitCode;
}

// Both appenders take the error level. The collector is also handed to the exception statistics,
// and CloseApplicationLogs undoes all three steps.
void TApp::OpenApplicationLogs() {
  AppLogAppender = std::make_unique<TFileLogAppender>(ExceptionLogFile());
  AppLogAppender->SetErrorLevel();
  TLog::Global().AddAppender(AppLogAppender.get());
  ErrorCollector = std::make_unique<TMemoryLogAppender>(1024);
  ErrorCollector->SetErrorLevel();
  TLog::Global().AddAppender(ErrorCollector.get());
  TExceptionStat::SetErrorCollector(ErrorCollector.get());
}

// Appenders leave the global log before they are destroyed, and the exception statistics lose the
// collector only if it is this object's. A second call, such as the destructor's after Run,
// changes nothing.
void TApp::CloseApplicationLogs() {
  if (AppLogAppender) TLog::Global().RemoveAppender(AppLogAppender.get());
  if (ErrorCollector) TLog::Global().RemoveAppender(ErrorCollector.get());
  if (TExceptionStat::ErrorCollector() == ErrorCollector.get())
    TExceptionStat::SetErrorCollector(nullptr);
  AppLogAppender.reset();
  ErrorCollector.reset();
}

void TApp::HandleException(const std::string& message) {
  TLog::Global().Error(message);
  // The error window appears only in a windowed run; the collected errors are cleared either way.
  if (IsWindowedRun) TExceptionStat::ShowErrorWindow("Error", message);
  TExceptionStat::ClearErrors();
}

std::string TApp::GetSystemInfo() const {
  const TLocaleFacts& locale = UserLocaleFacts();
  return OperatingSystemText() + "\r\n" + "System Language: " + locale.LanguageName + "\r\n" +
         "System Decimal Separator: " + locale.DecimalSeparator;
}
