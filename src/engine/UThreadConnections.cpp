// A worker thread's own connections.
#include "engine/UThreadConnections.h"

#include <exception>

#include "database/UDBObjectFactory.h"
#include "readers/UReaderSettings.h"
#include "schema/UDBImportSettings.h"
#include "schema/UTableStyle.h"
#include "writers/UDBConvertObjectFactory.h"
#include "writers/UNullRules.h"
#include "writers/UWriteModeSetting.h"

// Each call makes one setting load now, while only this thread runs; the values returned are not
// used.
void LoadSettingsBeforeThreads() {
  TWriteModeSetting::AppendWriteMode();
  TNullRulesSetting::Enabled();
  TReaderSettings::ReadBuffer();
  TTableStyleSetting::Default();
  TDBImportSettings::DefaultFieldType();
}

TThreadConnections::TThreadConnections() {
  TDBObjectFactory* source = SourceDBFactory();
  TDBObjectFactory* target = TargetDBFactory();
  try {
    if (source != nullptr) FSource = source->NewConnectedLike();
    // When source and target are the same factory, only one connection is opened, and it serves
    // both sides.
    if (target != nullptr && target != source) FTarget = target->NewConnectedLike();
  } catch (const std::exception& e) {
    FFailure = e.what();
    // A failure while opening the target also drops the source connection that was already opened,
    // so the thread is left with neither.
    FSource.reset();
    FTarget.reset();
  }
  // When both sides are the same database, the target side points at the source connection, so
  // FSource alone owns it.
  TDBObjectFactory* ownTarget = target == source ? FSource.get() : FTarget.get();
  FSourceConvert = TDBConvertObjectFactory::For(FSource.get());
  FTargetConvert = TDBConvertObjectFactory::For(ownTarget);
  FDBStores.emplace(FSource.get(), ownTarget);
  FConvertStores.emplace(FSourceConvert.get(), FTargetConvert.get());
}

TThreadConnections::~TThreadConnections() {
  // The stores answer with the process-wide factories again before these go.
  FConvertStores.reset();
  FDBStores.reset();
}
