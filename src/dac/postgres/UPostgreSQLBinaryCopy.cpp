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
  for (int shift = 56; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xff));
}

[[noreturn]] void Fail(std::string_view text, const std::string& column, const char* type) {
  throw EUniError("'" + std::string(text) + "' is not a valid " + type + " value for column '" +
                  column + "'");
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
  std::string digits;
  int exponent = 0;
  bool point = false, any = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      any = true;
      if (point) --exponent;
    } else if (c == '.' && !point) {
      point = true;
    } else if ((c == 'e' || c == 'E') && any) {
      std::int64_t e = 0;
      if (!ParseInt64Text(text.substr(i + 1), e) || e > 100000 || e < -100000)
        Fail(text, column, "numeric");
      exponent += static_cast<int>(e);
      i = text.size();
      break;
    } else {
      Fail(text, column, "numeric");
    }
  }
  if (!any) Fail(text, column, "numeric");
  int dscale = exponent < 0 ? -exponent : 0;
  // Integer and fraction digits around the decimal point.
  std::string intPart, fracPart;
  long long pointPos = static_cast<long long>(digits.size()) + exponent;
  if (pointPos >= static_cast<long long>(digits.size())) {
    intPart = digits + std::string(static_cast<size_t>(pointPos - digits.size()), '0');
  } else if (pointPos <= 0) {
    fracPart = std::string(static_cast<size_t>(-pointPos), '0') + digits;
  } else {
    intPart = digits.substr(0, static_cast<size_t>(pointPos));
    fracPart = digits.substr(static_cast<size_t>(pointPos));
  }
  if (intPart.size() % 4) intPart.insert(0, 4 - intPart.size() % 4, '0');
  if (fracPart.size() % 4) fracPart.append(4 - fracPart.size() % 4, '0');
  std::vector<int> groups;
  for (size_t g = 0; g < intPart.size(); g += 4) groups.push_back(std::stoi(intPart.substr(g, 4)));
  for (size_t g = 0; g < fracPart.size(); g += 4)
    groups.push_back(std::stoi(fracPart.substr(g, 4)));
  int weight = static_cast<int>(intPart.size() / 4) - 1;
  size_t first = 0;
  while (first < groups.size() && groups[first] == 0) {
    ++first;
    --weight;
  }
  size_t last = groups.size();
  while (last > first && groups[last - 1] == 0) --last;
  if (first == last) weight = 0, negative = false;
  AppendInt16(out, static_cast<int>(last - first));
  AppendInt16(out, weight);
  AppendInt16(out, negative ? 0x4000 : 0);
  AppendInt16(out, dscale);
  for (size_t g = first; g < last; ++g) AppendInt16(out, groups[g]);
}

}  // namespace

void AppendInt16(std::string& out, int value) {
  out.push_back(static_cast<char>((value >> 8) & 0xff));
  out.push_back(static_cast<char>(value & 0xff));
}

void AppendInt32(std::string& out, int value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xff));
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
      std::string bytes;
      if (!isBytes && text.size() >= 2 && text[0] == '\\' && text[1] == 'x' &&
          HexDecode(text.substr(2), bytes)) {
        out.append(bytes);
      } else {
        out.append(text);
      }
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
    case pgoid::Float4:
    case pgoid::Float8: {
      double value = 0;
      if (!ParseDoubleText(text, value)) Fail(text, column, "floating point");
      if (type == pgoid::Float4) {
        float f = static_cast<float>(value);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        AppendInt32(out, static_cast<int>(bits));
      } else {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        AppendInt64(out, static_cast<std::int64_t>(bits));
      }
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
      if (!ParseDateTimeText(text, p)) Fail(text, column, "date/time");
      if (type == pgoid::Time || type == pgoid::TimeTz) {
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
    case pgoid::Uuid: {
      std::string hex;
      for (char c : text)
        if (c != '-' && c != '{' && c != '}') hex.push_back(c);
      std::string bytes;
      if (hex.size() != 32 || !HexDecode(hex, bytes)) Fail(text, column, "uuid");
      out.append(bytes);
      return;
    }
    case pgoid::Jsonb:
      out.push_back(1);
      out.append(text);
      return;
    default:
      out.append(text);
      return;
  }
}
