// The literal rules of PostgreSQL's input functions for the column types the type mapping
// produces (integers, numeric, floating point, boolean, character, bytea, xml).
#include "schema/UPostgresDefaultValue.h"

#include <locale.h>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

// These are the six characters the C locale's isspace accepts. PostgreSQL's input functions skip
// them around a value.
bool IsPgSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string TrimPgSpace(const std::string& text) {
  size_t from = 0, to = text.size();
  while (from < to && IsPgSpace(text[from])) ++from;
  while (to > from && IsPgSpace(text[to - 1])) --to;
  return text.substr(from, to - from);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Single quotes are doubled, so O'Brien becomes 'O''Brien'.
std::string Quoted(const std::string& value) { return "'" + ReplaceAll(value, "'", "''") + "'"; }

TPostgresDefault Accept(const std::string& expression) { return {true, expression, {}}; }
TPostgresDefault Refuse(const std::string& reason) { return {false, {}, reason}; }

// The type's name without its modifiers, and the modifiers between the brackets.
struct TTypeText {
  std::string Base;
  std::vector<long long> Modifiers;
  // This becomes false when any modifier is not an integer. A 0 is still pushed so the other
  // modifiers keep their positions.
  bool ModifiersReadable = true;
};

// For example, "numeric(10,2)" gives Base numeric and Modifiers {10, 2}, and "timestamp(3) with
// time zone" gives Base "timestamp with time zone" and Modifiers {3}. With no ")", the rest of the
// text is read as modifiers.
TTypeText ReadTypeText(const std::string& type) {
  TTypeText result;
  std::string lower = LowerCase(TrimBlanks(type));
  size_t open = lower.find('(');
  result.Base = TrimBlanks(lower.substr(0, open));
  if (open == std::string::npos) return result;
  size_t close = lower.find(')', open);
  std::string inside =
      lower.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  for (const std::string& item : SplitText(inside, ",")) {
    long long value = 0;
    if (!TryStrToInt64(item, value)) result.ModifiersReadable = false;
    result.Modifiers.push_back(value);
  }
  // Words after the modifiers, as in "timestamp(3) with time zone", belong to the name.
  if (close != std::string::npos) {
    std::string rest = TrimBlanks(lower.substr(close + 1));
    if (!rest.empty()) result.Base += " " + rest;
  }
  return result;
}

// An integer literal as int2in/int4in/int8in read it, within [low, high].
bool IsIntegerLiteral(const std::string& value, long long low, long long high) {
  std::string t = TrimPgSpace(value);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  // A text that is empty, or only a sign, is not an integer.
  if (i == t.size()) return false;
  for (size_t j = i; j < t.size(); ++j)
    if (!IsDigit(t[j])) return false;
  unsigned long long magnitude = 0;
  // from_chars fails when the digits overflow an unsigned 64-bit value, for example 25 digits, and
  // that is refused.
  auto [ptr, ec] = std::from_chars(t.data() + i, t.data() + t.size(), magnitude);
  if (ec != std::errc()) return false;
  // The magnitude allowed below zero is computed as -(low+1)+1, so negating LLONG_MIN never
  // overflows. For low = -32768 it is 32767 + 1 = 32768, so -32768 is accepted and -32769 is
  // refused.
  if (negative) return magnitude <= static_cast<unsigned long long>(-(low + 1)) + 1ULL;
  return magnitude <= static_cast<unsigned long long>(high);
}

// A numeric literal: value = Digits x 10^Exponent (Digits without leading zeros, "" for zero);
// Scale is the number of fraction digits the text shows.
struct TDecimal {
  std::string Digits;
  long long Exponent = 0;
  long long Scale = 0;
};

// For example, "12.50e1" reads digits 1250 with fraction 2 and exponent 1, giving Exponent -1 and
// Scale 1 (1250 × 10^-1 = 125.0). "0.00" gives Digits empty, Exponent -2 and Scale 2.
bool ReadDecimal(const std::string& value, TDecimal& number) {
  std::string t = TrimPgSpace(value);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::string digits;
  long long fraction = 0;
  bool any = false;
  while (i < t.size() && IsDigit(t[i])) digits += t[i++], any = true;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) digits += t[i++], ++fraction, any = true;
  }
  // ".5" and "5." are numbers, but a lone "." or a text with no digits is not.
  if (!any) return false;
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size() || !IsDigit(t[i])) return false;
    while (i < t.size() && IsDigit(t[i])) {
      exponent = exponent * 10 + (t[i++] - '0');
      // The exponent is bounded while it is read, so the long long arithmetic below cannot
      // overflow.
      if (exponent > INT_MAX) return false;
    }
    if (negative) exponent = -exponent;
  }
  if (i != t.size()) return false;
  size_t first = digits.find_first_not_of('0');
  number.Digits = first == std::string::npos ? std::string() : digits.substr(first);
  number.Exponent = exponent - fraction;
  number.Scale = std::max(0LL, fraction - exponent);
  return true;
}

// Number of digits of round(|value| x 10^scale), rounding half away from zero as numeric does.
long long RoundedDigits(const TDecimal& number, long long scale) {
  if (number.Digits.empty()) return 0;
  long long shift = number.Exponent + scale;
  long long length = static_cast<long long>(number.Digits.size());
  // A result with no digits dropped keeps every digit and gains one for each zero appended.
  if (shift >= 0) return length + shift;
  long long dropped = -shift;
  if (dropped > length) return 0;
  // When every digit is dropped, the first digit decides. For example, 0.05 at scale 1 rounds to
  // 0.1 (1 digit), while 0.04 rounds to 0.
  if (dropped == length) return number.Digits[0] >= '5' ? 1 : 0;
  std::string kept = number.Digits.substr(0, length - dropped);
  // A carry past all nines adds a digit. For example, 99.95 at scale 1 has Digits 9995: 999 is
  // kept, the dropped 5 carries, and 100.0 has 4 digits.
  if (number.Digits[length - dropped] >= '5' && kept.find_first_not_of('9') == std::string::npos)
    return static_cast<long long>(kept.size()) + 1;
  return static_cast<long long>(kept.size());
}

bool IsSpecialWord(const std::string& value, std::initializer_list<const char*> words) {
  std::string t = TrimPgSpace(value);
  for (const char* word : words)
    if (SameText(t, word)) return true;
  return false;
}

TPostgresDefault NumericDefault(const TTypeText& type, const std::string& value) {
  const std::string literal = Quoted(value);
  // NaN is accepted for any numeric, constrained or not.
  if (IsSpecialWord(value, {"nan"})) return Accept(literal);
  bool constrained = !type.Modifiers.empty();
  if (IsSpecialWord(value, {"inf", "+inf", "-inf", "infinity", "+infinity", "-infinity"}))
    return constrained
               ? Refuse("a " + type.Base + " with a precision cannot hold an infinite value")
               : Accept(literal);
  TDecimal number;
  if (!ReadDecimal(value, number)) return Refuse("not a number");
  if (!constrained) {
    // For example, "1e5" has 1 + 5 = 6 digits before the point. The two bounds here are the limits
    // this check applies to an unconstrained numeric.
    long long integerDigits = static_cast<long long>(number.Digits.size()) + number.Exponent;
    if (integerDigits > 131072 || number.Scale > 16383) return Refuse("beyond the numeric range");
    return Accept(literal);
  }
  // Modifiers that are not integers are left unchecked, and the value is accepted.
  if (!type.ModifiersReadable) return Accept(literal);
  long long precision = type.Modifiers[0];
  // numeric(5) has scale 0, as numeric(5,0) does.
  long long scale = type.Modifiers.size() > 1 ? type.Modifiers[1] : 0;
  // For example, numeric(4,1) takes 99.95 (rounded, 4 digits), while numeric(3,1) refuses it.
  if (RoundedDigits(number, scale) > precision) return Refuse("too large for the precision");
  return Accept(literal);
}

// A float4/float8 literal as float4in/float8in read it (strtof/strtod in the C locale).
TPostgresDefault FloatDefault(bool single, const std::string& value) {
  std::string t = TrimPgSpace(value);
  if (t.empty()) return Refuse("not a number");
  // The C locale is created once and reused, so "." is the decimal point whatever the process
  // locale is.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  char* end = nullptr;
  errno = 0;
  double result = single ? strtof_l(t.c_str(), &end, cLocale) : strtod_l(t.c_str(), &end, cLocale);
  if (end == t.c_str()) return Refuse("not a number");
  // ERANGE refuses only overflow to infinity and underflow to zero. A tiny nonzero result that
  // raised ERANGE is accepted.
  if (errno == ERANGE && (result == 0.0 || std::isinf(result))) return Refuse("out of range");
  // Trailing text after the number, such as "1.5x", is refused. Blanks around the value are
  // already trimmed.
  if (*end != '\0') return Refuse("not a number");
  return Accept(Quoted(value));
}

// boolin: a prefix of true/false/yes/no, on/off (at least two letters), or exactly 1 or 0.
TPostgresDefault BooleanDefault(const std::string& value) {
  std::string t = LowerCase(TrimPgSpace(value));
  auto prefixOf = [&](const std::string& word, size_t atLeast) {
    return t.size() >= atLeast && t.size() <= word.size() && word.compare(0, t.size(), t) == 0;
  };
  // For example, "t", "ye" and "of" are read as booleans. "o" is refused because on and off need
  // two letters, and "2" is refused.
  bool readable = !t.empty() && (prefixOf("true", 1) || prefixOf("false", 1) ||
                                 prefixOf("yes", 1) || prefixOf("no", 1) || prefixOf("on", 2) ||
                                 prefixOf("off", 2) || t == "1" || t == "0");
  return readable ? Accept(Quoted(value)) : Refuse("not a boolean");
}

// varchar(n)/char(n): at most n characters; characters beyond n may only be blanks.
TPostgresDefault CharacterDefault(long long length, const std::string& value) {
  // A length of -1 means no limit. Length is counted in UTF-8 characters, not bytes.
  if (length >= 0 && static_cast<long long>(Utf8Length(value)) > length) {
    size_t count = 0, cut = value.size();
    for (size_t i = 0; i < value.size(); ++i) {
      // Continuation bytes (10xxxxxx) do not start a character, so the cut lands on the byte that
      // starts character number length.
      if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
      if (static_cast<long long>(count++) == length) {
        cut = i;
        break;
      }
    }
    // For example, varchar(3) takes "abc  " because only blanks follow the cut, but it refuses
    // "abcd".
    if (value.find_first_not_of(' ', cut) != std::string::npos)
      return Refuse("longer than " + std::to_string(length) + " characters");
  }
  return Accept(Quoted(value));
}

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// byteain: "\x" and hex digit pairs (blanks between pairs), or the escape format where a
// backslash starts "\\" or three octal digits. A SQL Server binary constant 0x0102 becomes the
// hex format with the same bytes.
TPostgresDefault ByteaDefault(const std::string& value) {
  if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    std::string hex = value.substr(2);
    bool allHex = true;
    for (char c : hex) allHex = allHex && IsHexDigit(c);
    // An odd digit count gets a leading 0, so 0x123 becomes '\x0123'.
    if (allHex) return Accept("'\\x" + std::string(hex.size() % 2 ? "0" : "") + hex + "'");
  }
  if (value.size() >= 2 && value[0] == '\\' && value[1] == 'x') {
    int pending = 0;
    for (size_t i = 2; i < value.size(); ++i) {
      char c = value[i];
      // pending is 1 between the two digits of a pair. A blank is allowed only between pairs, so
      // "\x01 02" is accepted and "\x0 1" is refused.
      if (IsPgSpace(c) && pending == 0) continue;
      if (!IsHexDigit(c)) return Refuse("not a bytea literal");
      pending = (pending + 1) % 2;
    }
    return pending == 0 ? Accept(Quoted(value)) : Refuse("not a bytea literal");
  }
  // In the escape format, a backslash must start "\\" or an octal byte whose first digit is 0 to
  // 3.
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') continue;
    if (i + 1 < value.size() && value[i + 1] == '\\') {
      ++i;
    } else if (i + 3 < value.size() && value[i + 1] >= '0' && value[i + 1] <= '3' &&
               value[i + 2] >= '0' && value[i + 2] <= '7' && value[i + 3] >= '0' &&
               value[i + 3] <= '7') {
      i += 3;
    } else {
      return Refuse("not a bytea literal");
    }
  }
  return Accept(Quoted(value));
}

// bit(n) takes exactly n binary digits, bit varying(n) at most n.
TPostgresDefault BitDefault(const TTypeText& type, bool varying, const std::string& value) {
  if (value.find_first_not_of("01") != std::string::npos) return Refuse("not a bit string");
  // A bare bit is bit(1), and a bare bit varying has no limit (-1). For example, bit(4) refuses
  // "101", while bit varying(4) takes it.
  long long length = type.Modifiers.empty() ? (varying ? -1 : 1) : type.Modifiers[0];
  long long size = static_cast<long long>(value.size());
  bool fits = length < 0 || (varying ? size <= length : size == length);
  return fits ? Accept(Quoted(value)) : Refuse("not " + std::to_string(length) + " bits");
}

}  // namespace

bool IsFunctionCallDefault(const std::string& value) {
  std::string t = TrimBlanks(value);
  size_t open = t.find('(');
  // The text must end in ")" and have a name before the first "(". So SQL Server's bracketed
  // defaults such as "((0))" are not function calls.
  if (open == 0 || open == std::string::npos || t.back() != ')') return false;
  for (size_t i = 0; i < open; ++i) {
    char c = t[i];
    bool nameChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' ||
                    c == '.' || c == '[' || c == ']' || c == '"' ||
                    (static_cast<unsigned char>(c) >= 0x80);
    if (!nameChar) return false;
  }
  // A name starting with a digit is a number, not a function.
  return !IsDigit(t[0]);
}

TPostgresDefault PostgresDefaultFor(const std::string& type, const std::string& value) {
  TTypeText t = ReadTypeText(type);
  // Every date or timestamp type, with or without a time zone, gets now() whatever its source
  // value is.
  if (t.Base.find("timestamp") != std::string::npos || t.Base == "date") return Accept("now()");
  // This runs after the date check, so getdate() on a date column still becomes now().
  if (IsFunctionCallDefault(value)) return Refuse("a function of the source database");

  const std::string& b = t.Base;
  if (b == "smallint" || b == "int2" || b == "smallserial" || b == "serial2")
    return IsIntegerLiteral(value, -32768, 32767) ? Accept(Quoted(value))
                                                  : Refuse("not a smallint");
  if (b == "integer" || b == "int" || b == "int4" || b == "serial" || b == "serial4")
    return IsIntegerLiteral(value, INT_MIN, INT_MAX) ? Accept(Quoted(value))
                                                     : Refuse("not an integer");
  if (b == "bigint" || b == "int8" || b == "bigserial" || b == "serial8")
    return IsIntegerLiteral(value, LLONG_MIN, LLONG_MAX) ? Accept(Quoted(value))
                                                         : Refuse("not a bigint");
  if (b == "numeric" || b == "decimal") return NumericDefault(t, value);
  if (b == "real" || b == "float4") return FloatDefault(true, value);
  if (b == "double precision" || b == "float8") return FloatDefault(false, value);
  // float(1) to float(24) is read as float4. float with no modifier is read as float8.
  if (b == "float") return FloatDefault(!t.Modifiers.empty() && t.Modifiers[0] <= 24, value);
  if (b == "boolean" || b == "bool") return BooleanDefault(value);
  if (b == "varchar" || b == "character varying")
    return CharacterDefault(t.Modifiers.empty() ? -1 : t.Modifiers[0], value);
  if (b == "char" || b == "character" || b == "bpchar")
    return CharacterDefault(t.Modifiers.empty() ? 1 : t.Modifiers[0], value);
  if (b == "bytea") return ByteaDefault(value);
  if (b == "xml")
    return value.find_first_of("<&") == std::string::npos
               ? Accept(Quoted(value))
               : Refuse("markup is not checked for well-formedness");
  if (b == "bit") return BitDefault(t, false, value);
  if (b == "bit varying" || b == "varbit") return BitDefault(t, true, value);
  // Types not listed above accept the value as a quoted literal without any check.
  return Accept(Quoted(value));
}
