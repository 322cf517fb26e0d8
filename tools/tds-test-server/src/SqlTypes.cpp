// Declared SQL Server types: parsing, catalog facts and value conversion with SQL Server's rules.
#include "SqlTypes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "SqlError.h"
#include "TdsBytes.h"

namespace tds {
namespace {

// Lowercases through an unsigned char cast, because passing a negative char to std::tolower is
// undefined; only the ASCII letters of the C locale change.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Returns the text without leading and trailing whitespace; an all-blank or empty input gives an
// empty string.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Accepts only an optional sign followed by decimal digits after trimming, so "", "+", "1.5",
// "1e3" and "0x10" are all refused before strtoll ever runs.
bool ParseInt(std::string_view s, long long& out) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(t[k]))) return false;
  // strtoll reports out-of-range input only by setting errno to ERANGE, so errno is cleared first;
  // "9223372036854775808" is refused even though out is written with the clamped value.
  errno = 0;
  out = std::strtoll(t.c_str(), nullptr, 10);
  return errno == 0;
}

// Names the source kind in error texts; any kind other than the four listed, including Null, reads
// "NULL".
const char* KindSourceName(const Value& v) {
  switch (v.K) {
    case Value::Kind::Int: return "int";
    case Value::Kind::Real: return "float";
    case Value::Kind::Text: return "varchar";
    case Value::Kind::Blob: return "varbinary";
    default: return "NULL";
  }
}

SqlError Overflow(const SqlType& t) {
  return SqlError(8115, "Arithmetic overflow error converting expression to data type " + TypeName(t) + ".");
}

// Quotes the value's text cut to its first 100 bytes, so a long input cannot make the message
// unbounded.
SqlError ConversionFailed(const Value& v, const SqlType& t) {
  std::string text = v.S.size() > 100 ? v.S.substr(0, 100) : v.S;
  return SqlError(
      245, "Conversion failed when converting the varchar value '" + text + "' to data type " + TypeName(t) + ".");
}

// An exact decimal number: sign, digits of the integer part and of the fraction.
struct Decimal {
  // A leading '-' sets this even when the value is zero ("-0.00"), so StoreDecimal and DecimalText
  // test for zero themselves before printing a sign.
  bool Negative = false;
  std::string Int;   // no leading zeros ("" for zero)
  std::string Frac;  // as written, may be longer or shorter than the scale
};

// Appends into d without clearing it, so callers pass a fresh Decimal. At least one digit must
// appear on either side of the point: "5." and ".5" parse, "." and "1e5" do not. Leading zeros of
// the integer part are stripped: "007.50" gives Int "7" and Frac "50".
bool ParseDecimal(std::string_view text, Decimal& d) {
  std::string t = Trim(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
    d.Negative = t[i] == '-';
    ++i;
  }
  size_t digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
    d.Int.push_back(t[i++]);
    ++digits;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
      d.Frac.push_back(t[i++]);
      ++digits;
    }
  }
  if (digits == 0 || i != t.size()) return false;
  // find_first_not_of yields npos for an all-zero part; the min clamps it to the size so "000" is
  // erased completely and Int becomes "" for zero.
  d.Int.erase(0, std::min(d.Int.find_first_not_of('0'), d.Int.size()));
  return true;
}

// Rounds half away from zero to the scale; returns the digits without the point.
void RoundToScale(Decimal& d, int scale) {
  // A fraction no longer than the scale is only padded: "1.5" at scale 3 becomes Frac "500" with
  // no rounding.
  if (static_cast<int>(d.Frac.size()) <= scale) {
    d.Frac.append(scale - d.Frac.size(), '0');
    return;
  }
  // Only the first dropped digit decides: 0.125 at scale 2 looks at '5' and rounds up, 0.1249
  // looks at '4' and truncates to 0.12.
  bool up = d.Frac[scale] >= '5';
  d.Frac.resize(scale);
  if (!up) return;
  // The increment runs over the integer and fraction digits together so a carry can cross the
  // point: 9.995 at scale 2 gives "999", all nines turn to "000", a '1' is prepended, and the
  // split yields Int "10", Frac "00".
  std::string all = d.Int + d.Frac;
  int k = static_cast<int>(all.size()) - 1;
  while (k >= 0 && all[k] == '9') all[k--] = '0';
  if (k < 0) all.insert(all.begin(), '1');
  else all[k]++;
  // The last scale digits become the fraction again; at scale 0 that is the empty string. The sign
  // is left untouched because only the magnitude was rounded.
  d.Int = all.substr(0, all.size() - scale);
  d.Frac = all.substr(all.size() - scale);
  d.Int.erase(0, std::min(d.Int.find_first_not_of('0'), d.Int.size()));
}

// Turns any numeric or text source into exact digits; the target type is used only in error
// messages. Text must be a plain decimal without exponent, and blobs are always refused.
Decimal DecimalOf(const Value& v, const SqlType& target) {
  Decimal d;
  char buf[64];
  switch (v.K) {
    case Value::Kind::Int:
      // An integer prints exactly through %lld, so ParseDecimal on that buffer cannot fail.
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.I));
      ParseDecimal(buf, d);
      return d;
    case Value::Kind::Real:
      // NaN and infinities have no decimal digits, so they are refused before any printing.
      if (!std::isfinite(v.R)) throw Overflow(target);
      std::snprintf(buf, sizeof buf, "%.17g", v.R);
      if (std::strchr(buf, 'e')) std::snprintf(buf, sizeof buf, "%.*f", 20, v.R);
      // Magnitudes at or above 1e38 exceed the 38 digits any decimal precision allows, so they
      // overflow here before the digits are built.
      if (std::fabs(v.R) >= 1e38) throw Overflow(target);
      {
        // %.17g may carry noise digits; 15 significant digits is what a double holds.
        std::snprintf(buf, sizeof buf, "%.15g", v.R);
        // %.15g switches to exponent form below 1e-4 or from 1e15 on, and ParseDecimal refuses
        // exponents, so such values are reprinted in fixed notation with 30 fraction digits;
        // 0.00001 is one such case.
        if (std::strchr(buf, 'e')) {
          // Values reaching this point are below 1e38, so at most 38 integer digits, a sign, a
          // point and 30 fraction digits must fit; 400 bytes leaves ample room.
          std::string wide(400, '\0');
          int n = std::snprintf(wide.data(), wide.size(), "%.*f", 30, v.R);
          // snprintf returns the number of characters written, so resizing drops the unused NUL
          // bytes that ParseDecimal would otherwise reject as trailing garbage.
          wide.resize(n);
          ParseDecimal(wide, d);
          return d;
        }
      }
      ParseDecimal(buf, d);
      return d;
    case Value::Kind::Text:
      // Text that is not a plain signed decimal, such as "12abc" or "1e3", is refused rather than
      // partially read.
      if (!ParseDecimal(v.S, d))
        throw SqlError(8114, std::string("Error converting data type varchar to ") + TypeName(target) + ".");
      return d;
    default: throw SqlError(8114, std::string("Error converting data type varbinary to ") + TypeName(target) + ".");
  }
}

// Stored form of an exact number: integer when whole and small, double when 15 significant
// digits hold it exactly, text otherwise (so 38-digit decimals stay exact).
Value StoreDecimal(const Decimal& d, int scale) {
  // Builds the canonical text with a sign and a "0" in place of an empty integer part, later
  // overwritten for zero so "-0" never appears.
  std::string text = (d.Negative ? "-" : "") + (d.Int.empty() ? std::string("0") : d.Int);
  bool zero = d.Int.empty() && d.Frac.find_first_not_of('0') == std::string::npos;
  if (zero) text = "0";
  if (scale > 0) text += "." + d.Frac;
  else if (!zero) {
    long long v;
    // With scale 0 a whole number that fits in 64 bits is stored as an integer; a 20-digit value
    // fails ParseInt and falls through to the digit count below.
    if (ParseInt(text, v)) return Value::Integer(v);
  }
  if (zero && scale == 0) return Value::Integer(0);
  // Counts significant digits by dropping leading and trailing zeros: 12.3400 at scale 4 keeps
  // "1234", four digits, and is stored as the double 12.34; more than 15 keeps the exact text.
  std::string significant = d.Int + d.Frac;
  significant.erase(0, std::min(significant.find_first_not_of('0'), significant.size()));
  while (!significant.empty() && significant.back() == '0') significant.pop_back();
  if (significant.size() <= 15) return Value::Double(std::strtod(text.c_str(), nullptr));
  return Value::String(text);
}

// Money and smallmoney ignore the declared precision and use four decimals with 15 and 6 integer
// digits. Rounding happens before the range test, so 999.995 into decimal(5,2) rounds to 1000.00,
// has four integer digits where three are allowed, and overflows.
Value ToExactNumeric(const Value& v, const SqlType& t) {
  Decimal d = DecimalOf(v, t);
  int precision = t.Precision, scale = t.Scale;
  if (t.Id == TypeId::Money) {
    precision = 19;
    scale = 4;
  }
  if (t.Id == TypeId::SmallMoney) {
    precision = 10;
    scale = 4;
  }
  RoundToScale(d, scale);
  if (static_cast<int>(d.Int.size()) > precision - scale) {
    if (t.Id == TypeId::Money || t.Id == TypeId::SmallMoney) throw Overflow(t);
    throw SqlError(8115,
                   std::string("Arithmetic overflow error converting ") + KindSourceName(v) + " to data type numeric.");
  }
  // Money is also held to the 64-bit and smallmoney to the 32-bit range counted in
  // ten-thousandths, so the integer and fraction digits together are compared against those
  // limits, the negative side allowing one more unit.
  if (t.Id == TypeId::Money || t.Id == TypeId::SmallMoney) {
    std::string digits = d.Int + d.Frac;
    std::string limit = t.Id == TypeId::Money ? (d.Negative ? "9223372036854775808" : "9223372036854775807")
                                              : (d.Negative ? "2147483648" : "2147483647");
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // Equal-length digit strings compare as numbers, so the test is by length first and
    // lexicographic only on a tie: 922337203685477.5808 gives "9223372036854775808", which exceeds
    // the positive limit and overflows.
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) throw Overflow(t);
  }
  return StoreDecimal(d, scale);
}

// Converts to the integer family: doubles truncate toward zero (2.9 gives 2, -2.9 gives -2), text
// must be a plain integer, blobs are read big-endian, and the result is range-checked for the
// target width.
Value ToInteger(const Value& v, const SqlType& t) {
  long long x = 0;
  switch (v.K) {
    case Value::Kind::Int: x = v.I; break;
    case Value::Kind::Real:
      if (!std::isfinite(v.R) || std::fabs(v.R) >= 9.3e18) throw Overflow(t);
      x = static_cast<long long>(std::trunc(v.R));
      break;
    case Value::Kind::Text: {
      std::string s = Trim(v.S);
      // Only bit accepts the words "true" and "false", in any letter case.
      if (t.Id == TypeId::Bit) {
        std::string l = Lower(s);
        if (l == "true") return Value::Integer(1);
        if (l == "false") return Value::Integer(0);
      }
      // Text such as "1.5" or "abc" fails ParseInt and raises the conversion error; a blank text
      // instead becomes 0.
      if (!ParseInt(s, x)) {
        // An empty text converts to 0; one with a fraction is not an integer text and is refused.
        if (s.empty()) {
          x = 0;
          break;
        }
        throw ConversionFailed(v, t);
      }
      break;
    }
    // Up to eight bytes are read as one big-endian unsigned number: 0x0102 gives 258, and eight
    // bytes with the top bit set come out negative after the cast.
    case Value::Kind::Blob: {
      if (v.S.size() > 8) throw Overflow(t);
      uint64_t u = 0;
      for (unsigned char c : v.S) u = (u << 8) | c;
      x = static_cast<long long>(u);
      break;
    }
    default: return Value::Null();
  }
  switch (t.Id) {
    // Bit maps every nonzero value to 1, so -5 becomes 1; bigint needs no check because x already
    // holds a 64-bit value.
    case TypeId::Bit: return Value::Integer(x != 0 ? 1 : 0);
    case TypeId::TinyInt:
      if (x < 0 || x > 255) throw Overflow(t);
      break;
    case TypeId::SmallInt:
      if (x < -32768 || x > 32767) throw Overflow(t);
      break;
    case TypeId::Int:
      if (x < INT32_MIN || x > INT32_MAX) throw Overflow(t);
      break;
    default: break;
  }
  return Value::Integer(x);
}

// Converts to float or real; text goes through strtod, blobs are refused, and real narrows the
// result to single precision.
Value ToFloat(const Value& v, const SqlType& t) {
  double x = 0;
  switch (v.K) {
    case Value::Kind::Int: x = static_cast<double>(v.I); break;
    case Value::Kind::Real: x = v.R; break;
    case Value::Kind::Text: {
      std::string s = Trim(v.S);
      char* end = nullptr;
      x = std::strtod(s.c_str(), &end);
      // Refusing any x or n also keeps out hexadecimal floats ("0x1p3"), "nan", "inf" and
      // "infinity", which strtod would otherwise accept.
      if (s.empty() || *end != '\0' || s.find_first_of("xXnN") != std::string::npos)
        throw SqlError(8114, "Error converting data type varchar to " + TypeName(t) + ".");
      break;
    }
    default: throw SqlError(529, "Explicit conversion from data type varbinary to " + TypeName(t) + " is not allowed.");
  }
  if (!std::isfinite(x)) throw Overflow(t);
  if (t.Id == TypeId::Real) {
    if (std::fabs(x) > 3.40282346638528859e38) throw Overflow(t);
    // Round-tripping through float stores the value real can actually hold, so 0.1 comes back as
    // the float nearest 0.1 widened to double.
    x = static_cast<double>(static_cast<float>(x));
  }
  return Value::Double(x);
}

std::string NumberText(const Value& v) {
  char buf[64];
  if (v.K == Value::Kind::Int) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.I));
  } else {
    std::snprintf(buf, sizeof buf, "%.15g", v.R);
    // The shortest text that reads back as the same double.
    for (int p = 1; p <= 17; ++p) {
      // Tries precisions from 1 upward and stops at the first text strtod reads back to the same
      // double: 0.1 stops at 1 digit, 1.0/3 needs 16, and 1e20 prints as "1e+20".
      std::snprintf(buf, sizeof buf, "%.*g", p, v.R);
      if (std::strtod(buf, nullptr) == v.R) break;
    }
  }
  return buf;
}

// Formats 16 bytes as the 8-4-4-4-12 hexadecimal text in upper case; the caller must pass at least
// 16 bytes.
std::string GuidText(std::string_view b) {
  // The first three groups are stored little-endian, so their bytes are printed reversed; the last
  // eight bytes keep their order.
  static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string out;
  char buf[4];
  for (int k = 0; k < 16; ++k) {
    if (k == 4 || k == 6 || k == 8 || k == 10) out.push_back('-');
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(b[order[k]]));
    out += buf;
  }
  return out;
}

// Values are held as UTF-8 text; numbers use NumberText, and blobs are read as UTF-16 for unicode
// targets or as single-byte code page text otherwise.
Value ToCharacter(const Value& v, const SqlType& t, const std::string& column) {
  std::string text;
  switch (v.K) {
    case Value::Kind::Int:
    case Value::Kind::Real: text = NumberText(v); break;
    case Value::Kind::Text: text = v.S; break;
    case Value::Kind::Blob: text = t.IsUnicode() ? Utf16ToUtf8(v.S) : Cp1252ToUtf8(v.S); break;
    default: return Value::Null();
  }
  // For non-unicode targets the text is sent through the single-byte code page and back, so it
  // keeps only what that code page can hold.
  if (!t.IsUnicode()) text = Cp1252ToUtf8(Utf8ToCp1252(text));
  // Text, ntext, xml and max types have no length limit to enforce.
  if (t.Id == TypeId::Text || t.Id == TypeId::NText || t.Id == TypeId::Xml || t.IsMax())
    return Value::String(std::move(text));
  // Length is measured in the target's own units: UTF-16 code units for the n-types, bytes of the
  // code page text otherwise.
  size_t length = t.IsUnicode() ? Utf16Length(text) : Utf8ToCp1252(text).size();
  size_t limit = static_cast<size_t>(t.Length);
  if (length > limit) {
    // Cut to the limit in the type's own units.
    std::string cut;
    if (t.IsUnicode()) cut = Utf16ToUtf8(Utf8ToUtf16(text).substr(0, limit * 2));
    else cut = Cp1252ToUtf8(Utf8ToCp1252(text).substr(0, limit));
    // When everything past the cut is spaces, nothing of value is lost: storing "abc  " into
    // varchar(3) quietly keeps "abc" without an error.
    bool onlyBlanks =
        text.compare(0, cut.size(), cut) == 0 && text.find_first_not_of(' ', cut.size()) == std::string::npos;
    // A non-empty column means a value is being stored into a table, where losing characters is an
    // error quoting at most 40 bytes of the cut text; without a column, as in a cast, the text is
    // silently cut.
    if (!column.empty() && !onlyBlanks) {
      std::string shown = cut.size() > 40 ? cut.substr(0, 40) : cut;
      throw SqlError(2628,
                     "String or binary data would be truncated in " + column + ". Truncated value: '" + shown + "'.");
    }
    text = cut;
    length = limit;
  }
  // Fixed-length types are padded with spaces to their length: "ab" as char(5) becomes "ab"
  // followed by three spaces.
  if ((t.Id == TypeId::Char || t.Id == TypeId::NChar) && length < limit) text.append(limit - length, ' ');
  return Value::String(std::move(text));
}

// Builds the bytes of a binary value: integers big-endian in 4 bytes when they fit 32 bits and 8
// otherwise (258 gives 00 00 01 02), doubles as their 8 IEEE bytes big-endian, text as code page
// bytes.
Value ToBinary(const Value& v, const SqlType& t, const std::string& column) {
  std::string bytes;
  switch (v.K) {
    case Value::Kind::Blob: bytes = v.S; break;
    case Value::Kind::Text: bytes = Utf8ToCp1252(v.S); break;
    case Value::Kind::Int: {
      int n = (v.I >= INT32_MIN && v.I <= INT32_MAX) ? 4 : 8;
      for (int k = n - 1; k >= 0; --k) bytes.push_back(char((static_cast<uint64_t>(v.I) >> (8 * k)) & 0xFF));
      break;
    }
    case Value::Kind::Real: {
      uint64_t u;
      std::memcpy(&u, &v.R, 8);
      for (int k = 7; k >= 0; --k) bytes.push_back(char((u >> (8 * k)) & 0xFF));
      break;
    }
    default: return Value::Null();
  }
  // Image and max types keep every byte; only bounded types are cut or padded below.
  if (t.Id == TypeId::Image || t.IsMax()) return Value::Bytes(std::move(bytes));
  size_t limit = static_cast<size_t>(t.Length);
  if (bytes.size() > limit) {
    // Storing into a column refuses extra bytes; a cast keeps the leading bytes up to the length.
    if (!column.empty())
      throw SqlError(2628, "String or binary data would be truncated in " + column + ". Truncated value: ''.");
    bytes.resize(limit);
  }
  // Fixed binary is padded on the right with zero bytes to its full length.
  if (t.Id == TypeId::Binary && bytes.size() < limit) bytes.append(limit - bytes.size(), '\0');
  return Value::Bytes(std::move(bytes));
}

// A 16-byte blob is formatted directly; other values must be text in the 36-character form,
// optionally in braces, and come out upper-cased.
Value ToGuid(const Value& v) {
  if (v.K == Value::Kind::Blob && v.S.size() == 16) return Value::String(GuidText(v.S));
  // Any kind other than text, including a blob of another length, becomes an empty string here and
  // so fails the length test below.
  std::string s = Trim(v.K == Value::Kind::Text ? v.S : std::string());
  if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
  bool ok = s.size() == 36;
  for (size_t k = 0; ok && k < s.size(); ++k) {
    // Dashes are required at offsets 8, 13, 18 and 23 and hexadecimal digits everywhere else.
    bool dash = k == 8 || k == 13 || k == 18 || k == 23;
    ok = dash ? s[k] == '-' : std::isxdigit(static_cast<unsigned char>(s[k])) != 0;
  }
  if (!ok) throw SqlError(8169, "Conversion failed when converting from a character string to uniqueidentifier.");
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return Value::String(s);
}

// 86400 seconds times ten million 100 ns ticks per second.
constexpr int64_t kTicksPerDay = 864000000000LL;  // 100 ns units

int64_t DayTicks(const DateTimeParts& p) {
  return ((p.Hour * 60LL + p.Minute) * 60 + p.Second) * 10000000LL + p.Fraction;
}

// Inverse of DayTicks for non-negative ticks; hours are not wrapped, so callers keep the value
// below one day.
void SetDayTicks(DateTimeParts& p, int64_t ticks) {
  p.Fraction = ticks % 10000000;
  int64_t s = ticks / 10000000;
  p.Second = int(s % 60);
  p.Minute = int((s / 60) % 60);
  p.Hour = int(s / 3600);
}

// Rounds the time of day to the unit (in 100 ns), carrying into the date.
void RoundTime(DateTimeParts& p, int64_t unit, bool carryIntoDate) {
  // Rounds half up to a multiple of unit: with scale 3 the unit is 10000, and 23:59:59.9996
  // becomes exactly one day, which wraps to midnight below.
  int64_t t = DayTicks(p);
  t = (t + unit / 2) / unit * unit;
  if (t >= kTicksPerDay) {
    t -= kTicksPerDay;
    // Only date-bearing types move to the next day; time alone simply wraps to 00:00:00.
    if (carryIntoDate) {
      int64_t days = DaysFromCivil(p.Year, p.Month, p.Day) + 1;
      CivilFromDays(days, p.Year, p.Month, p.Day);
    }
  }
  SetDayTicks(p, t);
}

// Callers pass 7 minus a scale of 0 to 7, so the unit runs from one tick up to a whole second.
int64_t Pow10(int n) {
  int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

SqlError DateOutOfRange(const SqlType& t) {
  return SqlError(242, "The conversion of a varchar data type to a " + TypeName(t) +
                           " data type resulted in an out-of-range value.");
}

// Converts to a date or time type and returns its canonical text. Text is parsed under the
// thread's DATEFORMAT; numbers are accepted only for datetime and smalldatetime.
Value ToDateTime(const Value& v, const SqlType& t) {
  DateTimeParts p;
  if (v.K == Value::Kind::Text) {
    auto parsed = ParseDateTime(v.S);
    if (!parsed) throw SqlError(241, "Conversion failed when converting date and/or time from character string.");
    p = *parsed;
  } else if ((v.K == Value::Kind::Int || v.K == Value::Kind::Real) &&
             (t.Id == TypeId::DateTime || t.Id == TypeId::SmallDateTime)) {
    // A number counts days from 1900-01-01 with its fraction as the time of day: 1.5 is the next
    // day at 12:00, and -0.25 floors to -1 and becomes 18:00 of the day before.
    double days = v.K == Value::Kind::Int ? double(v.I) : v.R;
    double whole = std::floor(days);
    int64_t base = DaysFromCivil(1900, 1, 1) + static_cast<int64_t>(whole);
    // The day count is range-checked before conversion so far-off numbers overflow instead of
    // producing impossible calendar fields.
    if (base < DaysFromCivil(1753, 1, 1) || base > DaysFromCivil(9999, 12, 31)) throw Overflow(t);
    CivilFromDays(base, p.Year, p.Month, p.Day);
    // The modulo keeps the rounded time of day strictly below one day.
    SetDayTicks(p, static_cast<int64_t>(std::llround((days - whole) * kTicksPerDay)) % kTicksPerDay);
    p.HasDate = p.HasTime = true;
  } else {
    // Blobs, and numbers for any other date or time type, are a type clash rather than a
    // conversion failure.
    throw SqlError(206,
                   std::string("Operand type clash: ") + KindSourceName(v) + " is incompatible with " + TypeName(t));
  }
  switch (t.Id) {
    case TypeId::Date:
      p.Hour = p.Minute = p.Second = 0;
      p.Fraction = 0;
      break;
    // Time rounds to its scale but never carries into a date it does not have.
    case TypeId::Time: RoundTime(p, Pow10(7 - t.Scale), false); break;
    case TypeId::DateTime2:
      RoundTime(p, Pow10(7 - t.Scale), true);
      if (p.Year > 9999) throw DateOutOfRange(t);
      break;
    // A datetimeoffset is checked on its UTC instant, local time minus the offset, which must fall
    // between the first tick of day 0 and the end of the last allowed day.
    case TypeId::DateTimeOffset: {
      RoundTime(p, Pow10(7 - t.Scale), true);
      // The instant in UTC must itself be a valid date.
      int64_t utc =
          DaysFromCivil(p.Year, p.Month, p.Day) * kTicksPerDay + DayTicks(p) - int64_t(p.OffsetMinutes) * 600000000LL;
      if (utc < 0 || utc >= (DaysFromCivil(9999, 12, 31) + 1) * kTicksPerDay) throw DateOutOfRange(t);
      break;
    }
    case TypeId::DateTime: {
      // A time-only text gets the date 1900-01-01 before datetime rounding and range checks.
      if (!p.HasDate) {
        p.Year = 1900;
        p.Month = 1;
        p.Day = 1;
      }
      // Rounds to 1/300 second, half up: ticks*3/100000 is the count of 300ths, and adding 50000
      // first rounds it. A fraction of .999 gives 300 units, so the time moves to the next second.
      int64_t t300 = (DayTicks(p) * 3 + 50000) / 100000;
      int64_t days = DaysFromCivil(p.Year, p.Month, p.Day);
      if (t300 >= 300LL * 86400) {
        t300 -= 300LL * 86400;
        ++days;
      }
      CivilFromDays(days, p.Year, p.Month, p.Day);
      int64_t rem = t300 % 300;
      // Maps each 300th to milliseconds ending in 0, 3 or 7: remainders 1 and 2 give 3 and 7 ms,
      // so .998 becomes .997.
      int64_t ms = (rem * 10 + 1) / 3;
      SetDayTicks(p, (t300 / 300) * 10000000 + ms * 10000);
      if (p.Year < 1753 || p.Year > 9999) throw DateOutOfRange(t);
      break;
    }
    case TypeId::SmallDateTime: {
      if (!p.HasDate) {
        p.Year = 1900;
        p.Month = 1;
        p.Day = 1;
      }
      // Smalldatetime drops seconds, rounding up to the next minute from 29.999 seconds on:
      // 12:30:29.998 stays 12:30 and 12:30:29.999 becomes 12:31.
      int64_t secTicks = p.Second * 10000000LL + p.Fraction;
      p.Second = 0;
      p.Fraction = 0;
      if (secTicks >= 299990000LL) {
        int64_t t = DayTicks(p) + 60 * 10000000LL;
        if (t >= kTicksPerDay) {
          t -= kTicksPerDay;
          CivilFromDays(DaysFromCivil(p.Year, p.Month, p.Day) + 1, p.Year, p.Month, p.Day);
        }
        SetDayTicks(p, t);
      }
      int64_t days = DaysFromCivil(p.Year, p.Month, p.Day);
      // The smalldatetime range is checked after rounding, since rounding up can move the value
      // into the next day.
      if (days < DaysFromCivil(1900, 1, 1) || days > DaysFromCivil(2079, 6, 6)) throw DateOutOfRange(t);
      break;
    }
    default: break;
  }
  // Only datetimeoffset keeps its offset; other types format as local time with no zone.
  if (t.Id != TypeId::DateTimeOffset) p.OffsetMinutes = 0;
  return Value::String(FormatDateTime(p, t));
}

}  // namespace

// Xml counts as character data here and as unicode below, so it converts through ToCharacter like
// nvarchar.
bool SqlType::IsCharacter() const {
  switch (Id) {
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::Text:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::NText:
    case TypeId::Xml: return true;
    default: return false;
  }
}
bool SqlType::IsUnicode() const {
  return Id == TypeId::NChar || Id == TypeId::NVarChar || Id == TypeId::NText || Id == TypeId::Xml;
}
// Timestamp counts as binary; ConvertToType converts it as binary(8).
bool SqlType::IsBinary() const {
  return Id == TypeId::Binary || Id == TypeId::VarBinary || Id == TypeId::Image || Id == TypeId::Timestamp;
}
bool SqlType::IsInteger() const {
  return Id == TypeId::Bit || Id == TypeId::TinyInt || Id == TypeId::SmallInt || Id == TypeId::Int ||
         Id == TypeId::BigInt;
}
bool SqlType::IsExactNumeric() const {
  return Id == TypeId::Decimal || Id == TypeId::Numeric || Id == TypeId::Money || Id == TypeId::SmallMoney;
}
bool SqlType::IsDateTime() const {
  return Id == TypeId::Date || Id == TypeId::Time || Id == TypeId::DateTime || Id == TypeId::DateTime2 ||
         Id == TypeId::SmallDateTime || Id == TypeId::DateTimeOffset;
}
// Max types count as large objects alongside the legacy text, ntext and image types.
bool SqlType::IsLob() const {
  return Id == TypeId::Text || Id == TypeId::NText || Id == TypeId::Image || Id == TypeId::Xml || IsMax();
}

// Parses a type name and its argument texts into a SqlType, throwing for invalid lengths,
// precisions or scales and returning nullopt for unknown names or arguments given to a type that
// takes none ("int(5)").
std::optional<SqlType> ParseSqlType(std::string_view rawName, const std::vector<std::string>& args, bool forCast) {
  static const std::map<std::string, TypeId> names = {{"bit", TypeId::Bit},
                                                      {"tinyint", TypeId::TinyInt},
                                                      {"smallint", TypeId::SmallInt},
                                                      {"int", TypeId::Int},
                                                      {"integer", TypeId::Int},
                                                      {"bigint", TypeId::BigInt},
                                                      {"decimal", TypeId::Decimal},
                                                      {"dec", TypeId::Decimal},
                                                      {"numeric", TypeId::Numeric},
                                                      {"money", TypeId::Money},
                                                      {"smallmoney", TypeId::SmallMoney},
                                                      {"float", TypeId::Float},
                                                      {"double precision", TypeId::Float},
                                                      {"real", TypeId::Real},
                                                      {"char", TypeId::Char},
                                                      {"character", TypeId::Char},
                                                      {"varchar", TypeId::VarChar},
                                                      {"char varying", TypeId::VarChar},
                                                      {"character varying", TypeId::VarChar},
                                                      {"text", TypeId::Text},
                                                      {"nchar", TypeId::NChar},
                                                      {"national character", TypeId::NChar},
                                                      {"national char", TypeId::NChar},
                                                      {"nvarchar", TypeId::NVarChar},
                                                      {"national character varying", TypeId::NVarChar},
                                                      {"national char varying", TypeId::NVarChar},
                                                      {"ntext", TypeId::NText},
                                                      {"binary", TypeId::Binary},
                                                      {"varbinary", TypeId::VarBinary},
                                                      {"binary varying", TypeId::VarBinary},
                                                      {"image", TypeId::Image},
                                                      {"date", TypeId::Date},
                                                      {"time", TypeId::Time},
                                                      {"datetime", TypeId::DateTime},
                                                      {"datetime2", TypeId::DateTime2},
                                                      {"smalldatetime", TypeId::SmallDateTime},
                                                      {"datetimeoffset", TypeId::DateTimeOffset},
                                                      {"uniqueidentifier", TypeId::UniqueIdentifier},
                                                      {"xml", TypeId::Xml},
                                                      {"timestamp", TypeId::Timestamp},
                                                      {"rowversion", TypeId::Timestamp},
                                                      {"sql_variant", TypeId::SqlVariant},
                                                      {"sysname", TypeId::NVarChar}};
  // The table holds lower-case names with single spaces, so multi-word names must already have
  // their blanks collapsed, as ParseSqlTypeText does.
  std::string name = Lower(rawName);
  auto it = names.find(name);
  if (it == names.end()) return std::nullopt;
  SqlType t;
  t.Id = it->second;
  // Arguments must be non-negative integers within 32 bits; "-1" or "abc" raises the length error.
  auto argInt = [&](size_t k) -> int {
    long long v;
    if (!ParseInt(args[k], v) || v < 0 || v > INT32_MAX)
      throw SqlError(1001, "Line 1: Length or precision specification " + args[k] + " is invalid.");
    return static_cast<int>(v);
  };
  auto isMax = [&] { return args.size() == 1 && Lower(Trim(args[0])) == "max"; };
  switch (t.Id) {
    case TypeId::Decimal:
    case TypeId::Numeric:
      // Decimal defaults to precision 18 and scale 0; precision must lie in 1..38 and the scale
      // may not exceed it.
      t.Precision = args.empty() ? 18 : argInt(0);
      t.Scale = args.size() > 1 ? argInt(1) : 0;
      if (t.Precision < 1 || t.Precision > 38)
        throw SqlError(2750, "Column or parameter #1: Specified column precision " + std::to_string(t.Precision) +
                                 " is greater than the maximum precision of 38.");
      if (t.Scale > t.Precision)
        throw SqlError(2750, "Column or parameter #1: Specified column scale " + std::to_string(t.Scale) +
                                 " is greater than the specified precision of " + std::to_string(t.Precision) + ".");
      break;
    case TypeId::Float:
      if (!args.empty()) {
        int n = argInt(0);
        if (n < 1 || n > 53) throw SqlError(2750, "Specified column precision " + std::to_string(n) + " is invalid.");
        // float(1) to float(24) become real; float(25) to float(53) and a bare float stay float.
        if (n <= 24) t.Id = TypeId::Real;
      }
      break;
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::Binary:
    case TypeId::VarBinary: {
      // Sysname is always nvarchar(128), whatever arguments were given.
      if (name == "sysname") {
        t.Length = 128;
        break;
      }
      bool variable = t.Id == TypeId::VarChar || t.Id == TypeId::NVarChar || t.Id == TypeId::VarBinary;
      // Max is accepted only by the variable-length types; char(max) is a syntax error.
      if (isMax()) {
        if (!variable) throw SqlError(102, "Incorrect syntax near 'max'.", 15);
        t.Length = kMaxLength;
        break;
      }
      // A missing length means 30 in a cast or convert and 1 elsewhere, so CAST(x AS varchar) is
      // varchar(30) while a column declared varchar is varchar(1).
      t.Length = args.empty() ? (forCast ? 30 : 1) : argInt(0);
      int limit = t.IsUnicode() ? 4000 : 8000;
      if (t.Length == 0) throw SqlError(1001, "Line 1: Length or precision specification 0 is invalid.");
      if (t.Length > limit)
        throw SqlError(131, "The size (" + std::to_string(t.Length) + ") given to the type '" + name +
                                "' exceeds the maximum allowed for any data type (" + std::to_string(limit) + ").");
      break;
    }
    case TypeId::Time:
    case TypeId::DateTime2:
    case TypeId::DateTimeOffset:
      // The time types default to scale 7 and refuse any scale above 7.
      t.Scale = args.empty() ? 7 : argInt(0);
      if (t.Scale > 7) throw SqlError(1002, "Line 1: Specified scale " + std::to_string(t.Scale) + " is invalid.");
      break;
    default:
      if (!args.empty()) return std::nullopt;
      break;
  }
  return t;
}

// Splits "name(args)" at the first parentheses and comma-separated arguments, then parses;
// "decimal(10, 2)" yields arguments "10" and "2".
std::optional<SqlType> ParseSqlTypeText(std::string_view text) {
  std::string s = Trim(text);
  size_t open = s.find('(');
  std::vector<std::string> args;
  std::string name = Trim(s.substr(0, open));
  if (open != std::string::npos) {
    size_t close = s.find(')', open);
    if (close == std::string::npos) return std::nullopt;
    std::string inner = s.substr(open + 1, close - open - 1);
    size_t start = 0;
    for (;;) {
      size_t comma = inner.find(',', start);
      args.push_back(Trim(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  // Collapse inner blanks of multi-word names ("double  precision").
  std::string collapsed;
  for (char c : name) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!collapsed.empty() && collapsed.back() != ' ') collapsed.push_back(' ');
    } else {
      collapsed.push_back(c);
    }
  }
  // Invalid arguments become nullopt here, so "varchar()" with its single empty argument reads as
  // no type rather than an error.
  try {
    return ParseSqlType(collapsed, args);
  } catch (const SqlError&) {
    return std::nullopt;
  }
}

std::string TypeName(const SqlType& t) {
  switch (t.Id) {
    case TypeId::Bit: return "bit";
    case TypeId::TinyInt: return "tinyint";
    case TypeId::SmallInt: return "smallint";
    case TypeId::Int: return "int";
    case TypeId::BigInt: return "bigint";
    case TypeId::Decimal: return "decimal";
    case TypeId::Numeric: return "numeric";
    case TypeId::Money: return "money";
    case TypeId::SmallMoney: return "smallmoney";
    case TypeId::Float: return "float";
    case TypeId::Real: return "real";
    case TypeId::Char: return "char";
    case TypeId::VarChar: return "varchar";
    case TypeId::Text: return "text";
    case TypeId::NChar: return "nchar";
    case TypeId::NVarChar: return "nvarchar";
    case TypeId::NText: return "ntext";
    case TypeId::Binary: return "binary";
    case TypeId::VarBinary: return "varbinary";
    case TypeId::Image: return "image";
    case TypeId::Date: return "date";
    case TypeId::Time: return "time";
    case TypeId::DateTime: return "datetime";
    case TypeId::DateTime2: return "datetime2";
    case TypeId::SmallDateTime: return "smalldatetime";
    case TypeId::DateTimeOffset: return "datetimeoffset";
    case TypeId::UniqueIdentifier: return "uniqueidentifier";
    case TypeId::Xml: return "xml";
    case TypeId::Timestamp: return "timestamp";
    case TypeId::SqlVariant: return "sql_variant";
  }
  // Reached only for an id outside the enumerators handled above.
  return "int";
}

// The canonical declaration, such as decimal(18,0), varchar(max) or time(7), which
// ParseSqlTypeText reads back to the same type.
std::string TypeDeclaration(const SqlType& t) {
  std::string n = TypeName(t);
  switch (t.Id) {
    case TypeId::Decimal:
    case TypeId::Numeric: return n + "(" + std::to_string(t.Precision) + "," + std::to_string(t.Scale) + ")";
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::Binary:
    case TypeId::VarBinary: return n + "(" + (t.IsMax() ? std::string("max") : std::to_string(t.Length)) + ")";
    case TypeId::Time:
    case TypeId::DateTime2:
    case TypeId::DateTimeOffset: return n + "(" + std::to_string(t.Scale) + ")";
    default: return n;
  }
}

// SQLite takes a column's affinity from words in its declared type, so the leading INTEGER, REAL,
// TEXT or BLOB settles how values are stored, while the declaration after it lets
// ParseStorageDeclaration recover the type, as in "BLOB decimal(10,2)".
std::string StorageDeclaration(const SqlType& t) {
  const char* affinity = "TEXT";
  if (t.IsInteger()) affinity = "INTEGER";
  else if (t.Id == TypeId::Float || t.Id == TypeId::Real) affinity = "REAL";
  else if (t.IsExactNumeric() || t.IsBinary() || t.Id == TypeId::SqlVariant) affinity = "BLOB";
  std::string decl = TypeDeclaration(t);
  // "(max)" is written as "(-1)" in storage, and ParseStorageDeclaration turns it back.
  size_t p = decl.find("(max)");
  if (p != std::string::npos) decl.replace(p, 5, "(-1)");
  return std::string(affinity) + " " + decl;
}

std::optional<SqlType> ParseStorageDeclaration(std::string_view decl) {
  // Drops the leading affinity word; a declaration without a space yields no type.
  size_t space = decl.find(' ');
  if (space == std::string::npos) return std::nullopt;
  std::string rest(decl.substr(space + 1));
  size_t p = rest.find("(-1)");
  if (p != std::string::npos) rest.replace(p, 4, "(max)");
  return ParseSqlTypeText(rest);
}

// Fills the catalog figures for a type; every field not set for it stays zero from the
// value-initialized TypeFacts.
TypeFacts FactsOf(const SqlType& t) {
  TypeFacts f{};
  auto integer = [&](int id, int len, int prec) {
    f.SystemTypeId = id;
    f.MaxLength = len;
    f.Precision = prec;
    f.NumericPrecision = prec;
    f.NumericPrecisionRadix = 10;
    f.NumericScale = 0;
  };
  // Extra storage bytes by scale: none up to 2, one for 3 or 4, two for 5 to 7, so time(7) is 5
  // bytes, datetime2(7) is 8 and datetimeoffset(7) is 10.
  auto timeLength = [&](int base) { return base + (t.Scale <= 2 ? 0 : t.Scale <= 4 ? 1 : 2); };
  switch (t.Id) {
    case TypeId::Bit:
      f.SystemTypeId = 104;
      f.MaxLength = 1;
      f.Precision = 1;
      break;
    case TypeId::TinyInt: integer(48, 1, 3); break;
    case TypeId::SmallInt: integer(52, 2, 5); break;
    case TypeId::Int: integer(56, 4, 10); break;
    case TypeId::BigInt: integer(127, 8, 19); break;
    case TypeId::Decimal:
    case TypeId::Numeric:
      f.SystemTypeId = t.Id == TypeId::Decimal ? 106 : 108;
      // Storage bytes by precision band: 1-9 give 5, 10-19 give 9, 20-28 give 13 and 29-38 give
      // 17.
      f.MaxLength = t.Precision <= 9 ? 5 : t.Precision <= 19 ? 9 : t.Precision <= 28 ? 13 : 17;
      f.Precision = t.Precision;
      f.Scale = t.Scale;
      f.NumericPrecision = t.Precision;
      f.NumericPrecisionRadix = 10;
      f.NumericScale = t.Scale;
      break;
    case TypeId::Money:
      integer(60, 8, 19);
      f.Scale = 4;
      f.NumericScale = 4;
      break;
    case TypeId::SmallMoney:
      integer(122, 4, 10);
      f.Scale = 4;
      f.NumericScale = 4;
      break;
    case TypeId::Float:
      f.SystemTypeId = 62;
      f.MaxLength = 8;
      f.Precision = 53;
      f.NumericPrecision = 53;
      f.NumericPrecisionRadix = 2;
      break;
    case TypeId::Real:
      f.SystemTypeId = 59;
      f.MaxLength = 4;
      f.Precision = 24;
      f.NumericPrecision = 24;
      f.NumericPrecisionRadix = 2;
      break;
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::Binary:
    case TypeId::VarBinary:
      f.SystemTypeId = t.Id == TypeId::Char ? 175 : t.Id == TypeId::VarChar ? 167 : t.Id == TypeId::Binary ? 173 : 165;
      f.MaxLength = t.Length;
      f.CharMaxLength = t.Length;
      f.CharOctetLength = t.Length;
      break;
    case TypeId::NChar:
    case TypeId::NVarChar:
      f.SystemTypeId = t.Id == TypeId::NChar ? 239 : 231;
      // Unicode lengths are stored as characters but reported in bytes, two per character, with -1
      // for max.
      f.MaxLength = t.IsMax() ? -1 : 2 * t.Length;
      f.CharMaxLength = t.Length;
      f.CharOctetLength = t.IsMax() ? -1 : 2 * t.Length;
      break;
    case TypeId::Text:
      f.SystemTypeId = 35;
      f.MaxLength = 16;
      f.CharMaxLength = 2147483647;
      f.CharOctetLength = 2147483647;
      break;
    case TypeId::NText:
      f.SystemTypeId = 99;
      f.MaxLength = 16;
      f.CharMaxLength = 1073741823;
      f.CharOctetLength = 2147483646;
      break;
    case TypeId::Image:
      f.SystemTypeId = 34;
      f.MaxLength = 16;
      f.CharMaxLength = 2147483647;
      f.CharOctetLength = 2147483647;
      break;
    case TypeId::Date:
      f.SystemTypeId = 40;
      f.MaxLength = 3;
      f.Precision = 10;
      f.DatetimePrecision = 0;
      break;
    case TypeId::Time:
      f.SystemTypeId = 41;
      f.MaxLength = timeLength(3);
      // Precision counts the characters of the text form: "hh:mm:ss" is 8, plus a point and the
      // fraction digits, so time(7) is 16.
      f.Precision = 8 + (t.Scale ? t.Scale + 1 : 0);
      f.Scale = t.Scale;
      f.DatetimePrecision = t.Scale;
      break;
    case TypeId::DateTime:
      f.SystemTypeId = 61;
      f.MaxLength = 8;
      f.Precision = 23;
      f.Scale = 3;
      f.DatetimePrecision = 3;
      break;
    case TypeId::DateTime2:
      f.SystemTypeId = 42;
      f.MaxLength = timeLength(6);
      f.Precision = 19 + (t.Scale ? t.Scale + 1 : 0);
      f.Scale = t.Scale;
      f.DatetimePrecision = t.Scale;
      break;
    case TypeId::SmallDateTime:
      f.SystemTypeId = 58;
      f.MaxLength = 4;
      f.Precision = 16;
      f.DatetimePrecision = 0;
      break;
    case TypeId::DateTimeOffset:
      f.SystemTypeId = 43;
      f.MaxLength = timeLength(8);
      f.Precision = 26 + (t.Scale ? t.Scale + 1 : 0);
      f.Scale = t.Scale;
      f.DatetimePrecision = t.Scale;
      break;
    case TypeId::UniqueIdentifier:
      f.SystemTypeId = 36;
      f.MaxLength = 16;
      break;
    case TypeId::Xml:
      f.SystemTypeId = 241;
      f.MaxLength = -1;
      f.CharMaxLength = -1;
      f.CharOctetLength = -1;
      break;
    case TypeId::Timestamp:
      f.SystemTypeId = 189;
      f.MaxLength = 8;
      break;
    case TypeId::SqlVariant:
      f.SystemTypeId = 98;
      f.MaxLength = 8016;
      break;
  }
  return f;
}

// Converts a value to a declared type with SQL Server's rules. A non-empty column name marks
// storing into that column, which turns silent truncation into an error.
Value ConvertToType(const Value& v, const SqlType& t, const std::string& column) {
  // Null converts to null for every target type, before any type rules run.
  if (v.IsNull()) return v;
  switch (t.Id) {
    case TypeId::Bit:
    case TypeId::TinyInt:
    case TypeId::SmallInt:
    case TypeId::Int:
    case TypeId::BigInt: return ToInteger(v, t);
    case TypeId::Decimal:
    case TypeId::Numeric:
    case TypeId::Money:
    case TypeId::SmallMoney: return ToExactNumeric(v, t);
    case TypeId::Float:
    case TypeId::Real: return ToFloat(v, t);
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::Text:
    case TypeId::NChar:
    case TypeId::NVarChar:
    case TypeId::NText:
    case TypeId::Xml: return ToCharacter(v, t, column);
    case TypeId::Binary:
    case TypeId::VarBinary:
    case TypeId::Image: return ToBinary(v, t, column);
    case TypeId::Timestamp: {
      // Timestamp values are converted as fixed 8-byte binary.
      SqlType b{TypeId::Binary, 8};
      return ToBinary(v, b, column);
    }
    case TypeId::Date:
    case TypeId::Time:
    case TypeId::DateTime:
    case TypeId::DateTime2:
    case TypeId::SmallDateTime:
    case TypeId::DateTimeOffset: return ToDateTime(v, t);
    case TypeId::UniqueIdentifier: return ToGuid(v);
    // Sql_variant keeps the value as it is.
    case TypeId::SqlVariant: return v;
  }
  return v;
}

// Applies a CONVERT style to date or time text converted to a character type; any other case, or a
// style not listed, falls through to the plain conversion.
Value ConvertWithStyle(const Value& v, const SqlType& t, int style) {
  if (v.K == Value::Kind::Text && t.IsCharacter() && style != 0) {
    // Styles of a date/time text: 23 date only, 108 time only, 112 yyyymmdd, 114 hh:mi:ss:mmm,
    // 120 no fraction, 126 and 127 ISO 8601. The stored text's shape tells the source type.
    auto p = ParseDateTime(v.S);
    // Time-only texts are accepted only by the time styles 8, 14, 108 and 114; every other style
    // needs a date.
    if (p && (p->HasDate || style == 108 || style == 8 || style == 114 || style == 14)) {
      char buf[64];
      // Counts the fraction digits the stored text carries, which tells which date type and scale
      // it came from.
      size_t dot = v.S.find('.');
      int digits = 0;
      while (dot != std::string::npos && dot + 1 + digits < v.S.size() &&
             std::isdigit(static_cast<unsigned char>(v.S[dot + 1 + digits])))
        ++digits;
      auto iso = [&](bool zone) {
        std::string out;
        if (p->HasDate) {
          std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p->Year, p->Month, p->Day);
          out = buf;
          // A date with neither time nor offset prints only the date; otherwise 'T' separates the
          // date and time.
          if (!p->HasTime && !p->HasOffset) return out;
          out += 'T';
        }
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p->Hour, p->Minute, p->Second);
        out += buf;
        // datetime (three digits) leaves out a zero fraction; the others keep their digits.
        if (digits > 0 && !(digits == 3 && p->Fraction == 0 && !p->HasOffset)) {
          // The fraction is printed as seven zero-padded digits and then cut to the digits the
          // source text had, so .5 at scale 1 stays ".5".
          std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(p->Fraction));
          out.append(buf, 1 + digits);
        }
        // Style 127 adds the zone: a zero offset prints 'Z', any other prints as +hh:mm or -hh:mm.
        if (zone && p->HasOffset) {
          int off = p->OffsetMinutes;
          if (off == 0) out += 'Z';
          else {
            std::snprintf(buf, sizeof buf, "%c%02d:%02d", off < 0 ? '-' : '+', std::abs(off) / 60, std::abs(off) % 60);
            out += buf;
          }
        }
        return out;
      };
      switch (style) {
        case 23:
          std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p->Year, p->Month, p->Day);
          return ConvertToType(Value::String(buf), t);
        case 112:
          std::snprintf(buf, sizeof buf, "%04d%02d%02d", p->Year, p->Month, p->Day);
          return ConvertToType(Value::String(buf), t);
        case 108:
        case 8:
          std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p->Hour, p->Minute, p->Second);
          return ConvertToType(Value::String(buf), t);
        case 114:
        case 14:
          // Milliseconds are the fraction's ticks divided by 10000, truncated: .9996 prints as
          // 999.
          std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", p->Hour, p->Minute, p->Second,
                        int(p->Fraction / 10000));
          return ConvertToType(Value::String(buf), t);
        case 120:
        case 20:
          std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p->Year, p->Month, p->Day, p->Hour, p->Minute,
                        p->Second);
          return ConvertToType(Value::String(buf), t);
        case 126: return ConvertToType(Value::String(iso(false)), t);
        case 127: return ConvertToType(Value::String(iso(true)), t);
        default: break;
      }
    }
  }
  // Each styled text is itself converted to the target, so a too-short target such as varchar(10)
  // with style 120 quietly keeps only the first 10 characters.
  return ConvertToType(v, t);
}

// Prints a value with exactly scale fraction digits; unparsable text and blobs give "0", and a
// value rounding to zero has no sign.
std::string DecimalText(const Value& v, int scale) {
  Decimal d;
  char buf[80];
  switch (v.K) {
    case Value::Kind::Int:
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.I));
      ParseDecimal(buf, d);
      break;
    case Value::Kind::Real:
      // Doubles are printed with two extra digits before rounding: 2.675 is slightly below 2.675
      // in binary, but %.4f prints "2.6750", so scale 2 gives 2.68.
      std::snprintf(buf, sizeof buf, "%.*f", std::min(scale + 2, 40), v.R);
      ParseDecimal(buf, d);
      break;
    case Value::Kind::Text:
      if (!ParseDecimal(v.S, d)) return "0";
      break;
    default: return "0";
  }
  RoundToScale(d, scale);
  bool zero = d.Int.empty() && d.Frac.find_first_not_of('0') == std::string::npos;
  std::string text = (d.Negative && !zero ? "-" : "") + (d.Int.empty() ? std::string("0") : d.Int);
  if (scale > 0) text += "." + d.Frac;
  return text;
}

int64_t DaysFromCivil(int y, int m, int d) {
  // Days since 0001-01-01 in the proleptic Gregorian calendar.
  y -= m <= 2;
  // Years are counted from March so the leap day falls at the end; January and February belong to
  // the previous year, and each 400-year era holds 146097 days.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The final shift makes day 0 equal 0001-01-01: DaysFromCivil(1, 1, 1) has doy 306 and returns
  // 306 - 719468 + 719162, which is 0.
  return era * 146097 + doe - 719468 + 719162;
}

// Inverse of DaysFromCivil: days 0 gives doy 306, mp 10, day 1, month 1 and year 1.
void CivilFromDays(int64_t days, int& y, int& m, int& d) {
  int64_t z = days - 719162 + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t yy = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yy + (m <= 2));
}

namespace {

// Reads exactly count digits; on failure neither i nor out changes, so callers can retry from the
// same position.
bool Digits(std::string_view s, size_t& i, int count, int& out) {
  if (i + count > s.size()) return false;
  int v = 0;
  for (int k = 0; k < count; ++k) {
    char c = s[i + k];
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  i += count;
  out = v;
  return true;
}

// One or two digits.
bool SmallNumber(std::string_view s, size_t& i, int& out) {
  // A missing second digit is not an error, and a third digit is left for the caller: "123" reads
  // 12 and stops at '3'.
  if (!Digits(s, i, 1, out)) return false;
  int second;
  size_t j = i;
  if (Digits(s, j, 1, second)) {
    out = out * 10 + second;
    i = j;
  }
  return true;
}

// The month must be 1..12; ParseDateTime tests that before calling, since || evaluates left to
// right.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

bool ParseTimePart(std::string_view s, size_t& i, DateTimeParts& p) {
  // Hours take one or two digits and minutes exactly two; the seconds and fraction are optional.
  if (!SmallNumber(s, i, p.Hour)) return false;
  if (i >= s.size() || s[i] != ':') return false;
  ++i;
  if (!Digits(s, i, 2, p.Minute)) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!Digits(s, i, 2, p.Second)) return false;
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
      ++i;
      int64_t frac = 0;
      int n = 0;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        // Up to seven fraction digits are kept, an eighth rounds the last kept digit, and any
        // later ones are ignored.
        if (n < 7) {
          frac = frac * 10 + (s[i] - '0');
          ++n;
        } else if (n == 7) {
          if (s[i] >= '5') frac += 1;
          ++n;
        }
        ++i;
      }
      // A point or comma must be followed by at least one digit.
      if (n == 0) return false;
      while (n < 7) {
        frac *= 10;
        ++n;
      }
      // Rounding on the eighth digit can reach 10000000, as ".99999995" does, so the fraction is
      // held at the largest tick of the second.
      if (frac > 9999999) frac = 9999999;
      p.Fraction = frac;
    }
  }
  size_t j = i;
  while (j < s.size() && s[j] == ' ') ++j;
  // An AM or PM suffix may follow after spaces; it needs an hour of 1 to 12, so 12 AM becomes 0
  // and 1 PM becomes 13.
  if (j + 1 < s.size() && (s[j] == 'A' || s[j] == 'a' || s[j] == 'P' || s[j] == 'p') &&
      (s[j + 1] == 'M' || s[j + 1] == 'm')) {
    bool pm = s[j] == 'P' || s[j] == 'p';
    if (p.Hour < 1 || p.Hour > 12) return false;
    if (pm && p.Hour < 12) p.Hour += 12;
    if (!pm && p.Hour == 12) p.Hour = 0;
    i = j + 2;
  }
  p.HasTime = true;
  // HasTime is set before the range test, but a false return makes the caller discard the parts.
  return p.Hour < 24 && p.Minute < 60 && p.Second < 60;
}

}  // namespace

namespace {

// Each thread keeps its own DATEFORMAT, MDY until set; only the numeric date forms read it.
thread_local DateOrder gDateOrder = DateOrder::MDY;

// Years of one or two digits pivot at 50: 49 gives 2049, 50 gives 1950 and 5 gives 2005.
int FullYear(int year, int digits) {
  if (digits > 2) return year;
  return year < 50 ? 2000 + year : 1900 + year;
}

// A run of 1 to 4 digits; its value and length.
bool Field(std::string_view s, size_t& i, int& value, int& digits) {
  digits = 0;
  value = 0;
  while (i < s.size() && digits < 4 && std::isdigit(static_cast<unsigned char>(s[i]))) {
    value = value * 10 + (s[i++] - '0');
    ++digits;
  }
  // Reads at most four digits and fails when a fifth digit follows, so "12345" is not a field.
  return digits > 0 && !(i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])));
}

// The month an English month name or its first three letters stand for; 0 when none.
int MonthNamed(std::string_view s, size_t& i) {
  static const char* names[] = {"january", "february", "march",     "april",   "may",      "june",
                                "july",    "august",   "september", "october", "november", "december"};
  size_t end = i;
  while (end < s.size() && std::isalpha(static_cast<unsigned char>(s[end]))) ++end;
  std::string word = Lower(s.substr(i, end - i));
  // Words under three letters never match; longer words must be a full name or exactly its first
  // three letters, so "Sept" fails.
  if (word.size() < 3) return 0;
  for (int m = 0; m < 12; ++m) {
    std::string full = names[m];
    if (word == full || word == full.substr(0, 3)) {
      i = end;
      return m + 1;
    }
  }
  return 0;
}

// Skips spaces only, not tabs or other whitespace.
void SkipBlanks(std::string_view s, size_t& i) {
  while (i < s.size() && s[i] == ' ') ++i;
}

// Alphabetic forms: "Jun 12 1991", "June 12, 1991", "12 Jun 1991", "12 June, 91".
bool AlphabeticDate(std::string_view s, size_t& i, DateTimeParts& p) {
  size_t j = i;
  int value, digits;
  if (int m = MonthNamed(s, j)) {
    SkipBlanks(s, j);
    // The day takes at most two digits; its validity for the month is checked later by
    // ParseDateTime.
    if (!Field(s, j, p.Day, digits) || digits > 2) return false;
    if (j < s.size() && s[j] == ',') ++j;
    SkipBlanks(s, j);
    // A three-digit year is refused; one or two digits go through FullYear and four are taken as
    // written.
    if (!Field(s, j, value, digits) || digits == 3) return false;
    p.Month = m;
    p.Year = FullYear(value, digits);
  } else {
    if (!Field(s, j, p.Day, digits) || digits > 2) return false;
    SkipBlanks(s, j);
    int month = MonthNamed(s, j);
    if (!month) return false;
    if (j < s.size() && s[j] == ',') ++j;
    SkipBlanks(s, j);
    if (!Field(s, j, value, digits) || digits == 3) return false;
    p.Month = month;
    p.Year = FullYear(value, digits);
  }
  i = j;
  p.HasDate = true;
  return true;
}

// Numeric forms with separators whose order the session's DATEFORMAT decides: 6/12/91, 12.06.1991.
bool NumericDate(std::string_view s, size_t& i, DateTimeParts& p) {
  // Reads three fields of up to four digits; the second separator must repeat the first, so
  // "6/12-91" fails.
  size_t j = i;
  int v[3], n[3];
  char sep = 0;
  for (int k = 0; k < 3; ++k) {
    if (!Field(s, j, v[k], n[k])) return false;
    if (k < 2) {
      if (j >= s.size() || (s[j] != '/' && s[j] != '-' && s[j] != '.')) return false;
      if (k == 1 && s[j] != sep) return false;
      sep = s[j++];
    }
  }
  int y = 0, m = 0, d = 0, yd = 0;
  // The session's DATEFORMAT picks which field is the year, month and day: under DMY "12.06.91"
  // gives day 12, month 6 and year 1991.
  switch (gDateOrder) {
    case DateOrder::MDY: m = v[0], d = v[1], y = v[2], yd = n[2]; break;
    case DateOrder::DMY: d = v[0], m = v[1], y = v[2], yd = n[2]; break;
    case DateOrder::YMD: y = v[0], yd = n[0], m = v[1], d = v[2]; break;
    case DateOrder::YDM: y = v[0], yd = n[0], d = v[1], m = v[2]; break;
    case DateOrder::MYD: m = v[0], y = v[1], yd = n[1], d = v[2]; break;
    case DateOrder::DYM: d = v[0], y = v[1], yd = n[1], m = v[2]; break;
  }
  // A three-digit year is refused; months and days are checked by the caller.
  if (yd == 3) return false;
  p.Year = FullYear(y, yd);
  p.Month = m;
  p.Day = d;
  p.HasDate = true;
  i = j;
  return true;
}

}  // namespace

// Matches the six orders in any letter case after trimming; anything else gives no order.
std::optional<DateOrder> ParseDateOrder(std::string_view text) {
  std::string t = Lower(Trim(text));
  if (t == "mdy") return DateOrder::MDY;
  if (t == "dmy") return DateOrder::DMY;
  if (t == "ymd") return DateOrder::YMD;
  if (t == "ydm") return DateOrder::YDM;
  if (t == "myd") return DateOrder::MYD;
  if (t == "dym") return DateOrder::DYM;
  return std::nullopt;
}

// Affects only later parses on the calling thread.
void SetThreadDateOrder(DateOrder order) { gDateOrder = order; }
DateOrder ThreadDateOrder() { return gDateOrder; }

// Parses a date, a time or both, plus an optional zone, into parts; the whole trimmed text must be
// consumed, otherwise the result is empty.
std::optional<DateTimeParts> ParseDateTime(std::string_view text) {
  std::string s = Trim(text);
  DateTimeParts p;
  size_t i = 0;
  int a = 0;
  // Date part: a four-digit year first (ISO and yyyymmdd) reads year, month, day under every
  // DATEFORMAT; the stored texts of every date type have this form.
  if (s.size() >= 8 && Digits(s, i, 4, a)) {
    // After a four-digit year, '-', '/' or '.' begins the y-m-d form, and the separator between
    // month and day must match the first one.
    if (i < s.size() && (s[i] == '-' || s[i] == '/' || s[i] == '.')) {
      char sep = s[i++];
      p.Year = a;
      if (!SmallNumber(s, i, p.Month) || i >= s.size() || s[i] != sep) return std::nullopt;
      ++i;
      if (!SmallNumber(s, i, p.Day)) return std::nullopt;
    } else {
      // yyyymmdd
      i = 0;
      // Without a separator the text must start with exactly eight digits, read as yyyymmdd.
      if (!Digits(s, i, 4, p.Year) || !Digits(s, i, 2, p.Month) || !Digits(s, i, 2, p.Day)) return std::nullopt;
    }
    p.HasDate = true;
  } else {
    // Numeric forms are tried first, then alphabetic ones; each failed attempt resets the parts
    // and position, so a bare time is parsed from the start.
    i = 0;
    if (!NumericDate(s, i, p)) {
      i = 0;
      p = DateTimeParts{};
      if (!AlphabeticDate(s, i, p)) {
        i = 0;
        p = DateTimeParts{};
      }
    }
  }
  if (p.HasDate) {
    // Checks the day against the month's length, so February 29 parses only in leap years.
    if (p.Year < 1 || p.Month < 1 || p.Month > 12 || p.Day < 1 || p.Day > DaysInMonth(p.Year, p.Month))
      return std::nullopt;
    // After 'T' the time must follow at once; after a blank, extra blanks are skipped. A date with
    // nothing after the separator is accepted as date only.
    if (i < s.size() && (s[i] == 'T' || s[i] == ' ')) {
      bool isoT = s[i] == 'T';
      ++i;
      while (!isoT && i < s.size() && s[i] == ' ') ++i;
      if (i < s.size() && !ParseTimePart(s, i, p)) return std::nullopt;
    }
  } else if (!ParseTimePart(s, i, p)) {
    return std::nullopt;
  }
  // Time zone offset.
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size()) {
    if (s[i] == 'Z' || s[i] == 'z') {
      ++i;
      p.HasOffset = true;
    } else if (s[i] == '+' || s[i] == '-') {
      int sign = s[i] == '-' ? -1 : 1;
      ++i;
      int h = 0, m = 0;
      if (!SmallNumber(s, i, h) || i >= s.size() || s[i] != ':') return std::nullopt;
      ++i;
      if (!Digits(s, i, 2, m)) return std::nullopt;
      // Offsets run from -14:00 to +14:00: "+05:30" gives 330 minutes and "+14:30" is refused.
      if (h > 14 || m > 59 || (h == 14 && m > 0)) return std::nullopt;
      p.OffsetMinutes = sign * (h * 60 + m);
      p.HasOffset = true;
    }
  }
  // Anything left after the date, time and zone makes the whole text invalid.
  if (i != s.size()) return std::nullopt;
  return p;
}

// Prints parts in the fixed layout of each type: date yyyy-mm-dd, time hh:mm:ss with the type's
// fraction digits, and datetimeoffset with a signed offset.
std::string FormatDateTime(const DateTimeParts& p, const SqlType& t) {
  char buf[64];
  std::string out;
  auto date = [&] {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
    out += buf;
  };
  auto time = [&](int digits) {
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.Hour, p.Minute, p.Second);
    out += buf;
    if (digits > 0) {
      // The fraction is cut, not rounded, to the requested digits: 1234567 at scale 3 prints
      // ".123", so callers round first.
      std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(p.Fraction));
      out.append(buf, 1 + digits);
    }
  };
  switch (t.Id) {
    case TypeId::Date: date(); break;
    case TypeId::Time: time(t.Scale); break;
    case TypeId::DateTime:
      date();
      out += ' ';
      time(3);
      break;
    case TypeId::SmallDateTime:
      date();
      out += ' ';
      time(0);
      break;
    case TypeId::DateTime2:
      date();
      out += ' ';
      time(t.Scale);
      break;
    case TypeId::DateTimeOffset: {
      date();
      out += ' ';
      time(t.Scale);
      int off = p.OffsetMinutes;
      // The offset always carries a sign, so zero prints as +00:00.
      std::snprintf(buf, sizeof buf, " %c%02d:%02d", off < 0 ? '-' : '+', std::abs(off) / 60, std::abs(off) % 60);
      out += buf;
      break;
    }
    // Types that are not date types print the date and time with all seven fraction digits.
    default:
      date();
      out += ' ';
      time(7);
      break;
  }
  return out;
}

}  // namespace tds
