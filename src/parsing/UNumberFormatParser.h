// Classifies the shape of a numeric text once per column (decimal comma, truth word,
// hexadecimal, dollar amount, NumberInt(…)/NumberLong(…), plain) and turns every value of the
// column into a plain number text for the destination.
#pragma once

#include <string>
#include <string_view>

#include "platform/ULocaleFacts.h"

// The kinds of number text, in this order (the names appear in the debug log).
enum TNumberFormat {
  nfUndefined,
  nfNethedland,
  nfBoolean,
  nfHex,
  nfDollar,
  nfNumberInt,
  nfNumberLong,
  nfNormal,
};

// "nfUndefined" … "nfNormal".
std::string NumberFormatName(TNumberFormat kind);

class TNumberFormatParser {
 public:
  // The decimal separator of the user's locale, read now.
  TNumberFormatParser();
  explicit TNumberFormatParser(const TLocaleFacts& locale);

  // The kind of a text (blanks and one level of quotes around it do not count):
  // nfNethedland for a trailing "-" or a decimal comma (1,5  1.234,56  0,125; 1,234 only under a
  // decimal-comma locale; never when a "." follows the comma, as in 1,234.56), nfBoolean for
  // true/false/y/n/yes/no/是/否, nfHex for digits and A-F with at least one letter, nfDollar
  // for a leading "$" or "US$", nfNumberInt / nfNumberLong for those leading words, else nfNormal.
  TNumberFormat DetectNumberFormat(std::string_view text) const;

  // The number text of a value of a column of the given kind. Target "SQL" (any text other
  // than "DB") gives "." as the decimal point and no thousands separators, for SQL text; target
  // "DB" gives the same with the locale's decimal separator, for the strategies that read numbers
  // with it. Truth words give 1 or 0, hexadecimal digits their exact decimal value. Fails with
  // EConvertError for hexadecimal digits beyond a signed 64-bit integer.
  std::string ConvertNumberText(std::string_view text, TNumberFormat kind,
                                std::string_view target) const;

  const std::string& DecimalSeparator() const { return FDecimalSeparator; }

 private:
  std::string FDecimalSeparator;
};
