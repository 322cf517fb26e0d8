// The throttled process-messages hook of the windowed run.
#include "ui/UEventPump.h"

#include <QCoreApplication>

#include "engine/UProcessMessages.h"

TThrottledEventPump::TThrottledEventPump(std::function<void()> processEvents,
                                         std::chrono::milliseconds interval, TClock clock)
    : FProcessEvents(std::move(processEvents)), FInterval(interval), FClock(std::move(clock)) {}

// The first call always processes. After that, with the 50 ms default, a call 30 ms after the last
// processing returns at once, and one 60 ms after processes and restarts the interval.
void TThrottledEventPump::operator()() {
  auto now = FClock();
  if (!FFirst && now - FLast < FInterval) return;
  FFirst = false;
  FLast = now;
  FProcessEvents();
}

void InstallEventPump() {
  // Holding the pump by shared pointer lets every copy of the hook share one throttle state.
  auto pump = std::make_shared<TThrottledEventPump>([] { QCoreApplication::processEvents(); });
  SetProcessMessagesHook([pump] { (*pump)(); });
}

void RemoveEventPump() { SetProcessMessagesHook({}); }
