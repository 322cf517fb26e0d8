// The base of every persisted option object: it writes itself into a section of a session file,
// reads itself back, compares itself with another object of its class, refreshes derived state
// after loading, and describes itself for the log.
#pragma once

#include <string>
#include <typeinfo>

class TDataConvertModel {
 public:
  virtual ~TDataConvertModel() = default;

  virtual void SaveToFile(const std::string& fileName, const std::string& section) = 0;
  virtual void LoadFromFile(const std::string& fileName, const std::string& section) = 0;
  // Raises EInvalidCast when the other object is of another class.
  virtual bool SameAs(const TDataConvertModel& other) const = 0;
  virtual void AfterLoad() {}
  virtual std::string Describe() const { return "DataConvertModel class " + ClassName(); }

  virtual std::string ClassName() const = 0;

  // The session section of an arbitrary session file: "Load", "Unload", "Import", "Export" or
  // "Convert" by the first of "[load]", "[unload]", ... the file contains; empty when none.
  static std::string GetSectionName(const std::string& fileName);

 protected:
  // The other object as this object's class, or EInvalidCast.
  template <typename T>
  static const T& SameClass(const T& self, const TDataConvertModel& other) {
    const T* same = dynamic_cast<const T*>(&other);
    if (same == nullptr || typeid(*same) != typeid(self))
      ThrowInvalidCast(self.ClassName(), other.ClassName());
    return *same;
  }

 private:
  [[noreturn]] static void ThrowInvalidCast(const std::string& mine, const std::string& other);
};
