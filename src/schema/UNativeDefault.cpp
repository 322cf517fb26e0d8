// Translating SQL Server column defaults.
#include "schema/UNativeDefault.h"

#include "platform/UStrings.h"
#include "schema/UDefaultExpression.h"
#include "schema/UPostgresDefaultValue.h"

namespace {

// 'text' or N'text' as a whole, with doubled quotes inside; the text without its quotes.
bool ReadStringLiteral(const std::string& v, std::string& text) {
  // An N or n prefix is skipped, so for N'x' the quotes are looked for from index 1.
  size_t start = (v.size() >= 1 && (v[0] == 'N' || v[0] == 'n')) ? 1 : 0;
  // At least an opening and a closing quote must follow the prefix. A value of just "'" fails
  // here.
  if (v.size() < start + 2 || v[start] != '\'' || v.back() != '\'') return false;
  std::string inside = v.substr(start + 1, v.size() - start - 2);
  // Each quote inside must be doubled. In 'a'+'b' the inside is a'+'b, and the quote at index 1 is
  // followed by '+', so the value is an expression, not one literal.
  for (size_t i = 0; i < inside.size(); ++i)
    if (inside[i] == '\'' && (i + 1 >= inside.size() || inside[++i] != '\'')) return false;
  text = ReplaceAll(inside, "''", "'");
  return true;
}

// A number as SQL Server writes it in a default: digits with an optional sign, point and
// exponent; brackets around a negative number are already gone.
bool IsNumber(const std::string& v) {
  // This accepts "5", "-1.5e3", ".5" and "5.". It rejects "-", "e5", "1e" and "0x1F" (stopped at
  // 'x', so i differs from size).
  size_t i = 0;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  bool digits = false;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, digits = true;
  if (i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, digits = true;
  }
  if (digits && i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
    bool exponent = false;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, exponent = true;
    if (!exponent) return false;
  }
  return digits && i == v.size();
}

bool IsDigits(const std::string& text, size_t from, size_t count) {
  // The bound is checked first, so no index past the end is read.
  if (from + count > text.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// A date or time text PostgreSQL reads the same way whatever its DateStyle: yyyy-mm-dd,
// yyyymmdd, optionally followed by a time; or a bare time hh:mi[:ss[.fff]].
bool IsIsoDateTimeText(const std::string& text, bool timeOnly) {
  std::string t = TrimBlanks(text);
  size_t i = 0;
  if (!timeOnly) {
    // Either "2020-01-31" sets i to 10 or "20200131" sets i to 8. A bare date is accepted at once;
    // otherwise a blank or a 'T' must follow before the time.
    if (IsDigits(t, 0, 4) && t.size() >= 10 && t[4] == '-' && IsDigits(t, 5, 2) && t[7] == '-' &&
        IsDigits(t, 8, 2))
      i = 10;
    else if (IsDigits(t, 0, 8))
      i = 8;
    else
      return false;
    if (i == t.size()) return true;
    if (t[i] != ' ' && t[i] != 'T') return false;
    ++i;
  }
  // The check i + 2 < size guarantees that t[i + 2] exists before the colon is tested.
  if (!IsDigits(t, i, 2) || i + 2 >= t.size() || t[i + 2] != ':' || !IsDigits(t, i + 3, 2))
    return false;
  i += 5;
  if (i < t.size() && t[i] == ':') {
    if (!IsDigits(t, i + 1, 2)) return false;
    i += 3;
    // A point must be followed by something, so "12:30:00." fails. The final size test then makes
    // sure only digits followed the point.
    if (i < t.size() && t[i] == '.') {
      ++i;
      if (i >= t.size()) return false;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    }
  }
  return i == t.size();
}

std::string Quoted(const std::string& value) { return "'" + ReplaceAll(value, "'", "''") + "'"; }

TNativeDefault Translated(const std::string& expression) { return {true, expression, {}}; }
TNativeDefault NotTranslated(const std::string& reason) { return {false, {}, reason}; }

// "(" is appended so that a type without a size still has one to cut at. For example, "numeric(18,
// 2)" gives "numeric", and "double precision" stays whole.
std::string BaseOf(const std::string& type) {
  return LowerCase(TrimBlanks(TextBefore(type + "(", "(")));
}

}  // namespace

TNativeDefault NativeDefault(const std::string& catalogDefault, const std::string& nativeType) {
  std::string v = WithoutEnclosingBrackets(catalogDefault);
  std::string base = BaseOf(nativeType);
  bool isTimestamp = base == "timestamp" || base == "timestamptz";
  // A NULL default returns Translated false with an empty Reason, which is how it differs from a
  // refused default.
  if (v.empty() || SameText(v, "null")) return {};

  // Functions SQL Server fills a new row with.
  std::string call = LowerCase(ReplaceAll(v, " ", ""));
  if (call == "getdate()" || call == "sysdatetime()" || call == "current_timestamp" ||
      call == "sysdatetimeoffset()") {
    if (isTimestamp) return Translated("CURRENT_TIMESTAMP");
    if (base == "date") return Translated("CURRENT_DATE");
    if (base == "time") return Translated("LOCALTIME");
    return NotTranslated(v + " is not a value of type " + nativeType);
  }
  if (call == "getutcdate()" || call == "sysutcdatetime()") {
    // A timestamp without a zone gets the UTC wall-clock time. A timestamptz stores the instant,
    // so CURRENT_TIMESTAMP already suffices.
    if (base == "timestamp") return Translated("(now() AT TIME ZONE 'utc')");
    if (base == "timestamptz") return Translated("CURRENT_TIMESTAMP");
    return NotTranslated(v + " is not a value of type " + nativeType);
  }
  if (call == "newid()" || call == "newsequentialid()") {
    if (base == "uuid") return Translated("gen_random_uuid()");
    return NotTranslated(v + " is not a value of type " + nativeType);
  }

  std::string text;
  bool isString = ReadStringLiteral(v, text);
  bool isNumber = !isString && IsNumber(v);
  // A string literal takes precedence. "0x..." fails IsNumber at 'x', so it can only be binary.
  bool isBinary = !isString && v.size() >= 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
  if (!isString && !isNumber && !isBinary)
    return NotTranslated(v + " has no PostgreSQL translation");

  if (base == "boolean") {
    if (isNumber)
      return Translated(v.find_first_not_of("0.+-") == std::string::npos ? "false" : "true");
    if (isString && (SameText(text, "true") || SameText(text, "false")))
      return Translated(LowerCase(text));
    return NotTranslated(v + " is not a value of type boolean");
  }
  if (isTimestamp || base == "date" || base == "time") {
    // Only the DateStyle-independent forms are quoted through; a text such as '01/02/2020' is
    // refused. A date column also accepts a date followed by a time.
    if (isString && IsIsoDateTimeText(text, base == "time")) return Translated(Quoted(text));
    return NotTranslated(v + " is not a date or time PostgreSQL reads the same way");
  }
  if (base == "uuid") {
    // The UUID must be 36 characters, with dashes at 8, 13, 18 and 23 and hexadecimal digits
    // elsewhere. It is written in lowercase.
    bool uuid = isString && text.size() == 36;
    for (size_t i = 0; uuid && i < text.size(); ++i) {
      char c = text[i];
      bool dash = i == 8 || i == 13 || i == 18 || i == 23;
      uuid = dash ? c == '-'
                  : (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    return uuid ? Translated(Quoted(LowerCase(text))) : NotTranslated(v + " is not a uuid");
  }
  // Numbers, texts and binary values: the value must be one of the column's type.
  TPostgresDefault value = PostgresDefaultFor(nativeType, isString ? text : v);
  if (!value.Accepted) return NotTranslated(v + ": " + value.Reason);
  bool numericType = base == "smallint" || base == "integer" || base == "bigint" ||
                     base == "numeric" || base == "real" || base == "double precision";
  // A number into a numeric type is kept as written, so 42 stays 42 rather than '42'.
  if (isNumber && numericType) return Translated(v);  // a number needs no quotes
  return Translated(value.Expression);
}
