// The run-mode flag.
#include "engine/URunMode.h"

namespace {
// One value for the whole process; false until SetWindowedRun changes it.
bool gWindowedRun = false;
}

void SetWindowedRun(bool windowed) { gWindowedRun = windowed; }
bool IsWindowedRun() { return gWindowedRun; }
