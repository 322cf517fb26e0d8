// Whether the windowed run is active; set once by the application when its windows start.
#pragma once

void SetWindowedRun(bool windowed);
bool IsWindowedRun();
