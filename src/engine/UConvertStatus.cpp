// Status of the item being converted.
#include "engine/UConvertStatus.h"

#include "platform/UClock.h"

void TConvertStatus::Start() {
  Converted = 0;
  ErrorCount = 0;
  StopReason.clear();
  LastError.clear();
  StartTick = GetTickMs();
  Raise(OnStart);
}

void TConvertStatus::End() {
  EndTick = GetTickMs();
  Raise(OnEnd);
}

// Reads the clock rather than EndTick, so it keeps growing after End; EndTick minus StartTick is
// the run's length.
double TConvertStatus::Elapsed() const { return GetTickMs() - StartTick; }
