// Monotonic tick and the log timestamp.
#include "platform/UClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

double GetTickMs() {
  using namespace std::chrono;
  // The steady clock's epoch is unspecified, so only differences between two ticks mean anything.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::string FormatLogTimestamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  // The milliseconds come from the same `now` as the seconds, so the two parts of the stamp agree.
  int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  // localtime_r fills `local` rather than a shared static buffer.
  localtime_r(&seconds, &local);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d:%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
  return buffer;
}
