// The process-wide message-processing hook.
#include "engine/UProcessMessages.h"

#include <mutex>
#include <thread>
#include <utility>

namespace {
struct TInstalledHook {
  std::mutex Lock;
  TProcessMessagesHook Hook;
  std::thread::id Thread;  // the thread that installed it: the only one that may process events
};

TInstalledHook& Installed() {
  static TInstalledHook installed;
  return installed;
}
}  // namespace

void SetProcessMessagesHook(TProcessMessagesHook hook) {
  TInstalledHook& installed = Installed();
  std::lock_guard<std::mutex> guard(installed.Lock);
  installed.Hook = std::move(hook);
  installed.Thread = std::this_thread::get_id();
}

void ProcessMessages() {
  TInstalledHook& installed = Installed();
  TProcessMessagesHook hook;
  {
    std::lock_guard<std::mutex> guard(installed.Lock);
    // Items running on threads of their own leave the windows' events to the thread that owns
    // them.
    if (!installed.Hook || installed.Thread != std::this_thread::get_id()) return;
    hook = installed.Hook;
  }
  hook();
}
