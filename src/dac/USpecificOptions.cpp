// Provider-specific options as name=value texts.
#include "dac/USpecificOptions.h"

#include "platform/UStrings.h"

// The first item whose name matches without regard to case gets the value but keeps its stored
// name and position; a new name is appended, so Items keeps the order of first setting.
void TSpecificOptions::SetValue(const std::string& name, const std::string& value) {
  for (auto& item : FItems)
    if (SameText(item.first, name)) {
      item.second = value;
      return;
    }
  FItems.emplace_back(name, value);
}

std::string TSpecificOptions::GetValue(const std::string& name) const {
  for (const auto& item : FItems)
    if (SameText(item.first, name)) return item.second;
  return {};
}

bool TSpecificOptions::HasValue(const std::string& name) const {
  for (const auto& item : FItems)
    if (SameText(item.first, name)) return true;
  return false;
}

// The value is trimmed first, so " 0 " reads as false and " TRUE " as true; an absent name gives
// an empty text, which falls through to the number check.
bool TSpecificOptions::GetBool(const std::string& name, bool defaultValue) const {
  std::string value = TrimBlanks(GetValue(name));
  if (SameText(value, "true")) return true;
  if (SameText(value, "false")) return false;
  long long number = 0;
  if (TryStrToInt64(value, number)) return number != 0;
  return defaultValue;
}

int TSpecificOptions::GetInt(const std::string& name, int defaultValue) const {
  return StrToIntDef(GetValue(name), defaultValue);
}
