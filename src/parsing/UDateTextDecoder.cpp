// Decoding of matched date texts by group role.
#include "parsing/UDateTextDecoder.h"

#include <charconv>
#include <string>

#include "parsing/UCalendar.h"
#include "platform/UPlatformError.h"

namespace {

// Decodes a regex match of a format table entry into date and time parts. DecodeMatchedDate walks
// the entry's roles alongside the group numbers, reading digit groups with ReadNumber, fraction
// groups with ReadFraction and word groups through the locale translator; each step throws
// EConvertError on text it cannot read. The century, two-digit year, AM/PM word and offset sign
// are held until every group has been read, then combined, and the finished date and time are
// checked before the parts are returned.
int ReadNumber(std::string_view digits, const char* what) {
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    throw EConvertError("Invalid " + std::string(what) + " '" + std::string(digits) +
                        "' in a date and time");
  return value;
}

// Nanoseconds of a run of fraction digits: ".5" is 500 ms, ".0050" 5 ms, ".1234567" 123456700 ns.
int ReadFraction(std::string_view digits, int& digitCount) {
  int value = 0;
  int count = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      throw EConvertError("Invalid fraction of a second '" + std::string(digits) + "'");
    // Only the first nine digits count, which is the nanosecond precision. Later digits are still
    // checked but are dropped, and digitCount reports at most 9.
    if (count < 9) {
      value = value * 10 + (c - '0');
      ++count;
    }
  }
  digitCount = count;
  // Scales the value up to nine digits: "25" gives 25, then seven multiplications give 250000000.
  for (int i = count; i < 9; ++i) value *= 10;
  return value;
}

}  // namespace

TDateTimeParts DecodeMatchedDate(const TDateFormatEntry& entry, const TRegexMatch& match,
                                 const TDateLocaleTranslator& translator) {
  using R = TDateGroupRole;
  TDateTimeParts parts;
  parts.Year = 1900;
  parts.Month = 1;
  parts.Day = 1;
  int century = -1;
  int twoDigitYear = -1;
  int amPm = 0;
  bool offsetNegative = false;
  for (size_t i = 0; i < entry.Roles.size(); ++i) {
    int group = static_cast<int>(i) + 1;
    // Optional groups that did not take part, such as a missing offset minute, leave their part
    // unchanged.
    if (!match.GroupMatched(group)) continue;
    std::string_view value = match.Group(group);
    switch (entry.Roles[i]) {
      case R::None:
        break;
      case R::Year4:
        parts.Year = ReadNumber(value, "year");
        break;
      case R::Year2:
        twoDigitYear = ReadNumber(value, "year");
        break;
      case R::Century:
        century = ReadNumber(value, "year");
        break;
      case R::Month:
        parts.Month = ReadNumber(value, "month");
        break;
      case R::MonthName:
        parts.Month = translator.MonthNumberOf(value);
        if (parts.Month == 0)
          throw EConvertError("Invalid month name '" + std::string(value) + "' in a date");
        break;
      case R::Day:
        parts.Day = ReadNumber(value, "day");
        break;
      case R::Hour:
        parts.Hour = ReadNumber(value, "hour");
        break;
      case R::Minute:
        parts.Minute = ReadNumber(value, "minute");
        break;
      case R::Second:
        parts.Second = ReadNumber(value, "second");
        break;
      case R::Fraction:
        parts.Nanosecond = ReadFraction(value, parts.FractionDigits);
        break;
      case R::AmPm:
        // {AP} may match empty text, which means there is no designator, and the hour stays as
        // written.
        if (value.empty()) break;
        amPm = translator.AmPmOf(value);
        if (amPm == 0)
          throw EConvertError("Invalid morning/afternoon designator '" + std::string(value) + "'");
        break;
      case R::OffsetSign:
        offsetNegative = value == "-";
        break;
      case R::OffsetHour:
        parts.HasOffset = true;
        // += lets the hour and the minute add into one total. The sign is applied only after the
        // loop, so -05:30 gives 330 and then -330.
        parts.OffsetMinutes += ReadNumber(value, "time zone hour") * 60;
        break;
      case R::OffsetMinute:
        parts.OffsetMinutes += ReadNumber(value, "time zone minute");
        break;
    }
  }
  // Example: "yyyymmdd" with "19991231" has century 19 and year 99, giving 1999; "yymmdd" with
  // "450101" gives 2045.
  if (twoDigitYear >= 0)
    parts.Year = century >= 0 ? century * 100 + twoDigitYear
                              : twoDigitYear + (twoDigitYear < 70 ? 2000 : 1900);
  if (amPm == 1 && parts.Hour == 12) parts.Hour = 0;
  // 3 PM becomes 15, and 12 PM stays 12.
  if (amPm == 2 && parts.Hour < 12) parts.Hour += 12;
  if (offsetNegative) parts.OffsetMinutes = -parts.OffsetMinutes;
  // A UTC-marked format without its own offset group reports an offset, keeping the total that no
  // group changed.
  if (!parts.HasOffset && entry.IsUtc) parts.HasOffset = true;

  // Validation runs after the year and AM/PM adjustments, so the final values are the ones
  // checked. A day the patterns accept but the month lacks, such as 31/02, fails here.
  if (!IsValidDate(parts.Year, parts.Month, parts.Day))
    throw EConvertError("Invalid argument to date encode");
  if (!IsValidTime(parts.Hour, parts.Minute, parts.Second))
    throw EConvertError("Invalid argument to time encode");
  return parts;
}
