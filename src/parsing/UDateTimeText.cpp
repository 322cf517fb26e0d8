// Canonical date/time texts, written digit by digit: this runs once per date value read.
#include "parsing/UDateTimeText.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Writes canonical date, time, fraction and offset texts by appending to a caller's string, and
// picks a fraction width for each field type so that the written text has one of the format
// table's fraction widths. AppendDigits builds each number in a small buffer, pads it with zeros
// to a width and reverses it into place. AppendFieldDateTime combines the pieces for ftDate,
// ftTime, ftTimeStampOffset and every other type. CutFractionsToMicroseconds shortens fractions
// that were already written to six digits.
void AppendDigits(std::string& out, int value, int width) {
  char buffer[12];
  int n = 0;
  unsigned v = static_cast<unsigned>(value < 0 ? -value : value);
  do {
    buffer[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < 11);
  while (n < width && n < 11) buffer[n++] = '0';
  if (value < 0) buffer[n++] = '-';
  std::reverse(buffer, buffer + n);
  out.append(buffer, static_cast<size_t>(n));  // one append: a character at a time cost more
}

// The fewest digits that hold the nanoseconds without loss.
int DigitsNeeded(int nanosecond) {
  int digits = 9;
  // Trailing zeros are stripped: 120000000 ns needs 2 digits ("12"), and 0 needs 0 digits, because
  // zero divides evenly every time.
  while (digits > 0 && nanosecond % 10 == 0) {
    nanosecond /= 10;
    --digits;
  }
  return digits;
}

// Fraction widths the format table has a timestamp entry for: 0, 1, 2, 3, 6, 7 and 9.
int DetectableWidth(int digits) {
  // The width is rounded up to the next width the table knows: 4 or 5 become 6, and 8 becomes 9.
  if (digits <= 3) return digits;
  if (digits <= 6) return 6;
  if (digits == 7) return 7;
  return 9;
}

int ClampDigits(int digits) { return std::clamp(digits, 0, 9); }

}  // namespace

void AppendDateText(std::string& out, int year, int month, int day) {
  AppendDigits(out, year, 4);
  out += '-';
  AppendDigits(out, month, 2);
  out += '-';
  AppendDigits(out, day, 2);
}

void AppendTimeText(std::string& out, int hour, int minute, int second) {
  AppendDigits(out, hour, 2);
  out += ':';
  AppendDigits(out, minute, 2);
  out += ':';
  AppendDigits(out, second, 2);
}

void AppendFractionText(std::string& out, int nanosecond, int digits) {
  digits = ClampDigits(digits);
  if (digits == 0) return;
  int value = std::clamp(nanosecond, 0, 999999999);
  // The low digits are dropped before padding: 123456789 ns at 3 digits becomes 123, and 5000000
  // ns at 3 digits prints ".005".
  for (int i = digits; i < 9; ++i) value /= 10;
  out += '.';
  AppendDigits(out, value, digits);
}

void AppendOffsetText(std::string& out, int offsetMinutes) {
  out += offsetMinutes < 0 ? '-' : '+';
  // Example: -330 minutes is written as "-05:30".
  int magnitude = std::abs(offsetMinutes);
  AppendDigits(out, magnitude / 60, 2);
  out += ':';
  AppendDigits(out, magnitude % 60, 2);
}

std::string FormatFieldDateTime(TFieldType type, const TDateTimeParts& value) {
  std::string out;
  out.reserve(40);
  AppendFieldDateTime(out, type, value);
  return out;
}

void AppendFieldDateTime(std::string& out, TFieldType type, const TDateTimeParts& value) {
  // needed is the width that loses no nanoseconds, and declared is the width the source text had.
  // Taking the larger of the two keeps both the digits and the source's width.
  int needed = DigitsNeeded(std::clamp(value.Nanosecond, 0, 999999999));
  int declared = ClampDigits(value.FractionDigits);
  switch (type) {
    case ftDate:
      AppendDateText(out, value.Year, value.Month, value.Day);
      return;
    case ftTime:
      AppendTimeText(out, value.Hour, value.Minute, value.Second);
      AppendFractionText(out, value.Nanosecond, std::max(declared, needed));
      return;
    case ftTimeStampOffset:
      AppendDateText(out, value.Year, value.Month, value.Day);
      out += ' ';
      AppendTimeText(out, value.Hour, value.Minute, value.Second);
      // Seven digits is the one fraction width the table names with a spaced offset.
      AppendFractionText(out, value.Nanosecond, 7);
      out += ' ';
      AppendOffsetText(out, value.OffsetMinutes);
      return;
    default: {
      // A plain ftDateTime with no declared fraction still gets three digits, so 12:00:00 is
      // written as 12:00:00.000.
      int digits = type == ftDateTime && declared == 0 ? 3 : declared;
      AppendDateText(out, value.Year, value.Month, value.Day);
      out += ' ';
      AppendTimeText(out, value.Hour, value.Minute, value.Second);
      // A declared width of 4 is rounded up to 6, so the text still has a width the table can
      // match.
      AppendFractionText(out, value.Nanosecond, DetectableWidth(std::max(digits, needed)));
      return;
    }
  }
}

void CutFractionsToMicroseconds(std::string& text) {
  // Every '.' is examined, so each fraction in the text is cut: "10:00:00.1234567" becomes
  // "10:00:00.123456". The next search starts right after the current dot.
  for (size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', dot + 1)) {
    size_t digits = 0;
    while (dot + 1 + digits < text.size() && text[dot + 1 + digits] >= '0' &&
           text[dot + 1 + digits] <= '9')
      ++digits;
    if (digits > 6) text.erase(dot + 7, digits - 6);
  }
}
