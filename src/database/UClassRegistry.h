// The class registry: classes that differ by database kind are created by their qualified name,
// unit name + "." + class name (such as "UMsSqlDBHelper.TMsSqlDBHelper"), so that no caller names
// a kind's class directly. Each class is registered under the role base it is created as; asking
// for it as another base fails with a cast error.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "platform/UPlatformError.h"

class TClassRegistry {
 public:
  // Registers TClass (default-constructible, derived from TBase) under its qualified name.
  // Components are the window and provider classes (they are reported as TComponent in cast
  // errors). A second registration of a name replaces the first.
  template <class TBase, class TClass>
  static void RegisterClass(const std::string& qualifiedName, bool isComponent = false) {
    static_assert(std::is_base_of_v<TBase, TClass>);
    TConstructor<TBase> construct = [] { return std::unique_ptr<TBase>(new TClass()); };
    Add(qualifiedName, isComponent, std::any(std::move(construct)));
  }

  // A new instance of the class registered under the name, as expectedClassName (the name of
  // TBase). Raises "Can not find class type: " + name (also logged at error level) for a name
  // that is not registered, and "Cast Error: ..." for a class registered under another base.
  template <class TBase>
  static std::unique_ptr<TBase> CreateByName(const std::string& qualifiedName,
                                             const std::string& expectedClassName) {
    TFound found = Find(qualifiedName);
    if (const auto* construct = std::any_cast<TConstructor<TBase>>(&found.Constructor))
      return (*construct)();
    throw EInvalidCast(CastErrorText(found, expectedClassName));
  }

  static bool IsRegistered(const std::string& qualifiedName);

  // "U" + kind + role + "." + "T" + kind + role, the kind normalised first.
  static std::string QualifiedClassName(const std::string& kind, const std::string& role);

 private:
  template <class TBase>
  using TConstructor = std::function<std::unique_ptr<TBase>()>;

  struct TFound {
    std::string ClassName;
    bool IsComponent = false;
    std::any Constructor;
  };

  static void Add(const std::string& qualifiedName, bool isComponent, std::any constructor);
  static TFound Find(const std::string& qualifiedName);
  static std::string CastErrorText(const TFound& found, const std::string& expectedClassName);
};
