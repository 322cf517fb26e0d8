// Crontab lines of scheduled batch files.
#include "ui/UScheduledTaskLine.h"

#include <unistd.h>

#include <filesystem>

#include "sessions/UBatchOptions.h"

namespace {

// Only spaces and tabs separate words, as in crontab fields.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Returns text.size() when only blanks remain.
size_t SkipBlanks(const std::string& text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

size_t WordEnd(const std::string& text, size_t at) {
  while (at < text.size() && !IsBlank(text[at])) ++at;
  return at;
}

// Undoes cron's "%" escape; nullopt when an unescaped "%" would cut the command.
std::optional<std::string> CronCommandText(const std::string& command) {
  // A bare "%" makes the whole line count as foreign, because cron would cut the command there.
  // "\%" becomes "%", so "a\%b" gives "a%b".
  std::string text;
  for (size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '%') return std::nullopt;
    // Any other backslash pair is copied with its backslash and consumed as a unit, so in "\\%"
    // the "%" is seen bare. A trailing lone backslash is copied as plain text.
    if (command[i] == '\\' && i + 1 < command.size()) {
      if (command[i + 1] == '%') {
        text += '%';
        ++i;
        continue;
      }
      text += command[i];
      text += command[++i];  // an escaped character is never the "%" cron looks for
      continue;
    }
    text += command[i];
  }
  return text;
}

// One shell word made only of quoted parts ('...', "...", \c), as ShellQuoted writes it; the
// word's value and where it ends, or nullopt when the text starts otherwise.
std::optional<std::string> QuotedWord(const std::string& text, size_t& at) {
  // The three quote forms are read one after another. Single quotes are taken literally. Double
  // quotes turn the word down if they hold "$" or "`", and inside them a backslash only escapes $
  // ` " and backslash. A bare backslash escapes any one character. Example: 'a b'\''c' gives a
  // b'c.
  std::string value;
  bool any = false;
  while (at < text.size() && !IsBlank(text[at])) {
    char c = text[at];
    if (c == '\'') {
      size_t close = text.find('\'', at + 1);
      if (close == std::string::npos) return std::nullopt;
      value += text.substr(at + 1, close - at - 1);
      at = close + 1;
    } else if (c == '"') {
      ++at;
      while (at < text.size() && text[at] != '"') {
        if (text[at] == '$' || text[at] == '`') return std::nullopt;
        if (text[at] == '\\' && at + 1 < text.size() &&
            std::string("$`\"\\").find(text[at + 1]) != std::string::npos)
          ++at;
        value += text[at++];
      }
      if (at >= text.size()) return std::nullopt;
      ++at;
    } else if (c == '\\' && at + 1 < text.size()) {
      value += text[at + 1];
      at += 2;
    } else {
      // Any unquoted plain character turns the word down, so a bare path such as /x/run.sh is not
      // accepted.
      return std::nullopt;
    }
    any = true;
  }
  // No part was read: text started at a blank or at its end.
  if (!any) return std::nullopt;
  return value;
}

}  // namespace

std::string BatchFileProblem(const std::string& batchFile) {
  // The checks run in this order: empty, characters no crontab line can hold, relative, missing,
  // not an executable regular file.
  if (batchFile.empty()) return "Please enter batch file name.";
  if (batchFile.find_first_of("\r\n", 0) != std::string::npos ||
      batchFile.find('\0') != std::string::npos || batchFile.find("\\%") != std::string::npos)
    return "The batch file name \"" + batchFile + "\" cannot be written in a crontab line.";
  if (batchFile.front() != '/')
    return "The batch file name \"" + batchFile + "\" is not a full path.";
  std::error_code error;
  // The error_code overloads do not throw; on an error exists gives false, so an unreadable path
  // is reported as not found.
  if (!std::filesystem::exists(batchFile, error))
    return "Can not find batch file \"" + batchFile + "\".";
  // access checks execute permission for the process's real user; a directory fails the
  // regular-file test first.
  if (!std::filesystem::is_regular_file(batchFile, error) || access(batchFile.c_str(), X_OK) != 0)
    return "The batch file \"" + batchFile + "\" is not executable.";
  return "";
}

std::string ScheduledTaskLine(const TCronSchedule& schedule, const std::string& batchFile) {
  std::string command;
  // Each "%" of the quoted path becomes "\%" so that cron keeps it inside the command. If
  // ShellQuoted gives '/b/50%.sh', the command part is '/b/50\%.sh'.
  for (char c : ShellQuoted(batchFile))
    command += c == '%' ? std::string("\\%") : std::string(1, c);
  // The schedule, the command and the marker are joined by single spaces; ParseScheduledTaskLine
  // reads this exact shape back.
  return schedule.Text() + " " + command + " " + ScheduledTaskMarker;
}

std::optional<TScheduledTask> ParseScheduledTaskLine(const std::string& line) {
  size_t at = SkipBlanks(line, 0);
  // Blank lines and comment lines are never tasks.
  if (at >= line.size() || line[at] == '#') return std::nullopt;
  size_t scheduleStart = at;
  // A line starting with "@" has one schedule word ("@daily"); any other line has five.
  int words = line[at] == '@' ? 1 : TCronSchedule::FieldCount;
  for (int i = 0; i < words; ++i) {
    at = SkipBlanks(line, at);
    // A line that ends before all its schedule words are read is turned down. "PATH=/bin" is one
    // such line.
    if (at >= line.size()) return std::nullopt;
    at = WordEnd(line, at);
  }
  TScheduledTask task;
  task.Schedule = line.substr(scheduleStart, at - scheduleStart);
  // Environment settings are only checked on five-word lines; an "@" word is taken as it stands.
  if (words == TCronSchedule::FieldCount && task.Schedule.find('=') != std::string::npos)
    return std::nullopt;  // an environment line
  std::optional<std::string> command = CronCommandText(line.substr(SkipBlanks(line, at)));
  if (!command) return std::nullopt;
  size_t wordAt = 0;
  std::optional<std::string> file = QuotedWord(*command, wordAt);
  if (!file) return std::nullopt;
  std::string rest = command->substr(SkipBlanks(*command, wordAt));
  while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
  // After the word there must be a blank and then only the marker, trailing blanks aside; a line
  // with anything else after the path is not this program's.
  if (rest != ScheduledTaskMarker || wordAt == SkipBlanks(*command, wordAt)) return std::nullopt;
  task.BatchFile = *file;
  // LineIndex is left at its default 0 here.
  task.Line = line;
  return task;
}
