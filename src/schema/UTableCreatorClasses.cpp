// Registration of the table creators, and their creation by kind for the database object factory.
#include "schema/UTableCreatorClasses.h"

#include <mutex>

#include "database/UClassRegistry.h"
#include "database/UDBObjectFactory.h"
#include "platform/UStrings.h"
#include "schema/UDBFieldTypeMap.h"
#include "schema/UMsSqlTableCreator.h"
#include "schema/UPostgresNativeTableCreator.h"
#include "schema/UPostgresTableCreator.h"

void RegisterTableCreatorClasses() {
  // call_once registers both classes exactly once, even when the first calls come from several
  // threads at the same time.
  static std::once_flag once;
  std::call_once(once, [] {
    TClassRegistry::RegisterClass<TTableCreator, TMsSqlTableCreator>(
        "UMsSqlTableCreator.TMsSqlTableCreator");
    TClassRegistry::RegisterClass<TTableCreator, TPostgresTableCreator>(
        "UPostgresTableCreator.TPostgresTableCreator");
  });
}

std::unique_ptr<TTableCreator> TDBObjectFactory::NewTableCreator(const std::string& kind) {
  // Registration comes first, so the name lookup below can find the creator classes.
  RegisterTableCreatorClasses();
  return TClassRegistry::CreateByName<TTableCreator>(
      TClassRegistry::QualifiedClassName(kind, "TableCreator"), "TTableCreator");
}

std::unique_ptr<TTableCreator> NewStyledTableCreator(const std::string& kind, TTableStyle style) {
  // Only the Native style on a kind that selects as postgres gets the native creator. Every other
  // combination goes through the factory.
  if (style == TTableStyle::Native && DBTypeSelector(kind) == "postgres")
    return std::make_unique<TPostgresNativeTableCreator>();
  return TDBObjectFactory::NewTableCreator(kind);
}
