// The user's crontab, read and written through the crontab program ("crontab -l", "crontab -"):
// the scheduled batch file runs it holds, adding one and removing one. Every other line
// (comments, environment lines, other jobs) is written back byte for byte. The program is
// $QUILLMOOR_CRONTAB when set (tests point it at a stand-in), else "crontab" from PATH.
#pragma once

#include <string>
#include <vector>

#include "ui/UCronSchedule.h"
#include "ui/UScheduledTaskLine.h"

class TCrontab {
 public:
  static std::string DefaultProgram();
  explicit TCrontab(std::string program = DefaultProgram()) : FProgram(std::move(program)) {}

  const std::string& Program() const { return FProgram; }
  // The crontab as it stands; empty when the user has none. Raises EQuillmoorError when the
  // program is missing or fails.
  std::string ReadText() const;
  void WriteText(const std::string& text) const;

  std::vector<TScheduledTask> Tasks() const;
  // Appends the line that runs the batch file; raises EQuillmoorError with the message of the
  // first invalid field or of the batch file's problem, and writes nothing then.
  void AddTask(const TCronSchedule& schedule, const std::string& batchFile) const;
  // Removes the task's line (found again by its text, in case the crontab changed meanwhile);
  // raises EQuillmoorError when it is no longer there.
  void RemoveTask(const TScheduledTask& task) const;

 private:
  std::string FProgram;
};
