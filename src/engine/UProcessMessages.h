// The hook through which long work on the main thread lets the windows process pending events
// (repaints, the Stop button). The windowed run installs it; the command-line run leaves it empty,
// so the engine never depends on a window library.
#pragma once

#include <functional>

using TProcessMessagesHook = std::function<void()>;

// Installs the hook (an empty function removes it).
void SetProcessMessagesHook(TProcessMessagesHook hook);
// Runs the installed hook, if any, when called on the thread that installed it.
void ProcessMessages();
