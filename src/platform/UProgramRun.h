// Runs another program to its end: its standard input fed from a text, its standard output and
// error output collected. Used where the system's own tools keep the data (the user's crontab).
#pragma once

#include <string>
#include <vector>

#include "platform/UPlatformError.h"

struct TProgramRunResult {
  int ExitCode = 0;  // 128 + the signal number when the program was killed by a signal
  std::string Output;
  std::string ErrorOutput;
};

// The program could not be started (not found, not executable); the message names it.
class EProgramNotFound : public EQuillmoorError {
 public:
  using EQuillmoorError::EQuillmoorError;
};

// Runs program (looked up in PATH when the name holds no slash) with the arguments. Raises
// EProgramNotFound when it cannot be started, EQuillmoorError when the pipes fail.
TProgramRunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input);
