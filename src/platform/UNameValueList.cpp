// Name=value lists.
#include "platform/UNameValueList.h"

#include "platform/UStrings.h"

// A linear search that ignores case and returns the first match, or -1.
int TNameValueList::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < FPairs.size(); ++i)
    if (SameText(FPairs[i].first, name)) return static_cast<int>(i);
  return -1;
}

std::string TNameValueList::Value(const std::string& name) const {
  int i = IndexOf(name);
  // An absent name and an empty value both give the empty text.
  return i < 0 ? std::string() : FPairs[i].second;
}

void TNameValueList::SetValue(const std::string& name, const std::string& value) {
  int i = IndexOf(name);
  // With duplicate names only the first pair changes; Add, unlike this, always appends.
  if (i < 0)
    FPairs.emplace_back(name, value);
  else
    FPairs[i].second = value;
}

void TNameValueList::Remove(const std::string& name) {
  int i = IndexOf(name);
  // Removes only the first pair with that name.
  if (i >= 0) FPairs.erase(FPairs.begin() + i);
}

bool TNameValueList::BoolValue(const std::string& name) const {
  int value = 0;
  // "-1" and any other non-zero integer read as true; an absent or non-integer value reads as
  // false.
  return TryStrToInt(Value(name), value) && value != 0;
}

std::vector<std::string> TNameValueList::Names() const {
  std::vector<std::string> names;
  names.reserve(FPairs.size());
  for (const auto& pair : FPairs) names.push_back(pair.first);
  return names;
}

std::string TNameValueList::Text(const std::string& separator) const {
  std::string text;
  for (size_t i = 0; i < FPairs.size(); ++i) {
    if (i > 0) text += separator;
    // Names and values are joined as they are, with no escaping.
    text += FPairs[i].first + "=" + FPairs[i].second;
  }
  return text;
}

TNameValueList TNameValueList::FromLines(const std::vector<std::string>& lines) {
  TNameValueList list;
  for (const auto& line : lines) {
    // Splits at the first '=', so "a=b=c" gives name "a" and value "b=c".
    size_t eq = line.find('=');
    if (eq == std::string::npos)
      list.Add(line, "");
    else
      list.Add(line.substr(0, eq), line.substr(eq + 1));
  }
  return list;
}
