// Text helpers shared by every layer.
#include "platform/UStrings.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace {
// Every byte up to the space, control characters included, counts as a blank; bytes of 128 and
// above, read unsigned, never do.
bool IsTrimmed(unsigned char c) { return c <= ' '; }
// Only ASCII letters change; every other byte, including those of multibyte characters, is kept.
char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

std::string TrimBlanks(std::string_view text) { return std::string(TrimBlanksView(text)); }

std::string_view TrimBlanksView(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsTrimmed(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsTrimmed(static_cast<unsigned char>(text[end - 1]))) --end;
  // The result points into the caller's text and must not outlive it; an all-blank text gives an
  // empty view.
  return text.substr(begin, end - begin);
}

std::string TrimLeftBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsTrimmed(static_cast<unsigned char>(text[i]))) ++i;
  return std::string(text.substr(i));
}

std::string TrimRightBlanks(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && IsTrimmed(static_cast<unsigned char>(text[n - 1]))) --n;
  return std::string(text.substr(0, n));
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpper(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLower(c);
  return out;
}

int CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Bytes are compared after upper-casing, as unsigned values, so letters order alike in either
    // case.
    unsigned char x = static_cast<unsigned char>(ToUpper(a[i]));
    unsigned char y = static_cast<unsigned char>(ToUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text is a prefix of the other, the shorter sorts first: "ab" before "abc".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  // The length check lets texts of different length fail before any byte is folded.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsText(std::string_view prefix, std::string_view text) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view text) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

size_t PosText(std::string_view part, std::string_view text) {
  // An empty part is found at position 0, even in an empty text.
  if (part.empty()) return 0;
  if (part.size() > text.size()) return std::string::npos;
  // Each position is tried in turn, so a search costs up to the text length times the part length.
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (SameText(text.substr(i, part.size()), part)) return i;
  return std::string::npos;
}

bool ContainsText(std::string_view text, std::string_view part) {
  return PosText(part, text) != std::string::npos;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty from returns the text unchanged; otherwise the search would match at every position.
  if (from.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // The search resumes after the inserted text, so it is never rescanned: ReplaceAll("aa", "a",
    // "aa") gives "aaaa" instead of looping.
    pos += to.size();
  }
  return text;
}

std::string ReplaceAllText(const std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  std::string out;
  size_t pos = 0;
  while (true) {
    // hit is relative to pos: with text "xAbyab", from "ab" and to "-", the first round finds 1,
    // copies "x" and moves pos to 3; the second finds 1 in "yab", giving "x-y-".
    size_t hit = PosText(from, std::string_view(text).substr(pos));
    if (hit == std::string::npos) break;
    out.append(text, pos, hit);
    out.append(to);
    pos += hit + from.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::vector<std::string> SplitText(const std::string& text, std::string_view separator) {
  std::vector<std::string> items;
  // An empty text gives no items, but a non-empty text always gives at least one.
  if (text.empty()) return items;
  if (separator.empty()) {
    items.push_back(text);
    return items;
  }
  size_t start = 0;
  while (true) {
    size_t hit = text.find(separator, start);
    if (hit == std::string::npos) {
      items.push_back(text.substr(start));
      break;
    }
    // Separators side by side or at an end give empty items: "a,,b" gives "a", "", "b", and "a,"
    // gives "a", "".
    items.push_back(text.substr(start, hit - start));
    start = hit + separator.size();
  }
  return items;
}

std::string JoinText(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(items[i]);
  }
  return out;
}

std::string TextBefore(const std::string& text, std::string_view separator) {
  // An empty separator is found at position 0, so TextBefore gives the empty text and TextAfter
  // the whole text.
  size_t hit = text.find(separator);
  return hit == std::string::npos ? text : text.substr(0, hit);
}

std::string TextAfter(const std::string& text, std::string_view separator) {
  size_t hit = text.find(separator);
  return hit == std::string::npos ? std::string() : text.substr(hit + separator.size());
}

bool TryStrToInt64(std::string_view text, long long& value) {
  // Only blanks around the whole number are dropped; a blank after the sign, as in "- 5", makes
  // the text fail.
  std::string t = TrimBlanks(text);
  if (t.empty()) return false;
  bool negative = false;
  size_t i = 0;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    i = 1;
  }
  int base = 10;
  // "$" or "0x" comes after the sign: "-$80" gives -128 and "-0x10" gives -16; "0x" alone leaves
  // no digits and fails.
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return false;
  unsigned long long magnitude = 0;
  // The digits are read unsigned and must fill the rest of the text; a second sign, a stray
  // character or a value beyond the unsigned range fails.
  auto [ptr, ec] = std::from_chars(t.data() + i, t.data() + t.size(), magnitude, base);
  if (ec != std::errc() || ptr != t.data() + t.size()) return false;
  if (negative) {
    // The negative range reaches one further than the positive: "-9223372036854775808" gives
    // LLONG_MIN, which negating a long long cannot produce.
    if (magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1ULL) return false;
    value = magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1ULL
                ? LLONG_MIN
                : -static_cast<long long>(magnitude);
  } else {
    if (magnitude > static_cast<unsigned long long>(LLONG_MAX)) return false;
    value = static_cast<long long>(magnitude);
  }
  return true;
}

bool TryStrToInt(std::string_view text, int& value) {
  long long wide = 0;
  // Values outside the int range fail instead of being cut down.
  if (!TryStrToInt64(text, wide) || wide < INT_MIN || wide > INT_MAX) return false;
  value = static_cast<int>(wide);
  return true;
}

int StrToIntDef(std::string_view text, int defaultValue) {
  int value = 0;
  return TryStrToInt(text, value) ? value : defaultValue;
}

int IndexOfText(const std::vector<std::string>& list, std::string_view name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (SameText(list[i], name)) return static_cast<int>(i);
  return -1;
}
