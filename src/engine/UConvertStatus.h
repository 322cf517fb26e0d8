// The status of the item being converted: counts, times, the last failure, and the five events an
// outputer binds to follow the run.
#pragma once

#include <functional>
#include <string>

class TConvertStatus {
 public:
  using TEvent = std::function<void()>;

  TEvent OnStart, OnEnd, OnError, OnStop, OnProgress;
  // Something the user should know about how the item runs (Notice), neither a failure nor a
  // stop: for example that its rows are written in a slower way than asked for, and why.
  TEvent OnNotice;

  int Total = 0;  // rows the reader reports; -1 when unknown
  int Converted = 0;
  int ErrorCount = 0;
  double StartTick = 0;
  double EndTick = 0;
  std::string StopReason;
  std::string LastError;
  std::string SourceDesc;
  std::string DestDesc;
  std::string Notice;

  // Resets the counts and the failure texts, stamps the start, raises OnStart. Total and the
  // descriptions stay as they are.
  void Start();
  // Stamps the end and raises OnEnd.
  void End();
  // Milliseconds since Start.
  double Elapsed() const;

  void DoError() { Raise(OnError); }
  void DoStop() { Raise(OnStop); }
  void DoProgress() { Raise(OnProgress); }
  void DoNotice() { Raise(OnNotice); }

 private:
  static void Raise(const TEvent& event) {
    if (event) event();
  }
};
