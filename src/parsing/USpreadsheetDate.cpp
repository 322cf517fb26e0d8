// Spreadsheet serial number conversion.
#include "parsing/USpreadsheetDate.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "parsing/UCalendar.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

namespace {
constexpr int64_t kMsPerDay = 86400000;
}  // namespace

// The text is trimmed of blanks before parsing, so " 45000 " reads the same as "45000".
TDateTimeParts SpreadsheetSerialToParts(std::string_view text) {
  std::string number = TrimBlanks(text);
  // Turns a comma into a point, so "45000,5" reads as 45000.5.
  for (char& c : number)
    if (c == ',') c = '.';
  double serial = 0;
  const char* begin = number.data();
  // A leading '+' is stepped over before std::from_chars, because from_chars does not accept a
  // plus sign.
  if (!number.empty() && number[0] == '+') ++begin;
  auto [end, error] = std::from_chars(begin, number.data() + number.size(), serial);
  // The whole text must be consumed, so "45000x" fails; NaN and infinity fail too.
  if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
      !std::isfinite(serial))
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");

  // The day numbers of 1 January 0001 and 31 December 9999 counted from serial zero (30 December
  // 1899). They are computed once, on the first call.
  static const int64_t kFirstDay = DaysFromCivil(1, 1, 1) - DaysFromCivil(1899, 12, 30);
  static const int64_t kLastDay = DaysFromCivil(9999, 12, 31) - DaysFromCivil(1899, 12, 30);
  double totalMs = std::round(serial * static_cast<double>(kMsPerDay));
  // The third test catches a serial just below the end of 9999 whose milliseconds round up into
  // the next day.
  if (serial < static_cast<double>(kFirstDay) || serial >= static_cast<double>(kLastDay + 1) ||
      totalMs >= static_cast<double>((kLastDay + 1) * kMsPerDay)) {
    char message[64];
    std::snprintf(message, sizeof message, "'%g' is not a valid date and time", serial);
    throw EConvertError(message);
  }
  auto ms = static_cast<int64_t>(totalMs);
  // Floor division, so a negative time still gets a time of day from 0 upward: ms = -1 gives day
  // -1 and msOfDay 86,399,999, which is 29 December 1899 at 23:59:59.999.
  int64_t day = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  int64_t msOfDay = ms - day * kMsPerDay;

  TDateTimeParts parts;
  CivilFromDays(DaysFromCivil(1899, 12, 30) + day, parts.Year, parts.Month, parts.Day);
  parts.Hour = static_cast<int>(msOfDay / 3600000);
  parts.Minute = static_cast<int>(msOfDay / 60000 % 60);
  parts.Second = static_cast<int>(msOfDay / 1000 % 60);
  parts.Nanosecond = static_cast<int>(msOfDay % 1000) * 1000000;
  // Three fraction digits only when there are milliseconds; 45000.5 gives 12:00:00 with 0.
  parts.FractionDigits = parts.Nanosecond != 0 ? 3 : 0;
  return parts;
}
