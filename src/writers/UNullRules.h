// The rules that write real values as NULL, and the setting that switches them on: key
// "NullTexts" of section "DBImport" in config.ini of the user's Quillmoor folder. By default
// (the key missing or 0) every value is written as the source holds it; "NullTexts=1" brings back
// the rules older versions always applied: the texts "null" and "(null)" in any column, and the
// null dates 1899-12-31 and 1900-01-01 (also at midnight as date-times) become NULL. NULLIF texts
// a user sets for a field apply either way.
#pragma once

#include <optional>
#include <string_view>

#include "parsing/UFieldTypes.h"

class TNullRulesSetting {
 public:
  // Whether the rules are on; the settings file is read once, on first use.
  static bool Enabled();
  // Reads the settings file again.
  static void Load();
  // Overrides the setting for this process (tests); nullopt restores the file's.
  static void Override(std::optional<bool> enabled);
};

// A null date of the rules: 1899-12-31 or 1900-01-01, alone or at midnight, in any of the shapes
// the source gives a date, a datetime, a datetime2, a smalldatetime or a datetimeoffset (a zero
// fraction of any length, "T" or a blank before the time, an offset of zero).
bool IsNullDateValue(std::string_view text);

// Whether a NULL word ("null", "(null)") is written as NULL in a column of the type: always in
// columns whose values cannot be texts (numbers, truth values, dates and times), where the word
// could not be stored anyway; in every other column only when the rules are on.
bool IsNullWordFor(TFieldType type, std::string_view text);
