// The user's crontab.
#include "ui/UCrontab.h"

#include <cstdlib>

#include "platform/UProgramRun.h"
#include "platform/UStrings.h"

namespace {

// The lines without their line breaks; a final line without one is still a line.
std::vector<std::string> SplitLines(const std::string& text) {
  // For "a\nb\n" this gives "a" and "b" with no empty third line, while "a\n\nb" keeps the empty
  // middle line; the indexes therefore match the line numbering RemoveTask builds from the same
  // text.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string TCrontab::DefaultProgram() {
  // An empty variable counts as unset and falls back to "crontab".
  const char* program = std::getenv("QUILLMOOR_CRONTAB");
  return program != nullptr && *program != '\0' ? program : "crontab";
}

namespace {

// The program's own words, or its exit code when it said nothing.
std::string FailureText(const std::string& program, const std::string& argument,
                        const TProgramRunResult& result) {
  std::string text = TrimBlanks(result.ErrorOutput);
  if (!text.empty()) return text;
  return "\"" + program + " " + argument + "\" ended with exit code " +
         std::to_string(result.ExitCode) + ".";
}

TProgramRunResult RunCrontab(const std::string& program, const std::string& argument,
                             const std::string& input) {
  try {
    // Only a program that cannot be started becomes an error here; a run that ends with a nonzero
    // exit code comes back as a result for the caller to judge.
    return RunProgram(program, {argument}, input);
  } catch (const EProgramNotFound&) {
    throw EQuillmoorError("Scheduled tasks need the program \"" + program +
                          "\", which cannot be run. Install the Debian package \"cron\".");
  }
}

}  // namespace

std::string TCrontab::ReadText() const {
  TProgramRunResult result = RunCrontab(FProgram, "-l", "");
  if (result.ExitCode == 0) return result.Output;
  // "no crontab for <user>": the user has not scheduled anything yet.
  if (result.ExitCode == 1 && result.ErrorOutput.rfind("no crontab for ", 0) == 0) return "";
  throw EQuillmoorError("Cannot read the crontab: " + FailureText(FProgram, "-l", result));
}

void TCrontab::WriteText(const std::string& text) const {
  // "-" makes crontab read the new table from standard input, and the new table replaces the whole
  // old one with text.
  TProgramRunResult result = RunCrontab(FProgram, "-", text);
  if (result.ExitCode != 0)
    throw EQuillmoorError("Cannot write the crontab: " + FailureText(FProgram, "-", result));
}

std::vector<TScheduledTask> TCrontab::Tasks() const {
  std::vector<TScheduledTask> tasks;
  std::vector<std::string> lines = SplitLines(ReadText());
  for (size_t i = 0; i < lines.size(); ++i) {
    std::optional<TScheduledTask> task = ParseScheduledTaskLine(lines[i]);
    if (!task) continue;
    // LineIndex is the position among all lines, including comments and blanks; RemoveTask tries
    // this position first.
    task->LineIndex = i;
    tasks.push_back(*task);
  }
  return tasks;
}

void TCrontab::AddTask(const TCronSchedule& schedule, const std::string& batchFile) const {
  std::string message;
  // Both checks run before the crontab is read, so an invalid schedule or batch file leaves the
  // crontab unread and unwritten.
  if (schedule.InvalidField(message) >= 0) throw EQuillmoorError(message);
  message = BatchFileProblem(batchFile);
  if (!message.empty()) throw EQuillmoorError(message);
  std::string text = ReadText();
  // cron ignores a last line without its line break.
  if (!text.empty() && text.back() != '\n') text += '\n';
  WriteText(text + ScheduledTaskLine(schedule, batchFile) + "\n");
}

void TCrontab::RemoveTask(const TScheduledTask& task) const {
  std::string text = ReadText();
  std::vector<size_t> starts;  // where each line starts
  // starts holds the first offset of each line: for "a\nb\nc" it is 0, 2, 4, which is the same
  // splitting SplitLines uses.
  for (size_t start = 0; start < text.size();) {
    starts.push_back(start);
    size_t end = text.find('\n', start);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  auto lineAt = [&](size_t i) {
    size_t end = text.find('\n', starts[i]);
    return text.substr(starts[i], (end == std::string::npos ? text.size() : end) - starts[i]);
  };
  size_t found = starts.size();
  // The remembered index is used only while its text still matches; otherwise the first line with
  // the same text is taken, so a crontab changed since Tasks was read does not lose the wrong
  // line.
  if (task.LineIndex < starts.size() && lineAt(task.LineIndex) == task.Line) found = task.LineIndex;
  for (size_t i = 0; found == starts.size() && i < starts.size(); ++i)
    if (lineAt(i) == task.Line) found = i;
  if (found == starts.size())
    throw EQuillmoorError("The scheduled task \"" + task.Line + "\" is no longer in the crontab.");
  // The cut runs to the next line's start and so takes the line break with it: removing index 1
  // from "a\nb\nc" keeps "a\n" and "c", which gives "a\nc".
  size_t end = found + 1 < starts.size() ? starts[found + 1] : text.size();
  WriteText(text.substr(0, starts[found]) + text.substr(end));
}
