// The name-to-constructor table behind the class registry.
#include "database/UClassRegistry.h"

#include <map>
#include <mutex>

#include "database/UDBTypeNames.h"
#include "logging/ULogger.h"
#include "platform/UStrings.h"

namespace {

// One registration: the class part of the qualified name, used in cast errors, and the constructor
// kept as std::any because each entry's std::function returns a different base type.
struct TRegistered {
  std::string ClassName;
  bool IsComponent = false;
  std::any Constructor;
};

// Function-local statics are built on first use, so registrations made while other files' statics
// are being initialised find the lock and the table ready.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

// Keyed by the lower-cased qualified name: look-ups ignore letter case like the platform's own.
std::map<std::string, TRegistered>& Classes() {
  static std::map<std::string, TRegistered> classes;
  return classes;
}

}  // namespace

void TClassRegistry::Add(const std::string& qualifiedName, bool isComponent, std::any constructor) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  // operator[] overwrites an existing entry, which is how a second registration of a name replaces
  // the first.
  Classes()[LowerCase(qualifiedName)] =
      TRegistered{TextAfter(qualifiedName, "."), isComponent, std::move(constructor)};
}

TClassRegistry::TFound TClassRegistry::Find(const std::string& qualifiedName) {
  {
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto it = Classes().find(LowerCase(qualifiedName));
    if (it != Classes().end())
      return TFound{it->second.ClassName, it->second.IsComponent, it->second.Constructor};
  }
  // Reached only when the name is absent; the lock is already released here, so logging never runs
  // under it.
  std::string message = "Can not find class type: " + qualifiedName;
  TLog::Global().Error(message);
  throw EQuillmoorError(message);
}

bool TClassRegistry::IsRegistered(const std::string& qualifiedName) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  return Classes().count(LowerCase(qualifiedName)) > 0;
}

std::string TClassRegistry::QualifiedClassName(const std::string& kind, const std::string& role) {
  std::string normalized = NormalizeDBType(kind);
  // With a normalised kind of MsSql and the role DBHelper, this gives
  // UMsSqlDBHelper.TMsSqlDBHelper.
  return "U" + normalized + role + ".T" + normalized + role;
}

std::string TClassRegistry::CastErrorText(const TFound& found,
                                          const std::string& expectedClassName) {
  return "Cast Error: " + std::string(found.IsComponent ? "TComponent" : "TObject") + " to " +
         expectedClassName + ", Real type: " + found.ClassName;
}
