// The two conversion factory stores.
#include "writers/UConvertFactoryStore.h"

#include <atomic>

namespace {
std::atomic<TDBConvertObjectFactory*> SourceStore{nullptr};
std::atomic<TDBConvertObjectFactory*> TargetStore{nullptr};
}  // namespace

TDBConvertObjectFactory* SourceConvertFactory() { return SourceStore.load(); }
TDBConvertObjectFactory* TargetConvertFactory() { return TargetStore.load(); }

void PublishConvertFactories(TDBConvertObjectFactory* source, TDBConvertObjectFactory* target) {
  SourceStore.store(source);
  TargetStore.store(target);
}
