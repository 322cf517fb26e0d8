// Reaching a logged-on side's dictionary.
#include "sessions/UDBSideAccess.h"

#include "dac/UUniConnection.h"
#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"

// The null check comes first, so a missing factory never has its connection asked; a factory whose
// connection is closed also gives no dictionary.
TDBDictionary* ConnectedDictionary(TDBObjectFactory* factory) {
  if (factory == nullptr || !factory->GetConnection().Connected()) return nullptr;
  return &factory->GetDBDictionary();
}
