// Named loggers with levels, and the appenders they hand formatted messages to.
// A message is formatted as the level's tag ("[info]" and a tab) followed by the text; an appender
// with a threshold takes the messages at or above it. "Global" serves the whole program, "cmdline"
// carries the log of a command-line run.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum TLogLevel : uint8_t { llDebug = 0, llInfo = 1, llWarn = 2, llError = 3, llFatal = 4 };

// "[debug]\t" .. "[fatal]\t"; values outside 0..4 are tagged like debug.
const char* LogLevelTag(uint8_t level);

class TLogAppender {
 public:
  virtual ~TLogAppender() = default;
  virtual void Append(const std::string& message) = 0;

  void SetErrorLevel() { Level = llError; }
  void SetInfoLevel() { Level = llInfo; }
  void SetDebugLevel() { Level = llDebug; }

  uint8_t Level = llDebug;
};

// Appends one line per message to a file (see WriteLogLine); silent when FileName is empty.
class TFileLogAppender : public TLogAppender {
 public:
  explicit TFileLogAppender(std::string fileName = {}) : FileName(std::move(fileName)) {}
  void Append(const std::string& message) override;
  std::string FileName;
};

// Writes each message to the standard error output as one line: a prefix (the program's name and
// ": ") followed by the text without its level tag. A headless run shows its failures this way.
class TStderrLogAppender : public TLogAppender {
 public:
  explicit TStderrLogAppender(std::string prefix) : Prefix(std::move(prefix)) {}
  void Append(const std::string& message) override;
  std::string Prefix;
};

// Holds the lines in memory; with MaxChars > 0 the text is cut back to its last MaxChars
// characters (after six dots) on every 1001st append.
class TMemoryLogAppender : public TLogAppender {
 public:
  explicit TMemoryLogAppender(int maxChars = 0) : MaxChars(maxChars) {}
  void Append(const std::string& message) override;
  std::string GetText() const;  // every line followed by CR LF
  void Clear();

  int AppendCounter = 0;
  int MaxChars = 0;

 private:
  void TrimToMaxChars();
  std::string TextOfLines() const;
  // Items running at once may log from several threads.
  mutable std::mutex FLock;
  std::vector<std::string> FLines;
};

class TLogger {
 public:
  explicit TLogger(std::string name) : FName(std::move(name)) {}
  const std::string& Name() const { return FName; }

  // The logger does not own its appenders; an appender must outlive its last use here.
  void AddAppender(TLogAppender* appender);
  void RemoveAppender(TLogAppender* appender);
  void Log(uint8_t level, const std::string& message);
  void Debug(const std::string& message) { Log(llDebug, message); }
  void Info(const std::string& message) { Log(llInfo, message); }
  void Error(const std::string& message) { Log(llError, message); }

 private:
  std::string FName;
  std::vector<TLogAppender*> FAppenders;
};

// The process-wide registry of loggers; names compare without regard to case.
class TLog {
 public:
  static TLogger& GetLogger(const std::string& name);
  static TLogger& Global() { return GetLogger("Global"); }
};

// Appends "[" + local time "yyyy-mm-dd hh:mm:ss:zzz" + "] " + text + CR LF to a file, under the
// process-wide log lock; the file is opened, written and closed for each line. Raises EInOutError
// (with the file name and the system's reason) when the file cannot be opened or written.
void WriteLogLine(const std::string& fileName, const std::string& text);
