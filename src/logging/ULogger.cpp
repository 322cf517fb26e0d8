// Loggers, the logger registry and the log line writer.
#include "logging/ULogger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>

#include "logging/UItemLinePrefix.h"
#include "platform/UClock.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

// One lock serves every log file, so appends from concurrent threads go out one whole line at a
// time.
std::mutex& LogFileLock() {
  static std::mutex lock;
  return lock;
}

// The longest path the log writer accepts, as on the original platform (MAX_PATH less one).
constexpr size_t MaxLogPath = 259;

}  // namespace

// Any level other than the four named ones, debug included, gets the debug tag.
const char* LogLevelTag(uint8_t level) {
  switch (level) {
    case llInfo:
      return "[info]\t";
    case llWarn:
      return "[warn]\t";
    case llError:
      return "[error]\t";
    case llFatal:
      return "[fatal]\t";
    default:
      return "[debug]\t";
  }
}

void WriteLogLine(const std::string& fileName, const std::string& text) {
  // The timestamp and CR LF are added before the lock is taken, so the lock covers only the file
  // access.
  std::string line = "[" + FormatLogTimestamp() + "] " + text + "\r\n";
  std::lock_guard<std::mutex> guard(LogFileLock());
  // The length is checked under the lock before anything is opened, and the error carries
  // ENAMETOOLONG as its code.
  if (fileName.size() > MaxLogPath)
    throw EInOutError("Cannot write log file \"" + fileName + "\": the path is longer than " +
                          std::to_string(MaxLogPath) + " characters",
                      ENAMETOOLONG);
  // The log holds row values of failed records: a log it creates is for its owner's eyes only.
  int descriptor = open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  // The file is opened and closed again for each line, so no descriptor is held between calls;
  // once fdopen succeeds, the FILE owns the descriptor and fclose releases it.
  std::FILE* file = descriptor < 0 ? nullptr : fdopen(descriptor, "ab");
  if (file == nullptr) {
    int err = errno;
    // When fdopen fails, the descriptor still belongs to this code and must be closed here.
    if (descriptor >= 0) close(descriptor);
    throw EInOutError("Cannot open log file \"" + fileName + "\": " + SystemErrorText(err), err);
  }
  size_t written = std::fwrite(line.data(), 1, line.size(), file);
  // The first error wins: the errno of a short write is kept even if fclose also fails.
  int writeError = written == line.size() ? 0 : errno;
  if (std::fclose(file) != 0 && writeError == 0) writeError = errno;
  if (writeError != 0)
    throw EInOutError("Cannot write log file \"" + fileName + "\": " + SystemErrorText(writeError),
                      writeError);
}

void TFileLogAppender::Append(const std::string& message) {
  // An appender without a file name drops its messages.
  if (!FileName.empty()) WriteLogLine(FileName, message);
}

void TStderrLogAppender::Append(const std::string& message) {
  std::string text = message;
  size_t tab = text.find('\t');
  // A leading level tag is cut off, so "[error]\tbad row" becomes "bad row".
  if (!text.empty() && text[0] == '[' && tab != std::string::npos) text.erase(0, tab + 1);
  // Line breaks inside a message (a statement with its error) stay, each line prefixed.
  std::string line = Prefix;
  for (char c : text) {
    // CR characters are dropped, so CR LF line ends become plain LF on the terminal.
    if (c == '\r') continue;
    line += c;
    if (c == '\n') line += Prefix;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void TMemoryLogAppender::Append(const std::string& message) {
  std::lock_guard<std::mutex> guard(FLock);
  FLines.push_back(FormatLogTimestamp() + "\t" + message);
  // MaxChars 0 means no limit; otherwise trimming runs once every 1001 appends, so the text can
  // exceed the limit in between.
  if (MaxChars == 0) return;
  if (AppendCounter >= 1000) {
    AppendCounter = 0;
    TrimToMaxChars();
  } else {
    ++AppendCounter;
  }
}

void TMemoryLogAppender::TrimToMaxChars() {
  std::string text = TextOfLines();
  size_t length = Utf8Length(text);
  if (length <= static_cast<size_t>(MaxChars)) return;
  // Keep the last MaxChars - 6 characters (code points), counted from the end.
  size_t keep = MaxChars > 6 ? static_cast<size_t>(MaxChars - 6) : 0;
  size_t start = text.size();
  size_t counted = 0;
  while (start > 0 && counted < keep) {
    --start;
    // Only the first bytes of characters are counted, so start always lands at the beginning of a
    // character.
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++counted;
  }
  std::string rest = "......" + text.substr(start);
  // The kept text ends with CR LF; split it back into lines without their line ends.
  FLines.clear();
  size_t pos = 0;
  // The six dots become part of the first kept line, because they are joined to it before the
  // split.
  while (pos < rest.size()) {
    size_t end = rest.find("\r\n", pos);
    if (end == std::string::npos) {
      FLines.push_back(rest.substr(pos));
      break;
    }
    FLines.push_back(rest.substr(pos, end - pos));
    pos = end + 2;
  }
}

std::string TMemoryLogAppender::GetText() const {
  std::lock_guard<std::mutex> guard(FLock);
  return TextOfLines();
}

// TrimToMaxChars calls this with the lock already held, so it takes no lock of its own.
std::string TMemoryLogAppender::TextOfLines() const {
  std::string text;
  for (const auto& line : FLines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TMemoryLogAppender::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  FLines.clear();
}

// Appenders are not owned, and duplicates are kept, so an appender added twice gets each message
// twice.
void TLogger::AddAppender(TLogAppender* appender) { FAppenders.push_back(appender); }

// Every occurrence of the pointer is removed.
void TLogger::RemoveAppender(TLogAppender* appender) { std::erase(FAppenders, appender); }

void TLogger::Log(uint8_t level, const std::string& message) {
  if (FAppenders.empty()) return;
  std::string formatted;
  for (TLogAppender* appender : FAppenders) {
    if (level < appender->Level) continue;
    // The text is formatted once, and only when the first appender accepts the level; the calling
    // thread's item prefix goes before each line of the message.
    if (formatted.empty()) formatted = std::string(LogLevelTag(level)) + PrefixItemLines(message);
    appender->Append(formatted);
  }
}

TLogger& TLog::GetLogger(const std::string& name) {
  struct TCaseless {
    bool operator()(const std::string& a, const std::string& b) const {
      // Names are compared without regard to case, so "Global" and "global" are the same logger.
      return CompareText(a, b) < 0;
    }
  };
  static std::mutex registryLock;
  static std::map<std::string, std::unique_ptr<TLogger>, TCaseless> loggers;
  std::lock_guard<std::mutex> guard(registryLock);
  auto& slot = loggers[name];
  // Each logger lives in the map behind a unique_ptr and is never erased, so the reference
  // returned stays valid for the rest of the process.
  if (!slot) slot = std::make_unique<TLogger>(name);
  return *slot;
}
