// What a batch file needs: the mode ("session"), the session file it runs, the log file of the run
// and the batch file itself. The logon variant also stores the source and target logons in the
// session file (sections "SourceDB" and "TargetDB"), so that the run needs no logon parameters.
// The batch file is an executable shell script holding the command line
//   "<program>"  session="<session file>" logfile="<log file>"
#pragma once

#include <string>

#include "platform/UProgramFiles.h"

class TDBLogonOption;

class TBatchOptions {
 public:
  virtual ~TBatchOptions() = default;

  // False with ErrorMessage set at the first missing file name.
  virtual bool Validate();

  std::string Mode = "session";
  std::string SessionFile;
  std::string LogFile;
  std::string BatchFile;
  std::string ErrorMessage;
  // The program the batch file runs: the running program unless set otherwise.
  std::string ProgramFile;
};

class TLogonBatchOptions : public TBatchOptions {
 public:
  TLogonBatchOptions(TDBLogonOption* sourceLogon, TDBLogonOption* targetLogon);

  // The logons' own validation first, then the file names.
  bool Validate() override;
  // Stores the logons in the session file (then readable by its owner only), then writes the batch
  // file (run bit set). Raises
  // EInOutError when a file cannot be written.
  void WriteBatchFile();
  // The batch file's command line.
  std::string CommandLine() const;

  TDBLogonOption* SourceLogon = nullptr;  // not owned; may be absent
  TDBLogonOption* TargetLogon = nullptr;  // not owned; may be absent
};

// A text as one word of a POSIX shell command line: in double quotes, or in single quotes when it
// holds a character the shell would interpret inside double quotes ("$", "`", "\", a double quote).
std::string ShellQuoted(const std::string& text);
// A logon's parameter text for display: the value of every key ending in "password" becomes
// "******".
std::string MaskPasswordText(const std::string& parameterText);
// A logon's command-line parameters for display, its password masked as MaskPasswordText does,
// also when the password itself holds a double quote (the text alone cannot show where such a
// value ends).
std::string MaskedLogonParameterText(const TDBLogonOption& logon);
// The path with its extension replaced (or added).
std::string ChangeFileExt(const std::string& path, const std::string& extension);
