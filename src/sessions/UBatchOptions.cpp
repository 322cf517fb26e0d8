// Batch options and batch files.
#include "sessions/UBatchOptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "database/UDBLogonOption.h"
#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"

// Worked example: a$b becomes 'a$b'. A text such as a"b's becomes 'a"b'\''s', where each single
// quote closes the quoting, is escaped, and reopens it. it's has no special character, so it is
// simply wrapped in double quotes.
std::string ShellQuoted(const std::string& text) {
  if (text.find_first_of("$`\\\"") == std::string::npos) return "\"" + text + "\"";
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string MaskPasswordText(const std::string& parameterText) {
  std::string text = parameterText;
  const std::string key = "password=\"";
  size_t from = 0;
  // The key is found as a tail, so a key like dbpassword=" is masked too. A value without a
  // closing quote ends the scan.
  while ((from = text.find(key, from)) != std::string::npos) {
    size_t valueStart = from + key.size();
    size_t closing = text.find('"', valueStart);
    if (closing == std::string::npos) break;
    text.replace(valueStart, closing - valueStart, "******");
    // The scan resumes just past the six asterisks and the closing quote.
    from = valueStart + 7;
  }
  return text;
}

std::string MaskedLogonParameterText(const TDBLogonOption& logon) {
  std::string text = logon.GetCommandLineText();
  if (!logon.Password.empty()) {
    // The parameter text writes values as they are: the stored password marks the value's end.
    const std::string value = "password=\"" + logon.Password + "\"";
    const std::string masked = "password=\"******\"";
    // The exact stored value is replaced first, with the search resuming past each mask. Worked
    // example: for the password a"b, MaskPasswordText alone would stop at the inner quote and
    // leave password="******"b". The general pass afterwards masks any remaining password keys.
    for (size_t at = text.find(value); at != std::string::npos;
         at = text.find(value, at + masked.size()))
      text.replace(at, value.size(), masked);
  }
  return MaskPasswordText(text);
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory, so the extension is appended: "v2.d/run"
  // becomes "v2.d/run.sh".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return path + extension;
  return path.substr(0, dot) + extension;
}

// The names are checked in the order session, log, batch, and the first empty one stops the check.
bool TBatchOptions::Validate() {
  if (SessionFile.empty()) {
    ErrorMessage = "Please enter sessoin file name.";
    return false;
  }
  if (LogFile.empty()) {
    ErrorMessage = "Please enter log file name.";
    return false;
  }
  if (BatchFile.empty()) {
    ErrorMessage = "Please enter batch file name.";
    return false;
  }
  return true;
}

TLogonBatchOptions::TLogonBatchOptions(TDBLogonOption* sourceLogon, TDBLogonOption* targetLogon)
    : SourceLogon(sourceLogon), TargetLogon(targetLogon) {
  ProgramFile = RunningProgramFile();
}

bool TLogonBatchOptions::Validate() {
  // An absent logon is skipped. The first present logon that fails supplies its own message.
  for (TDBLogonOption* logon : {SourceLogon, TargetLogon})
    if (logon != nullptr && !logon->Validate()) {
      ErrorMessage = logon->ErrorMessage;
      return false;
    }
  return TBatchOptions::Validate();
}

std::string TLogonBatchOptions::CommandLine() const {
  return ShellQuoted(ProgramFile) + "  " + Mode + "=" + ShellQuoted(SessionFile) +
         " logfile=" + ShellQuoted(LogFile);
}

void TLogonBatchOptions::WriteBatchFile() {
  if (SourceLogon != nullptr) SourceLogon->SaveToIni(SessionFile, "SourceDB");
  if (TargetLogon != nullptr) TargetLogon->SaveToIni(SessionFile, "TargetDB");
  // The logon sections hold the passwords (only obscured): the session file is the user's alone.
  if (SourceLogon != nullptr || TargetLogon != nullptr) chmod(SessionFile.c_str(), 0600);
  WriteTextFile(BatchFile, "#!/bin/sh\n" + CommandLine() + "\n", TTextEncoding::Utf8, false);
  struct stat info {};
  // One execute bit is added per read bit: 0644 has read bits 0444, which shift to 0111, giving
  // 0755. A failed stat or chmod raises with the errno text.
  if (stat(BatchFile.c_str(), &info) != 0 ||
      chmod(BatchFile.c_str(), info.st_mode | ((info.st_mode & 0444) >> 2)) != 0)
    throw EInOutError("Cannot make " + BatchFile + " executable: " + SystemErrorText(errno), errno);
}
