// Reading and choosing the table style.
#include "schema/UTableStyle.h"

#include <filesystem>

#include "platform/UIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UUserFolders.h"

namespace {

// The cached config.ini style stays empty until Load runs and is then kept for the process.
std::optional<TTableStyle>& LoadedStyle() {
  static std::optional<TTableStyle> style;
  return style;
}

// Empty unless Override was given a style name.
std::optional<TTableStyle>& OverriddenStyle() {
  static std::optional<TTableStyle> style;
  return style;
}

}  // namespace

std::string TableStyleName(TTableStyle style) {
  return style == TTableStyle::Native ? "native" : "classic";
}

// Worked example: " Native " is trimmed and lower-cased to native, and matches.
std::optional<TTableStyle> ParseTableStyle(const std::string& text) {
  std::string name = LowerCase(TrimBlanks(text));
  if (name == "classic") return TTableStyle::Classic;
  if (name == "native") return TTableStyle::Native;
  return std::nullopt;
}

void TTableStyleSetting::Load() {
  std::string fileName = GetAppDataFolder("Quillmoor") + "config.ini";
  std::string value;
  if (std::filesystem::exists(fileName))
    value = TIniFile(fileName).ReadString("DBImport", "TableStyle", "");
  // A missing file, a missing key and an unknown text all come out as classic. The value is
  // cached, so Default never reads the file again.
  LoadedStyle() = ParseTableStyle(value).value_or(TTableStyle::Classic);
}

void TTableStyleSetting::Override(const std::string& style) {
  if (TrimBlanks(style).empty()) {
    OverriddenStyle().reset();
    return;
  }
  std::optional<TTableStyle> parsed = ParseTableStyle(style);
  if (!parsed)
    throw EQuillmoorError("table_style must be classic or native, not \"" + style + "\"");
  OverriddenStyle() = parsed;
}

TTableStyle TTableStyleSetting::Default() {
  // The override is checked before loading, so with an override the settings file is never read.
  if (OverriddenStyle()) return *OverriddenStyle();
  if (!LoadedStyle()) Load();
  return *LoadedStyle();
}

TTableStyle TTableStyleSetting::ForSession(const std::string& sessionValue) {
  if (OverriddenStyle()) return *OverriddenStyle();
  // A session text that names no style falls back to Default instead of raising, unlike Override.
  if (std::optional<TTableStyle> style = ParseTableStyle(sessionValue)) return *style;
  return Default();
}
