// Number text classification and conversion. ConvertNumberText runs once per numeric value of a
// conversion, so the common shapes take one pass and one allocation.
#include "parsing/UNumberFormatParser.h"

#include <charconv>
#include <cstdint>

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

namespace {

// Strips every byte up to 0x20 (control characters and blank) from both ends without copying.
// UTF-8 bytes from 0x80 up are never stripped.
std::string_view TrimView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// Takes one level of single quotes and then one of double quotes off, trimming inside.
std::string_view Unquote(std::string_view text) {
  text = TrimView(text);
  // Single quotes come off before double ones. So '"5"' gives 5, but "'5'" keeps its inner quotes
  // as '5'.
  for (char quote : {'\'', '"'}) {
    if (text.size() >= 2 && text.front() == quote && text.back() == quote)
      text = TrimView(text.substr(1, text.size() - 2));
  }
  return text;
}

// Counts UTF-8 code points by skipping continuation bytes of the form 10xxxxxx. For example, "234"
// gives 3.
size_t CodePointCount(std::string_view text) {
  size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// The caller passes lowercased text.
bool IsTruthWord(std::string_view lower) {
  return lower == "true" || lower == "y" || lower == "yes" || lower == "是" || lower == "1";
}

bool IsBooleanWord(std::string_view lower) {
  return lower == "true" || lower == "false" || lower == "y" || lower == "n" || lower == "yes" ||
         lower == "no" || lower == "是" || lower == "否";
}

// Only upper-case A-F count as letters, and at least one is needed. So "1A" is hex, while "1234"
// and "ff" are not.
bool IsHexText(std::string_view text) {
  if (text.empty()) return false;
  bool letter = false;
  for (char c : text) {
    if (c >= 'A' && c <= 'F')
      letter = true;
    else if (c < '0' || c > '9')
      return false;
  }
  return letter;
}

// Copies text without the characters in drop.
std::string Without(std::string_view text, char drop) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != drop) out += c;
  return out;
}

}  // namespace

// A value outside the listed enumerators falls through the switch and gets "nf" plus its number.
std::string NumberFormatName(TNumberFormat kind) {
  switch (kind) {
    case nfUndefined:
      return "nfUndefined";
    case nfNethedland:
      return "nfNethedland";
    case nfBoolean:
      return "nfBoolean";
    case nfHex:
      return "nfHex";
    case nfDollar:
      return "nfDollar";
    case nfNumberInt:
      return "nfNumberInt";
    case nfNumberLong:
      return "nfNumberLong";
    case nfNormal:
      return "nfNormal";
  }
  return "nf" + std::to_string(static_cast<int>(kind));
}

TNumberFormatParser::TNumberFormatParser() : TNumberFormatParser(UserLocaleFacts()) {}

TNumberFormatParser::TNumberFormatParser(const TLocaleFacts& locale)
    : FDecimalSeparator(locale.DecimalSeparator) {}

// Tests run in this order, and the first hit wins. For "1,234", after is "234" with length 3. It
// counts as nfNethedland only when before is "0" or the locale's decimal separator is ",";
// otherwise it ends as nfNormal. "1,5" has length 1 and no second comma, so it is nfNethedland.
// "1,234,567" holds a second comma and falls through.
TNumberFormat TNumberFormatParser::DetectNumberFormat(std::string_view raw) const {
  std::string_view text = Unquote(raw);
  if (!text.empty() && text.back() == '-') return nfNethedland;
  size_t comma = text.find(',');
  if (comma != std::string_view::npos) {
    std::string_view before = text.substr(0, comma);
    std::string_view after = text.substr(comma + 1);
    // A "." after the comma makes the comma a thousands separator (1,234.56).
    if (!after.empty() && after.find('.') == std::string_view::npos) {
      size_t length = CodePointCount(after);
      if (length == 3 ? (before == "0" || FDecimalSeparator == ",")
                      : after.find(',') == std::string_view::npos)
        return nfNethedland;
    }
  }
  if (IsBooleanWord(LowerCase(text))) return nfBoolean;
  if (IsHexText(text)) return nfHex;
  // substr(0, n) clamps on short texts, so "$" alone is tested without going past the end.
  if (text.substr(0, 1) == "$" || text.substr(0, 3) == "US$") return nfDollar;
  if (text.substr(0, 9) == "NumberInt") return nfNumberInt;
  if (text.substr(0, 10) == "NumberLong") return nfNumberLong;
  return nfNormal;
}

// The kind is decided once per column, so every value is converted by its column's kind, whatever
// its own shape.
std::string TNumberFormatParser::ConvertNumberText(std::string_view raw, TNumberFormat kind,
                                                   std::string_view target) const {
  std::string_view text = Unquote(raw);
  std::string number;
  switch (kind) {
    case nfNethedland: {
      // moved owns the rearranged characters, because the view text must point at storage that
      // lives until the loop ends.
      std::string moved;
      if (!text.empty() && text.back() == '-') {
        // The trailing minus goes to the front, in place of everything from the first "-" on.
        moved = "-" + std::string(text.substr(0, text.find('-')));
        text = moved;
      }
      number.reserve(text.size());
      // Every "." is taken as a thousands separator and dropped, and "," becomes the decimal
      // point. For example, "1.234,56-" goes to "-1.234,56" and then to "-1234.56".
      for (char c : text) {
        if (c == '.') continue;
        number += c == ',' ? '.' : c;
      }
      break;
    }
    case nfBoolean:
      // Any text that is not a truth word, including unexpected text, gives "0".
      number = IsTruthWord(LowerCase(text)) ? "1" : "0";
      break;
    case nfHex: {
      uint64_t value = 0;
      // from_chars reads base 16 into an unsigned 64-bit value. It is rejected when the text is
      // empty, only partly read, or above INT64_MAX. For example, "FF" gives "255".
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
      if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
          value > static_cast<uint64_t>(INT64_MAX))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
      number = std::to_string(static_cast<int64_t>(value));
      break;
    }
    case nfDollar:
      // For "US$1,000" the text after "$" is kept without commas, giving "1000". Without a "$",
      // npos + 1 wraps to 0 and the whole text is kept.
      number = Without(text.substr(text.find('$') + 1), ',');
      break;
    case nfNumberInt:
    case nfNumberLong: {
      // "NumberLong(\"123\")" loses its "(" and ")" and is then unquoted, giving "123". Without
      // "(", the leading word is cut: "NumberInt5" gives "5".
      size_t open = text.find('(');
      std::string_view inner = open == std::string_view::npos
                                   ? text.substr(kind == nfNumberInt ? 9 : 10)
                                   : text.substr(open + 1);
      if (!inner.empty() && inner.back() == ')') inner.remove_suffix(1);
      number = std::string(Unquote(inner));
      break;
    }
    case nfUndefined:
    case nfNormal:
      // Commas are taken as thousands separators: "1,234.5" gives "1234.5".
      number = Without(text, ',');
      break;
  }
  // Only target "DB" with a separator other than empty, "." or " " changes the point. For example,
  // "1234.5" under "," becomes "1234,5".
  if (target == "DB" && !FDecimalSeparator.empty() && FDecimalSeparator != "." &&
      FDecimalSeparator != " ")
    number = ReplaceAll(std::move(number), ".", FDecimalSeparator);
  std::string_view trimmed = TrimView(number);
  // Copies only when trimming actually shortened the text.
  if (trimmed.size() != number.size()) number = std::string(trimmed);
  return number;
}
