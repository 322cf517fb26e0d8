// The process-wide message-processing hook.
#include "engine/UProcessMessages.h"

#include <utility>

namespace {
TProcessMessagesHook& InstalledHook() {
  static TProcessMessagesHook hook;
  return hook;
}
}  // namespace

void SetProcessMessagesHook(TProcessMessagesHook hook) { InstalledHook() = std::move(hook); }

void ProcessMessages() {
  if (const auto& hook = InstalledHook()) hook();
}
