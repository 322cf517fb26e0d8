// Binary COPY value encoding.
#include "dac/postgres/UPostgreSQLBinaryCopy.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dac/UDacValueText.h"
#include "dac/UUniError.h"
#include "dac/postgres/UPostgreSQLTypes.h"

namespace {

void AppendInt64(std::string& out, std::int64_t value) {
  std::uint64_t v = static_cast<std::uint64_t>(value);
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((v >> (56 - 8 * i)) & 0xff);
  out.append(bytes, 8);
}

[[noreturn]] void Fail(std::string_view text, const std::string& column, const char* type) {
  throw ELoaderFormatError("'" + std::string(text) + "' is not a valid " + type +
                           " value for column '" + column + "'");
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t kPgEpochDays = 10957;  // 2000-01-01 counted from 1970-01-01

std::int64_t TimeMicros(const TDateTimeParts& p) {
  return ((static_cast<std::int64_t>(p.Hour) * 60 + p.Minute) * 60 + p.Second) * 1000000 +
         (p.Nanosecond + 500) / 1000;
}

// Numeric in PostgreSQL's binary form: base-10000 digit groups around the decimal point, the
// weight of the first group, the sign and the display scale, read from the text as numeric_in
// reads it (the column's scale and precision are applied by the server on receipt either way).
// Written straight into the output: this runs once per value of a numeric column.
void AppendNumeric(std::string& out, std::string_view text, const std::string& column) {
  if (text == "NaN") {
    AppendInt16(out, 0);
    AppendInt16(out, 0);
    AppendInt16(out, 0xC000);
    AppendInt16(out, 0);
    return;
  }
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // The significant digits are text[digitsBegin, digitsEnd) without the point; the value is
  // those digits times 10^exponent.
  size_t digitsBegin = i, digitCount = 0, pointAt = std::string_view::npos;
  long long exponent = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digitCount;
      if (pointAt != std::string_view::npos) --exponent;
    } else if (c == '.' && pointAt == std::string_view::npos) {
      pointAt = i;
    } else {
      break;
    }
  }
  size_t digitsEnd = i;
  if (digitCount == 0) Fail(text, column, "numeric");
  if (i < text.size()) {
    if ((text[i] != 'e' && text[i] != 'E')) Fail(text, column, "numeric");
    std::int64_t e = 0;
    if (!ParseInt64Text(text.substr(i + 1), e) || e > 100000 || e < -100000)
      Fail(text, column, "numeric");
    exponent += e;
  }
  auto digitAt = [&](size_t n) {  // the n-th significant digit
    size_t at = digitsBegin + n;
    if (pointAt != std::string_view::npos && at >= pointAt) ++at;
    return text[at] - '0';
  };
  (void)digitsEnd;
  int dscale = exponent < 0 ? static_cast<int>(-exponent) : 0;
  if (dscale > 0x3FFF) Fail(text, column, "numeric");
  // Digit n has the decimal position p(n) = digitCount - 1 - n + exponent (0: the units). Groups
  // of four positions: group g holds positions 4g .. 4g+3; its weight is g.
  long long highPos = static_cast<long long>(digitCount) - 1 + exponent;
  long long lowPos = exponent;
  auto floorDiv4 = [](long long v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); };
  long long highGroup = floorDiv4(highPos), lowGroup = floorDiv4(lowPos);
  // Leading and trailing zero groups are left out; find the first and last non-zero ones.
  auto groupValue = [&](long long g) {
    int value = 0;
    for (long long p = 4 * g + 3; p >= 4 * g; --p) {
      long long n = static_cast<long long>(digitCount) - 1 + exponent - p;
      int digit =
          n >= 0 && n < static_cast<long long>(digitCount) ? digitAt(static_cast<size_t>(n)) : 0;
      value = value * 10 + digit;
    }
    return value;
  };
  long long first = highGroup, last = lowGroup;
  while (first >= lowGroup && groupValue(first) == 0) --first;
  if (first < lowGroup) {  // zero
    AppendInt16(out, 0);
    AppendInt16(out, 0);
    AppendInt16(out, 0);
    AppendInt16(out, dscale);
    return;
  }
  while (last < first && groupValue(last) == 0) ++last;
  long long count = first - last + 1;
  if (first > 0x7FFF || first < -0x8000 || count > 0x7FFF) Fail(text, column, "numeric");
  AppendInt16(out, static_cast<int>(count));
  AppendInt16(out, static_cast<int>(first));
  AppendInt16(out, negative ? 0x4000 : 0);
  AppendInt16(out, dscale);
  for (long long g = first; g >= last; --g) AppendInt16(out, groupValue(g));
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Only what the server reads as the same instant in text: a real calendar day of the years 1 to
// 9999 and a time of day without the leap second or the hour 24, which the server rolls over by
// rules of its own.
bool IsPlainDateTime(const TDateTimeParts& p, bool needsDate) {
  if (needsDate && (p.Year < 1 || p.Month < 1 || p.Month > 12 || p.Day < 1 ||
                    p.Day > DaysInMonth(p.Year, p.Month)))
    return false;
  return p.Hour < 24 && p.Minute < 60 && p.Second < 60 && p.Nanosecond % 1000 == 0;
}

int HexNibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The 16 bytes of a uuid written as 32 hexadecimal digits, plain or in groups of 8-4-4-4-12,
// with or without braces: forms every server reads alike.
bool AppendUuid(std::string& out, std::string_view text) {
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}')
    text = text.substr(1, text.size() - 2);
  bool grouped = text.size() == 36;
  if (!grouped && text.size() != 32) return false;
  size_t mark = out.size();
  int high = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (grouped && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (text[i] != '-') break;
      continue;
    }
    int nibble = HexNibble(text[i]);
    if (nibble < 0) break;
    if (high < 0) {
      high = nibble;
    } else {
      out.push_back(static_cast<char>(high * 16 + nibble));
      high = -1;
    }
  }
  if (out.size() - mark == 16) return true;
  out.resize(mark);
  return false;
}

}  // namespace

// Each word goes in with one append: these run several times for every value of a load.
void AppendInt16(std::string& out, int value) {
  char bytes[2] = {static_cast<char>((value >> 8) & 0xff), static_cast<char>(value & 0xff)};
  out.append(bytes, 2);
}

void AppendInt32(std::string& out, int value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xff),
                   static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)};
  out.append(bytes, 4);
}

bool CanEncodeBinaryExactly(Oid type, bool sessionInUtc) {
  switch (type) {
    case pgoid::Xml:
      return false;
    case pgoid::TimeTz:
    case pgoid::TimestampTz:
      return sessionInUtc;
    default:
      return CanEncodeBinary(type);
  }
}

bool CanEncodeBinary(Oid type) {
  switch (type) {
    case pgoid::Bool:
    case pgoid::Bytea:
    case pgoid::Int2:
    case pgoid::Int4:
    case pgoid::Int8:
    case pgoid::Float4:
    case pgoid::Float8:
    case pgoid::Numeric:
    case pgoid::Date:
    case pgoid::Time:
    case pgoid::TimeTz:
    case pgoid::Timestamp:
    case pgoid::TimestampTz:
    case pgoid::Uuid:
    case pgoid::Text:
    case pgoid::VarChar:
    case pgoid::BpChar:
    case pgoid::Name:
    case pgoid::Json:
    case pgoid::Jsonb:
    case pgoid::Xml:
      return true;
    default:
      return false;
  }
}

void AppendBinaryValue(std::string& out, Oid type, std::string_view text, bool isBytes,
                       const std::string& column) {
  switch (type) {
    case pgoid::Bool: {
      if (text == "1" || text == "t" || text == "true" || text == "True" || text == "TRUE")
        out.push_back(1);
      else if (text == "0" || text == "f" || text == "false" || text == "False" || text == "FALSE")
        out.push_back(0);
      else
        Fail(text, column, "boolean");
      return;
    }
    case pgoid::Bytea: {
      // "\x" and hexadecimal digits as the text form has them; anything else is the bytes.
      if (!isBytes && text.size() >= 2 && text.size() % 2 == 0 && text[0] == '\\' &&
          text[1] == 'x') {
        size_t mark = out.size();
        bool valid = true;
        for (size_t i = 2; i < text.size() && valid; i += 2) {
          int high = HexNibble(text[i]), low = HexNibble(text[i + 1]);
          valid = high >= 0 && low >= 0;
          if (valid) out.push_back(static_cast<char>(high * 16 + low));
        }
        if (valid) return;
        out.resize(mark);
      }
      out.append(text);
      return;
    }
    case pgoid::Int2:
    case pgoid::Int4:
    case pgoid::Int8: {
      std::int64_t value = 0;
      if (!ParseInt64Text(text, value)) Fail(text, column, "integer");
      if (type == pgoid::Int2) {
        if (value < INT16_MIN || value > INT16_MAX) Fail(text, column, "smallint");
        AppendInt16(out, static_cast<int>(value));
      } else if (type == pgoid::Int4) {
        if (value < INT32_MIN || value > INT32_MAX) Fail(text, column, "integer");
        AppendInt32(out, static_cast<int>(value));
      } else {
        AppendInt64(out, value);
      }
      return;
    }
    case pgoid::Float4: {
      // Read as a float directly: through a double the value could round twice.
      float value = 0;
      if (!ParseFloatText(text, value)) Fail(text, column, "floating point");
      std::uint32_t bits;
      std::memcpy(&bits, &value, 4);
      AppendInt32(out, static_cast<int>(bits));
      return;
    }
    case pgoid::Float8: {
      double value = 0;
      if (!ParseDoubleText(text, value)) Fail(text, column, "floating point");
      std::uint64_t bits;
      std::memcpy(&bits, &value, 8);
      AppendInt64(out, static_cast<std::int64_t>(bits));
      return;
    }
    case pgoid::Numeric:
      AppendNumeric(out, text, column);
      return;
    case pgoid::Date:
    case pgoid::Time:
    case pgoid::TimeTz:
    case pgoid::Timestamp:
    case pgoid::TimestampTz: {
      TDateTimeParts p;
      bool isTime = type == pgoid::Time || type == pgoid::TimeTz;
      if (!ParseDateTimeText(text, p) || !IsPlainDateTime(p, !isTime))
        Fail(text, column, "date/time");
      if (isTime) {
        AppendInt64(out, TimeMicros(p));
        if (type == pgoid::TimeTz) AppendInt32(out, -p.OffsetMinutes * 60);
        return;
      }
      std::int64_t days = DaysFromCivil(p.Year, p.Month, p.Day) - kPgEpochDays;
      if (type == pgoid::Date) {
        AppendInt32(out, static_cast<int>(days));
        return;
      }
      std::int64_t micros = days * 86400000000LL + TimeMicros(p);
      if (type == pgoid::TimestampTz && p.HasOffset)
        micros -= static_cast<std::int64_t>(p.OffsetMinutes) * 60000000LL;
      AppendInt64(out, micros);
      return;
    }
    case pgoid::Uuid:
      if (!AppendUuid(out, text)) Fail(text, column, "uuid");
      return;
    case pgoid::Jsonb:
      out.push_back(1);
      out.append(text);
      return;
    default:
      out.append(text);
      return;
  }
}
