// Lets long work on the main thread (the record loop, long scripts) keep the windows alive: the
// windowed run installs a process-messages hook that handles pending events, but at most once per
// interval, so that a run of a million records does not spend its time repainting.
#pragma once

#include <chrono>
#include <functional>

class TThrottledEventPump {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  explicit TThrottledEventPump(
      std::function<void()> processEvents,
      std::chrono::milliseconds interval = std::chrono::milliseconds(50),
      TClock clock = [] { return std::chrono::steady_clock::now(); });

  // Processes pending events when the interval has passed since the last time it did.
  void operator()();

 private:
  std::function<void()> FProcessEvents;
  std::chrono::milliseconds FInterval;
  TClock FClock;
  std::chrono::steady_clock::time_point FLast;
  bool FFirst = true;
};

// Installs the throttled pump over QCoreApplication::processEvents as the process-messages hook.
void InstallEventPump();
// Removes it.
void RemoveEventPump();
