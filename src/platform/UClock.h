// The millisecond tick used for elapsed times, and the local wall-clock time for log stamps.
#pragma once

#include <string>

// Milliseconds of a monotonic clock (steady across changes of the wall clock).
double GetTickMs();

// The current local time as "yyyy-mm-dd hh:mm:ss:zzz" (the log line stamp).
std::string FormatLogTimestamp();
