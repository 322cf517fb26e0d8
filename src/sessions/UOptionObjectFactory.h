// What the set and item-map option objects need from a session factory: the inner option objects
// of a source, destination or column kind. The session factories above this layer implement it,
// so the option models never depend on the sessions that own them.
#pragma once

#include <memory>
#include <string>

class TSourceOptions;
class TSourceSetChoiceOptions;
class TDestOptions;
class TDestSetContainOptions;
class TItemMapSourceColumnOptions;
class TItemMapDestColumnOptions;

class TOptionObjectFactory {
 public:
  virtual ~TOptionObjectFactory() = default;

  virtual std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& sourceType) = 0;
  virtual std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(
      const std::string& itemType) = 0;
  virtual std::unique_ptr<TDestOptions> NewDestOptions(const std::string& destType) = 0;
  virtual std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(
      const std::string& itemType) = 0;
  virtual std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(
      const std::string& sourceType) = 0;
  virtual std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(
      const std::string& destType) = 0;

 protected:
  TOptionObjectFactory() = default;
  TOptionObjectFactory(const TOptionObjectFactory&) = delete;
  TOptionObjectFactory& operator=(const TOptionObjectFactory&) = delete;
};
