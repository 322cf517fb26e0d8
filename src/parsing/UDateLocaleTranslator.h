// Bridges the words that the user's locale writes into date texts (short and long month names,
// morning and afternoon designators) and the English forms the destination database reads.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/ULocaleFacts.h"

class TDateLocaleTranslator {
 public:
  // The user's locale as it is when the translator is created.
  TDateLocaleTranslator();
  explicit TDateLocaleTranslator(const TLocaleFacts& facts);

  // The text contains the locale's morning or afternoon designator (letter case respected).
  bool HasLocaleAmPm(std::string_view text) const;
  // The first morning designator becomes "AM", then the first afternoon designator "PM".
  std::string TranslateAmPm(std::string text) const;
  // The text contains one of the locale's short month names (letter case respected).
  bool HasLocaleMonth(std::string_view text) const;
  // For each month, the first occurrence of the locale's short name becomes "jan" … "dec".
  std::string TranslateMonth(std::string text) const;
  // TranslateMonth, lower case, then each month's first English abbreviation becomes "1" … "12".
  std::string MonthToNumber(std::string text) const;

  // The month (1 to 12) a whole word names: the locale's short or long name, or the English
  // abbreviation or full name, letter case ignored and a final "." allowed; 0 for any other word.
  int MonthNumberOf(std::string_view word) const;
  // 1 for a morning designator (the locale's, AM, A.M. or A), 2 for an afternoon one, else 0.
  int AmPmOf(std::string_view word) const;

 private:
  std::string FAmDesignator;
  std::string FPmDesignator;
  std::array<std::string, 12> FShortMonthNames;
  std::array<std::string, 12> FLongMonthNames;
};
