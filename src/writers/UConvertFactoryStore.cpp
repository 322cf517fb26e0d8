// The two conversion factory stores.
#include "writers/UConvertFactoryStore.h"

#include <atomic>

namespace {
std::atomic<TDBConvertObjectFactory*> SourceStore{nullptr};
std::atomic<TDBConvertObjectFactory*> TargetStore{nullptr};

// A thread's own factories, when it has them.
thread_local bool tThreadSet = false;
thread_local TDBConvertObjectFactory* tThreadSource = nullptr;
thread_local TDBConvertObjectFactory* tThreadTarget = nullptr;
}  // namespace

TDBConvertObjectFactory* SourceConvertFactory() {
  return tThreadSet ? tThreadSource : SourceStore.load();
}

TDBConvertObjectFactory* TargetConvertFactory() {
  return tThreadSet ? tThreadTarget : TargetStore.load();
}

void PublishConvertFactories(TDBConvertObjectFactory* source, TDBConvertObjectFactory* target) {
  SourceStore.store(source);
  TargetStore.store(target);
}

TThreadConvertFactories::TThreadConvertFactories(TDBConvertObjectFactory* source,
                                                 TDBConvertObjectFactory* target)
    : FPreviousSource(tThreadSource), FPreviousTarget(tThreadTarget), FPreviousSet(tThreadSet) {
  tThreadSource = source;
  tThreadTarget = target;
  tThreadSet = true;
}

TThreadConvertFactories::~TThreadConvertFactories() {
  tThreadSource = FPreviousSource;
  tThreadTarget = FPreviousTarget;
  tThreadSet = FPreviousSet;
}
