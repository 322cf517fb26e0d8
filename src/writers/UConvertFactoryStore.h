// The process-wide stores of the two conversion object factories: written once by the application
// object when it starts (and cleared when it frees them), read by the option objects that create
// readers and writers. The application owns the factories; either may be absent.
//
// A thread that runs items beside others reads and writes on connections of its own: while a
// TThreadConvertFactories lives on it, the stores answer that thread with its own factories.
#pragma once

class TDBConvertObjectFactory;

TDBConvertObjectFactory* SourceConvertFactory();
TDBConvertObjectFactory* TargetConvertFactory();
void PublishConvertFactories(TDBConvertObjectFactory* source, TDBConvertObjectFactory* target);

// The calling thread's own factories (not owned) for the object's lifetime.
class TThreadConvertFactories {
 public:
  TThreadConvertFactories(TDBConvertObjectFactory* source, TDBConvertObjectFactory* target);
  ~TThreadConvertFactories();
  TThreadConvertFactories(const TThreadConvertFactories&) = delete;
  TThreadConvertFactories& operator=(const TThreadConvertFactories&) = delete;

 private:
  TDBConvertObjectFactory* FPreviousSource;
  TDBConvertObjectFactory* FPreviousTarget;
  bool FPreviousSet;
};
