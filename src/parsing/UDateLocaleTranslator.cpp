// Locale word translation for date texts.
#include "parsing/UDateLocaleTranslator.h"

#include "platform/UStrings.h"

namespace {

// Translates the user locale's month names and morning/afternoon designators in date texts into
// English forms and reads single words as month or AM/PM numbers, using locale facts copied in
// when the translator is constructed. The Translate methods and MonthToNumber rewrite a text by
// replacing the first occurrence of each word and skip any word the locale leaves empty.
// MonthNumberOf and AmPmOf compare one whole word with both the locale's words and the English
// ones.
const std::array<const char*, 12> kEnglishAbbreviations = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
const std::array<const char*, 12> kEnglishNames = {"january",   "february", "march",    "april",
                                                   "may",       "june",     "july",     "august",
                                                   "september", "october",  "november", "december"};

// Replaces the first occurrence; an empty "from" (a locale without the word) changes nothing.
bool ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return false;
  size_t hit = text.find(from);
  if (hit == std::string::npos) return false;
  text.replace(hit, from.size(), to);
  return true;
}

bool Contains(std::string_view text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}

std::string_view WithoutFinalDot(std::string_view word) {
  if (!word.empty() && word.back() == '.') word.remove_suffix(1);
  return word;
}

}  // namespace

TDateLocaleTranslator::TDateLocaleTranslator() : TDateLocaleTranslator(UserLocaleFacts()) {}

TDateLocaleTranslator::TDateLocaleTranslator(const TLocaleFacts& facts)
    : FAmDesignator(facts.TimeAMString),
      FPmDesignator(facts.TimePMString),
      FShortMonthNames(facts.ShortMonthNames),
      FLongMonthNames(facts.LongMonthNames) {}

bool TDateLocaleTranslator::HasLocaleAmPm(std::string_view text) const {
  return Contains(text, FAmDesignator) || Contains(text, FPmDesignator);
}

std::string TDateLocaleTranslator::TranslateAmPm(std::string text) const {
  ReplaceFirst(text, FAmDesignator, "AM");
  ReplaceFirst(text, FPmDesignator, "PM");
  return text;
}

bool TDateLocaleTranslator::HasLocaleMonth(std::string_view text) const {
  for (const std::string& name : FShortMonthNames)
    if (Contains(text, name)) return true;
  return false;
}

std::string TDateLocaleTranslator::TranslateMonth(std::string text) const {
  // Months are replaced from January to December, each at most once, so a second occurrence of the
  // same month name stays untranslated.
  for (int m = 0; m < 12; ++m) ReplaceFirst(text, FShortMonthNames[m], kEnglishAbbreviations[m]);
  return text;
}

std::string TDateLocaleTranslator::MonthToNumber(std::string text) const {
  // Lower-casing after translation lets the English abbreviations match whatever letter case the
  // locale names had. With English facts, "Mar 5" becomes "mar 5" and then "3 5".
  text = LowerCase(TranslateMonth(std::move(text)));
  for (int m = 0; m < 12; ++m) ReplaceFirst(text, kEnglishAbbreviations[m], std::to_string(m + 1));
  return text;
}

int TDateLocaleTranslator::MonthNumberOf(std::string_view word) const {
  if (word.empty()) return 0;
  std::string_view bare = WithoutFinalDot(word);
  for (int m = 0; m < 12; ++m) {
    // The locale's short name is compared both as written and without a final dot, so a facts
    // entry such as "févr." matches "févr" and "févr.".
    if (SameText(bare, kEnglishAbbreviations[m]) || SameText(bare, kEnglishNames[m]) ||
        (!FShortMonthNames[m].empty() && (SameText(word, FShortMonthNames[m]) ||
                                          SameText(bare, WithoutFinalDot(FShortMonthNames[m])))) ||
        (!FLongMonthNames[m].empty() && SameText(bare, FLongMonthNames[m])))
      return m + 1;
  }
  // "sept" is tried only after none of the twelve months has matched.
  if (SameText(bare, "sept")) return 9;
  return 0;
}

int TDateLocaleTranslator::AmPmOf(std::string_view word) const {
  if (word.empty()) return 0;
  // The locale's designators are compared first, with the word as written, dots included.
  if (!FAmDesignator.empty() && SameText(word, FAmDesignator)) return 1;
  if (!FPmDesignator.empty() && SameText(word, FPmDesignator)) return 2;
  // Dots are dropped before the English comparison, so "a.m." and "A.M" count as morning and "p."
  // as afternoon.
  std::string letters;
  for (char c : word)
    if (c != '.') letters += c;
  if (SameText(letters, "AM") || SameText(letters, "A")) return 1;
  if (SameText(letters, "PM") || SameText(letters, "P")) return 2;
  return 0;
}
