// Canonical value texts for comparing a copy with its source.
#include "database/UValueCanon.h"

#include <cmath>
#include <cstdint>

#include "dac/UDacValueText.h"
#include "dac/UUniField.h"
#include "platform/UStrings.h"

namespace {

// Any of these types on either side makes the pair compare as hex bytes.
bool IsBinary(TFieldType t) {
  return t == ftBytes || t == ftVarBytes || t == ftBlob || t == ftGraphic || t == ftOraBlob ||
         t == ftTypedBinary;
}

// A side that is not a date/time gives 9, so the min in PairColumns takes the date/time side's
// digits; e.g. a 7-digit column against text gives 7.
int FractionDigitsOf(const TUniField& field) {
  TFieldType t = field.GetDataType();
  if (t == ftDate) return 0;
  if (IsDateTimeType(t)) return field.GetFractionDigits();
  return 9;
}

// An exact decimal text without "+", leading zeros, trailing fraction zeros or a negative zero.
std::string NormalDecimal(const std::string& raw) {
  // E.g. "+007.50" gives "7.5" and "-0.000" gives "0", since a negative sign is kept only on a
  // nonzero result.
  std::string text = TrimBlanks(raw);
  bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.erase(0, 1);
  std::string whole = TextBefore(text, ".");
  std::string fraction = text.find('.') != std::string::npos ? TextAfter(text, ".") : "";
  // The min covers an all-zero whole part, where find_first_not_of returns npos and everything is
  // erased.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (whole.empty()) whole = "0";
  std::string result = fraction.empty() ? whole : whole + "." + fraction;
  return negative && result != "0" ? "-" + result : result;
}

// Days from 0001-01-01 (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Counts years from March so a leap day falls at a year's end, with 400-year eras of 146097
  // days; e.g. 2000-03-01 has yoe 0 and doy 0, giving 5 * 146097 = 730485. Both sides use the same
  // count, so equal dates give equal numbers.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe);
}

std::string CanonicalInstant(const TDateTimeParts& p, int digits) {
  // Nanoseconds since the epoch of the day count, in UTC when the value carries an offset; a
  // time of day alone counts from midnight.
  __int128 days = p.Year > 0 ? DaysFromCivil(p.Year, p.Month, p.Day) : 0;
  __int128 ns = ((days * 24 + p.Hour) * 60 + p.Minute) * 60 + p.Second;
  // A value with an offset is moved to UTC; e.g. 10:00 at +02:00 counts as 08:00.
  if (p.HasOffset) ns -= static_cast<__int128>(p.OffsetMinutes) * 60;
  ns = ns * 1000000000 + p.Nanosecond;
  __int128 unit = 1;
  // unit is 10^(9 - digits); with 3 digits it is 10^6, so .1234567 seconds keeps 123.
  for (int i = digits; i < 9; ++i) unit *= 10;
  // Cut, not rounded, as the program cuts the digits a target type cannot hold (rounding would
  // move 23:59:59.9999999 into the next day); values are positive from year 1 on.
  ns /= unit;
  std::string text;
  // __int128 has no std::to_string, so digits are built by hand; the do-while writes "0" for a
  // zero value.
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(ns % 10)));
    ns /= 10;
  } while (ns > 0);
  return text + "/" + std::to_string(digits);
}

}  // namespace

TColumnPair PairColumns(const TUniField& source, const TUniField& target) {
  TFieldType s = source.GetDataType(), t = target.GetDataType();
  TColumnPair pair;
  // The order of tests decides mixed pairs: a GUID on either side wins over binary, binary over
  // boolean, and so on; e.g. a boolean against an integer compares as Boolean, and single against
  // double as Single, the narrower one.
  if (s == ftGuid || t == ftGuid) {
    pair.Kind = TCanonKind::Guid;
  } else if (IsBinary(s) || IsBinary(t)) {
    pair.Kind = TCanonKind::Binary;
  } else if (s == ftBoolean || t == ftBoolean) {
    pair.Kind = TCanonKind::Boolean;
  } else if (IsDateTimeType(s) || IsDateTimeType(t)) {
    pair.Kind = TCanonKind::DateTime;
    pair.FractionDigits = std::min(FractionDigitsOf(source), FractionDigitsOf(target));
  } else if (s == ftSingle || t == ftSingle) {
    pair.Kind = TCanonKind::Single;
  } else if (s == ftFloat || t == ftFloat || s == ftExtended || t == ftExtended) {
    pair.Kind = TCanonKind::Double;
  } else if (IsNumericType(s) || IsNumericType(t)) {
    pair.Kind = TCanonKind::Number;
  }
  return pair;
}

std::string Canonical(const TUniField& field, const TColumnPair& pair) {
  // Tested before the kind, so a NULL gives the same text on both sides whatever the types.
  if (field.IsNull()) return "<NULL>";
  std::string text = field.AsString();
  switch (pair.Kind) {
    case TCanonKind::Text:
      return text;
    case TCanonKind::Guid:
      return UpperCase(text);
    case TCanonKind::Binary:
      return HexEncode(field.AsBytes());
    case TCanonKind::Boolean: {
      if (field.GetDataType() == ftBoolean) return field.AsBoolean() ? "1" : "0";
      std::string lower = LowerCase(TrimBlanks(text));
      // Unrecognised text is returned as is rather than mapped to 1 or 0.
      return lower == "1" || lower == "true" || lower == "t"    ? "1"
             : lower == "0" || lower == "false" || lower == "f" ? "0"
                                                                : text;
    }
    case TCanonKind::Number:
      // A numeric field gives its exact decimal text, so no binary rounding enters the comparison.
      return NormalDecimal(IsNumericType(field.GetDataType()) ? field.AsDecimalText() : text);
    case TCanonKind::Single:
    case TCanonKind::Double: {
      double value = 0;
      if (!ParseDoubleText(TrimBlanks(text), value)) return text;
      // Single passes the value through float, so a double-typed side is compared at the narrower
      // side's precision.
      return pair.Kind == TCanonKind::Single ? FormatFloat(static_cast<float>(value))
                                             : FormatDouble(value);
    }
    case TCanonKind::DateTime: {
      TDateTimeParts parts;
      // A date/time field gives its parts directly; a text side is parsed, and returned unchanged
      // when it does not parse.
      if (IsDateTimeType(field.GetDataType()))
        parts = field.AsDateTimeParts();
      else if (!ParseDateTimeText(TrimBlanks(text), parts))
        return text;
      return CanonicalInstant(parts, pair.FractionDigits);
    }
  }
  return text;
}
