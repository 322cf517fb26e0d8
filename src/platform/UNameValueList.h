// An ordered list of name=value pairs with look-ups that ignore letter case, the shape of many
// option texts and table descriptions ("name=value" lines).
#pragma once

#include <string>
#include <utility>
#include <vector>

class TNameValueList {
 public:
  using TPair = std::pair<std::string, std::string>;

  // The value of the first pair with that name, or the empty text.
  std::string Value(const std::string& name) const;
  bool Contains(const std::string& name) const { return IndexOf(name) >= 0; }
  int IndexOf(const std::string& name) const;
  // Replaces the first pair's value, or appends a new pair.
  void SetValue(const std::string& name, const std::string& value);
  void Add(const std::string& name, const std::string& value) { FPairs.emplace_back(name, value); }
  void Remove(const std::string& name);
  void Clear() { FPairs.clear(); }

  // A value written as -1 / 0; an absent or unreadable value counts as false.
  bool BoolValue(const std::string& name) const;
  void SetBoolValue(const std::string& name, bool value) { SetValue(name, value ? "-1" : "0"); }

  size_t Count() const { return FPairs.size(); }
  bool Empty() const { return FPairs.empty(); }
  const TPair& operator[](size_t index) const { return FPairs[index]; }
  std::vector<TPair>::const_iterator begin() const { return FPairs.begin(); }
  std::vector<TPair>::const_iterator end() const { return FPairs.end(); }
  std::vector<std::string> Names() const;

  // "name=value" lines joined by the separator, and back (a line without "=" is a name with an
  // empty value).
  std::string Text(const std::string& separator = "\r\n") const;
  static TNameValueList FromLines(const std::vector<std::string>& lines);

  bool operator==(const TNameValueList& other) const { return FPairs == other.FPairs; }

 private:
  std::vector<TPair> FPairs;
};
