// The command-line processor: reads name=value parameters, opens the run's log file on the
// "cmdline" logger, and processes. Names compare without regard to case, the first occurrence of
// a name counts, values are trimmed, an argument without "=" is ignored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/UExitCodes.h"
#include "platform/UNameValueList.h"

class TConvertSessionObjectFactory;
class TFileLogAppender;
class TLogger;

class TCmdLineProcessor {
 public:
  explicit TCmdLineProcessor(std::vector<std::string> arguments);
  virtual ~TCmdLineProcessor();
  TCmdLineProcessor(const TCmdLineProcessor&) = delete;
  TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;

  virtual bool Process() { return false; }

  // ParseParams, then Process; an exception is logged at error level on "cmdline". Returns the
  // run's exit code.
  int Run();
  bool ParseParams();

  // The trimmed value of the first parameter of that name, or empty.
  std::string ParamValue(const std::string& name) const;
  // The parameters as name=value pairs, in order.
  const TNameValueList& ParamList() const { return FParams; }

  std::vector<std::string> Params;
  std::string LogFile;
  // Why the run stopped when the log file could not take the reason (empty otherwise): the caller
  // prints it on stderr in place of a pointer to that log.
  std::string UnloggedFailure;
  TConvertSessionObjectFactory* SessionObjectFactory = nullptr;  // not owned
  TLogger& CmdLog;
  std::unique_ptr<TFileLogAppender> CmdLogAppender;

  // The code of the first failure, or ecSuccess.
  TExitCode ExitCode = ecSuccess;

 protected:
  // Records a failure; the first one decides the exit code.
  void Fail(TExitCode code);

 private:
  TNameValueList FParams;
};
