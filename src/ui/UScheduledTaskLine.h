// The crontab line of a scheduled batch file run:
//   <five time fields> <batch file as one shell word> # Quillmoor batch file
// The closing comment marks the lines this program wrote, so that the tasks list never takes in
// the user's other jobs. Cron turns an unescaped "%" of a command into a line break, so a "%" of
// the path is written as "\%".
#pragma once

#include <optional>
#include <string>

#include "ui/UCronSchedule.h"

inline constexpr const char* ScheduledTaskMarker = "# Quillmoor batch file";

struct TScheduledTask {
  std::string Schedule;   // the time fields as written ("0 2 * * *") or a "@daily" style word
  std::string BatchFile;  // the path the line runs
  size_t LineIndex = 0;   // where the line stands in the crontab (0 = first line)
  std::string Line;       // the line as it stands, without its line break
};

// Why the batch file cannot be scheduled (empty when it can): no name, not a full path, missing,
// not an executable file, or a name no crontab line can hold.
std::string BatchFileProblem(const std::string& batchFile);
// The line for a valid schedule and batch file.
std::string ScheduledTaskLine(const TCronSchedule& schedule, const std::string& batchFile);
// The task a crontab line holds; nullopt for every line this program did not write.
std::optional<TScheduledTask> ParseScheduledTaskLine(const std::string& line);
