// The single application object: created at start, decides between the windowed and the
// command-line run, owns the process-wide objects, prepares the error log, and is destroyed when
// the run ends. TApp holds what any program of the family shares.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TFileLogAppender;
class TMemoryLogAppender;

class TApp {
 public:
  virtual ~TApp();

  // Any command-line argument at all selects the command-line run.
  virtual bool IsCommandLineRun() const { return !FArguments.empty(); }
  // The single application object; raises "TApp not create." when there is none.
  static TApp& Instance();
  // Runs the program; returns the process exit code (for a command-line run, the code the run
  // recorded in CommandLineExitCode; see app/UExitCodes.h).
  virtual int Run();
  virtual bool RunCommandLine() { return false; }
  virtual int RunWindowed() = 0;
  virtual std::string GetSystemInfo() const;

  // Logs an exception that reached the top of the windowed run and shows it.
  void HandleException(const std::string& message);

  // The program's arguments (without the program path), set before the object is created.
  static void SetCommandLine(int argc, const char* const* argv);
  static const std::vector<std::string>& Arguments() { return FArguments; }
  static const std::string& ProgramPath() { return FProgramPath; }
  static bool Exists() { return FInstance != nullptr; }

  // The program file name without folder and with the first ".exe" removed (case-sensitive).
  static std::string AppNameOf(const std::string& programPath);
  // The error log: "exception.log" in the same "Quillmoor" settings folder as config.ini, whatever
  // the program file is called (one folder, not a twin named after the file).
  static std::string ExceptionLogFile();

  std::string AppName;
  bool IsWindowedRun = false;
  int CommandLineExitCode = 0;
  std::unique_ptr<TFileLogAppender> AppLogAppender;
  std::unique_ptr<TMemoryLogAppender> ErrorCollector;

 protected:
  TApp();
  // Records the object as the process-wide application object; refused when one exists.
  void Register();
  void OpenApplicationLogs();
  void CloseApplicationLogs();
  static void Unregister(TApp* app);

  static TApp* FInstance;

 private:
  static std::vector<std::string> FArguments;
  static std::string FProgramPath;
};

// The debug log kept in memory in both run modes, shown by the error report window.
TMemoryLogAppender& DebugMemoryLog();
