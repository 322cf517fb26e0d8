// The two database factory stores.
#include "database/UDBFactoryStore.h"

#include <atomic>

namespace {
std::atomic<TDBObjectFactory*> SourceStore{nullptr};
std::atomic<TDBObjectFactory*> TargetStore{nullptr};
}  // namespace

TDBObjectFactory* SourceDBFactory() { return SourceStore.load(); }
TDBObjectFactory* TargetDBFactory() { return TargetStore.load(); }

void PublishDBFactories(TDBObjectFactory* source, TDBObjectFactory* target) {
  SourceStore.store(source);
  TargetStore.store(target);
}
