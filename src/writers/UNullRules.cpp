// The null rules and their setting.
#include "writers/UNullRules.h"

#include <filesystem>

#include "parsing/UNullTexts.h"
#include "platform/UIniFile.h"
#include "platform/UUserFolders.h"

namespace {

// Function-local statics hold the cached file setting; nullopt means the file has not been read
// yet.
std::optional<bool>& LoadedSetting() {
  static std::optional<bool> enabled;
  return enabled;
}

// The test override; nullopt means no override, and Enabled falls back to the file's setting.
std::optional<bool>& OverriddenSetting() {
  static std::optional<bool> enabled;
  return enabled;
}

// "00:00", "00:00:00" or "00:00:00.000…" at the start of text; the length read, or 0.
size_t MidnightLength(std::string_view text) {
  // Examples: "00:00" gives 5, "00:00:00.000" gives 12, "00:00:01" gives 0, and "00:00:00." gives
  // 0 because a dot needs at least one zero.
  if (text.substr(0, 5) != "00:00") return 0;
  if (text.size() == 5 || text[5] != ':') return 5;
  if (text.substr(5, 3) != ":00") return 0;
  size_t end = 8;
  if (end < text.size() && text[end] == '.') {
    size_t zeros = end + 1;
    while (zeros < text.size() && text[zeros] == '0') ++zeros;
    if (zeros == end + 1) return 0;
    end = zeros;
  }
  return end;
}

// A zero offset: "Z", "+00", "+00:00" or "+0000" (or with "-"), with or without a blank before it.
bool IsZeroOffset(std::string_view text) {
  // At most one blank is skipped; "+00" and "-0000" are accepted, "+01" is not.
  if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text == "Z") return true;
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  text.remove_prefix(1);
  return text == "00" || text == "00:00" || text == "0000";
}

}  // namespace

// A missing file counts as off. The result is cached until Load runs again.
void TNullRulesSetting::Load() {
  std::string fileName = GetAppDataFolder("Quillmoor") + "config.ini";
  bool enabled = false;
  if (std::filesystem::exists(fileName))
    enabled = TIniFile(fileName).ReadBool("DBImport", "NullTexts", false);
  LoadedSetting() = enabled;
}

void TNullRulesSetting::Override(std::optional<bool> enabled) { OverriddenSetting() = enabled; }

// An override wins over the file. The file is read only when nothing is cached yet.
bool TNullRulesSetting::Enabled() {
  if (OverriddenSetting()) return *OverriddenSetting();
  if (!LoadedSetting()) Load();
  return *LoadedSetting();
}

// "1900-01-01" and "1899-12-31T00:00:00.000+00:00" are null dates; "1900-01-01 00:00:01" and
// "1900-01-01X" are not.
bool IsNullDateValue(std::string_view text) {
  if (text.size() < 10) return false;
  std::string_view date = text.substr(0, 10);
  if (date != "1899-12-31" && date != "1900-01-01") return false;
  std::string_view rest = text.substr(10);
  if (rest.empty()) return true;
  if (rest.front() != ' ' && rest.front() != 'T') return false;
  rest.remove_prefix(1);
  size_t midnight = MidnightLength(rest);
  if (midnight == 0) return false;
  rest.remove_prefix(midnight);
  return rest.empty() || IsZeroOffset(rest);
}

// Text that is not a NULL word is never turned to NULL here. With the rules on, the type does not
// matter.
bool IsNullWordFor(TFieldType type, std::string_view text) {
  if (!IsNullWord(text)) return false;
  if (TNullRulesSetting::Enabled()) return true;
  return IsNumericType(type) || type == ftBoolean || IsDateTimeType(type);
}
