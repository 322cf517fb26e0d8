// The process-wide stores of the two database object factories: written once by the application
// object when it starts (and cleared when it frees them), read by every layer that needs the
// source's or the target's logon, connection, dictionary or SQL executor. The application owns
// the factories; either may be absent and both may be the same object.
//
// A thread that runs items beside others has connections of its own: while a
// TThreadDBFactories lives on it, the stores answer that thread with its own factories.
#pragma once

class TDBObjectFactory;

TDBObjectFactory* SourceDBFactory();
TDBObjectFactory* TargetDBFactory();
void PublishDBFactories(TDBObjectFactory* source, TDBObjectFactory* target);

// The calling thread's own factories (not owned) for the object's lifetime; the process-wide ones
// again afterwards.
class TThreadDBFactories {
 public:
  TThreadDBFactories(TDBObjectFactory* source, TDBObjectFactory* target);
  ~TThreadDBFactories();
  TThreadDBFactories(const TThreadDBFactories&) = delete;
  TThreadDBFactories& operator=(const TThreadDBFactories&) = delete;

 private:
  TDBObjectFactory* FPreviousSource;
  TDBObjectFactory* FPreviousTarget;
  bool FPreviousSet;
};
