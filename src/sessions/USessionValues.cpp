// Session values checked when read.
#include "sessions/USessionValues.h"

#include "platform/UIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

namespace {

// Marked noreturn so ReadCheckedChoice may end on it. A message reads like "Invalid session value
// [Load] Rows=-5: expected a whole number from 0 to 100".
[[noreturn]] void Refuse(const std::string& section, const std::string& key,
                         const std::string& value, const std::string& expected) {
  throw EQuillmoorError("Invalid session value [" + section + "] " + key + "=" + value + ": " +
                        expected);
}

}  // namespace

int ReadCheckedInteger(const TIniFile& ini, const std::string& section, const std::string& key,
                       int defaultValue, int minimum, int maximum, bool emptyIsDefault) {
  std::string text = TrimBlanks(ini.ReadString(section, key, ""));
  // With emptyIsDefault false, a key that is present but empty does not get the default and goes
  // on to the integer check.
  if (text.empty() && (emptyIsDefault || !ini.ValueExists(section, key))) return defaultValue;
  int value = 0;
  // Both bounds are allowed: with minimum 0 and maximum 100, 0 and 100 pass and 101 is refused.
  if (!TryStrToInt(text, value) || value < minimum || value > maximum)
    Refuse(section, key, text,
           "expected a whole number from " + std::to_string(minimum) + " to " +
               std::to_string(maximum));
  return value;
}

std::string ReadCheckedChoice(const TIniFile& ini, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              const std::vector<std::string>& allowed) {
  std::string text = TrimBlanks(ini.ReadString(section, key, ""));
  if (text.empty()) return defaultValue;
  // Returns the text as stored, so "load" matched against "Load" comes back as "load".
  for (const std::string& value : allowed)
    if (SameText(text, value)) return text;
  std::string list;
  for (const std::string& value : allowed) list += (list.empty() ? "" : ", ") + value;
  Refuse(section, key, text, "expected one of " + list);
}
