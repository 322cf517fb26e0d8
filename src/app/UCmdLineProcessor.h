// The command-line processor: reads name=value parameters, checks them against the parameter table
// (an argument without "=", an unknown name or a wrong value is a usage error and nothing runs),
// opens the run's log file on the "cmdline" logger, and processes. Names compare without regard to
// case, the first occurrence of a name counts, values are trimmed. "--help" and "--version" print
// their text instead of running.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/UExitCodes.h"
#include "platform/UNameValueList.h"

class TConvertSessionObjectFactory;
class TFileLogAppender;
class TStderrLogAppender;
class TLogger;

class TCmdLineProcessor {
 public:
  explicit TCmdLineProcessor(std::vector<std::string> arguments);
  virtual ~TCmdLineProcessor();
  TCmdLineProcessor(const TCmdLineProcessor&) = delete;
  TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;

  virtual bool Process() { return false; }

  // The help, the version or the completion script when an argument asks for it; otherwise
  // ParseParams, then (without usage errors) Process; an exception is logged at error level on
  // "cmdline". Returns the run's exit code.
  int Run();
  // Reads the parameters, notes every usage error, opens the log file and the error lines on
  // stderr. True when the command line has no usage error.
  bool ParseParams();

  // The trimmed value of the first parameter of that name, or empty.
  std::string ParamValue(const std::string& name) const;
  // The parameters as name=value pairs, in order.
  const TNameValueList& ParamList() const { return FParams; }

  std::vector<std::string> Params;
  std::string LogFile;
  // The name messages on stderr start with.
  std::string ProgramName = "quillmoor";
  // Why the run stopped when the log file could not take the reason (empty otherwise): the caller
  // prints it on stderr in place of a pointer to that log.
  std::string UnloggedFailure;
  TConvertSessionObjectFactory* SessionObjectFactory = nullptr;  // not owned
  TLogger& CmdLog;
  std::unique_ptr<TFileLogAppender> CmdLogAppender;
  std::unique_ptr<TStderrLogAppender> StderrAppender;
  // What is wrong with the command line, one text a fault.
  std::vector<std::string> UsageErrors;

  // The code of the first failure, or ecSuccess.
  TExitCode ExitCode = ecSuccess;

 protected:
  // Records a failure; the first one decides the exit code.
  void Fail(TExitCode code);
  // Usage errors of the parameters taken together (a command line without action); none here.
  virtual void CheckUsage() {}

 private:
  // A signal stopped the run: says so and gives the signal's exit code (128 + the signal).
  int StoppedBySignal();
  // Prints the help, the version or the completion script when an argument asks for one.
  bool PrintRequestedText() const;

  TNameValueList FParams;
};
