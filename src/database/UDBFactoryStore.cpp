// The two database factory stores.
#include "database/UDBFactoryStore.h"

#include <atomic>

namespace {
// Process-wide factories set by PublishDBFactories. They are atomics so a reader on another thread
// sees a whole pointer, but the two stores are written one after the other, not together.
std::atomic<TDBObjectFactory*> SourceStore{nullptr};
std::atomic<TDBObjectFactory*> TargetStore{nullptr};

// A thread's own factories, when it has them.
thread_local bool tThreadSet = false;
// These hold meaning only while tThreadSet is true; TThreadDBFactories sets all three.
thread_local TDBObjectFactory* tThreadSource = nullptr;
thread_local TDBObjectFactory* tThreadTarget = nullptr;
}  // namespace

// A thread-local setting wins even when its factory is null.
TDBObjectFactory* SourceDBFactory() { return tThreadSet ? tThreadSource : SourceStore.load(); }
TDBObjectFactory* TargetDBFactory() { return tThreadSet ? tThreadTarget : TargetStore.load(); }

void PublishDBFactories(TDBObjectFactory* source, TDBObjectFactory* target) {
  SourceStore.store(source);
  TargetStore.store(target);
}

TThreadDBFactories::TThreadDBFactories(TDBObjectFactory* source, TDBObjectFactory* target)
    : FPreviousSource(tThreadSource), FPreviousTarget(tThreadTarget), FPreviousSet(tThreadSet) {
  tThreadSource = source;
  tThreadTarget = target;
  tThreadSet = true;
}

TThreadDBFactories::~TThreadDBFactories() {
  tThreadSource = FPreviousSource;
  tThreadTarget = FPreviousTarget;
  tThreadSet = FPreviousSet;
}
