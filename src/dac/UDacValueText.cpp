// Printing and reading the layer's value texts.
#include "dac/UDacValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Writes the magnitude of value in decimal, zero-padded on the left to at least width digits; the
// sign is dropped and nothing is cut, so 7 with width 2 gives "07" and 12345 with width 4 gives
// "12345". Digits come out lowest first and are reversed once at the end; the widths used in this
// file are at most 9.
void AppendDigits(std::string& out, int value, int width) {
  char buffer[16];
  int n = 0;
  unsigned v = static_cast<unsigned>(value < 0 ? -value : value);
  do {
    buffer[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n < width) buffer[n++] = '0';
  std::reverse(buffer, buffer + n);
  out.append(buffer, static_cast<size_t>(n));  // one append: a character at a time cost more
}

// With no format argument, to_chars gives the shortest text that reads back to the same value. NaN
// and the infinities get the spellings that ParseFloatingText accepts back.
template <typename T>
void AppendShortest(std::string& out, T value) {
  if (std::isnan(value)) {
    out.append("NaN");
  } else if (std::isinf(value)) {
    out.append(value < 0 ? "-Infinity" : "Infinity");
  } else {
    char buffer[64];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
  }
}

template <typename T>
std::string FormatShortest(T value) {
  std::string text;
  AppendShortest(text, value);
  return text;
}

// Reads exactly digits decimal digits at pos. On failure neither pos nor value is changed; "2024-"
// read from 0 with 4 digits gives 2024 and leaves pos at 4.
bool ReadNumber(std::string_view text, size_t& pos, size_t digits, int& value) {
  if (pos + digits > text.size()) return false;
  int v = 0;
  for (size_t i = 0; i < digits; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  pos += digits;
  return true;
}

// Reads HH:MM with optional :SS and an optional fraction. The range check lets 24 through for the
// hour and 60 for the second.
bool ReadTime(std::string_view text, size_t& pos, TDateTimeParts& parts) {
  if (!ReadNumber(text, pos, 2, parts.Hour) || pos >= text.size() || text[pos] != ':') return false;
  ++pos;
  if (!ReadNumber(text, pos, 2, parts.Minute)) return false;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    if (!ReadNumber(text, pos, 2, parts.Second)) return false;
  }
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    int digits = 0;
    long long nanos = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Only the first nine fraction digits are kept; later ones are read past and dropped, not
      // rounded.
      if (digits < 9) nanos = nanos * 10 + (text[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0) return false;
    // Scales the digits up to nanoseconds: ".5" gives 500000000 with FractionDigits 1, and ".123"
    // gives 123000000 with FractionDigits 3.
    for (int d = digits; d < 9; ++d) nanos *= 10;
    parts.Nanosecond = static_cast<int>(nanos);
    parts.FractionDigits = digits > 9 ? 9 : digits;
  }
  return parts.Hour <= 24 && parts.Minute < 60 && parts.Second <= 60;
}

// Spaces are skipped first, and reaching the end there means no offset. "Z" counts only as the
// last character. A "+HH" or "+HH:MM" offset must end the text: "-05:30" gives -330 minutes.
bool ReadOffset(std::string_view text, size_t& pos, TDateTimeParts& parts) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos >= text.size()) return true;
  if (text[pos] == 'Z' && pos + 1 == text.size()) {
    parts.HasOffset = true;
    parts.OffsetMinutes = 0;
    ++pos;
    return true;
  }
  if (text[pos] != '+' && text[pos] != '-') return false;
  int sign = text[pos] == '-' ? -1 : 1;
  ++pos;
  int hours = 0, minutes = 0;
  if (!ReadNumber(text, pos, 2, hours)) return false;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    if (!ReadNumber(text, pos, 2, minutes)) return false;
  }
  if (pos != text.size()) return false;  // offsets with seconds have no place in the parts
  parts.HasOffset = true;
  parts.OffsetMinutes = sign * (hours * 60 + minutes);
  return true;
}

}  // namespace

// Both float and double go through the shared templates, and a float is printed at float
// precision, so 0.1f prints as "0.1".
std::string FormatDouble(double value) { return FormatShortest(value); }
std::string FormatFloat(float value) { return FormatShortest(value); }
void AppendDouble(std::string& out, double value) { AppendShortest(out, value); }
void AppendFloat(std::string& out, float value) { AppendShortest(out, value); }

// ftTime leaves out the date and ftDate leaves out the time; every other type writes both, joined
// by a space.
void AppendDateTimeParts(std::string& out, const TDateTimeParts& parts, TFieldType type) {
  bool withDate = type != ftTime;
  bool withTime = type != ftDate;
  if (withDate) {
    AppendDigits(out, parts.Year, 4);
    out.push_back('-');
    AppendDigits(out, parts.Month, 2);
    out.push_back('-');
    AppendDigits(out, parts.Day, 2);
  }
  if (withTime) {
    if (withDate) out.push_back(' ');
    AppendDigits(out, parts.Hour, 2);
    out.push_back(':');
    AppendDigits(out, parts.Minute, 2);
    out.push_back(':');
    AppendDigits(out, parts.Second, 2);
    if (parts.FractionDigits > 0) {
      out.push_back('.');
      int digits = parts.FractionDigits > 9 ? 9 : parts.FractionDigits;
      int value = parts.Nanosecond;
      // Cuts Nanosecond down to the stored digit count: 123456789 with FractionDigits 3 becomes
      // 123, printed ".123".
      for (int d = digits; d < 9; ++d) value /= 10;
      AppendDigits(out, value, digits);
    }
    if (parts.HasOffset) {
      out.push_back(' ');
      out.push_back(parts.OffsetMinutes < 0 ? '-' : '+');
      int minutes = parts.OffsetMinutes < 0 ? -parts.OffsetMinutes : parts.OffsetMinutes;
      AppendDigits(out, minutes / 60, 2);
      out.push_back(':');
      AppendDigits(out, minutes % 60, 2);
    }
  }
}

std::string FormatDateTimeParts(const TDateTimeParts& parts, TFieldType type) {
  std::string out;
  AppendDateTimeParts(out, parts, type);
  return out;
}

// parts is reset first, so fields that are not read stay at their defaults. A text with ':' as its
// third character is read as a bare time. Otherwise the text is YYYY-MM-DD, optionally followed by
// ' ' or 'T' and a time, then an optional offset.
bool ParseDateTimeText(std::string_view text, TDateTimeParts& parts) {
  parts = TDateTimeParts{};
  size_t pos = 0;
  if (text.size() >= 5 && text[2] == ':')
    return ReadTime(text, pos, parts) && ReadOffset(text, pos, parts);
  if (!ReadNumber(text, pos, 4, parts.Year) || pos >= text.size() || text[pos] != '-') return false;
  ++pos;
  if (!ReadNumber(text, pos, 2, parts.Month) || pos >= text.size() || text[pos] != '-')
    return false;
  ++pos;
  if (!ReadNumber(text, pos, 2, parts.Day)) return false;
  if (parts.Month < 1 || parts.Month > 12 || parts.Day < 1 || parts.Day > 31) return false;
  if (pos == text.size()) return true;
  if (text[pos] == ' ' || text[pos] == 'T') {
    size_t timePos = pos + 1;
    // The time is read only when a colon sits two characters past the separator. Otherwise pos
    // stays on the separator, so in "2024-03-01 +02:00" ReadOffset skips the space and reads an
    // offset of 120.
    if (timePos + 2 < text.size() && text[timePos + 2] == ':') {
      pos = timePos;
      if (!ReadTime(text, pos, parts)) return false;
    }
  }
  return ReadOffset(text, pos, parts);
}

// from_chars rejects a leading '+', so it is skipped here. The whole text must be consumed and
// must not be empty. A value outside int64 makes from_chars report an error, so the result is
// false.
bool ParseInt64Text(std::string_view text, std::int64_t& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto result = std::from_chars(begin, end, value);
  return result.ec == std::errc() && result.ptr == end && begin != end;
}

namespace {

template <typename T>
bool ParseFloatingText(std::string_view text, T& value) {
  // Besides general from_chars input, this accepts the spellings AppendShortest writes, plus "inf"
  // and "-inf".
  if (text == "NaN") {
    value = std::numeric_limits<T>::quiet_NaN();
    return true;
  }
  if (text == "Infinity" || text == "inf") {
    value = std::numeric_limits<T>::infinity();
    return true;
  }
  if (text == "-Infinity" || text == "-inf") {
    value = -std::numeric_limits<T>::infinity();
    return true;
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto result = std::from_chars(begin, end, value);
  return result.ec == std::errc() && result.ptr == end && begin != end;
}

}  // namespace

bool ParseDoubleText(std::string_view text, double& value) {
  return ParseFloatingText(text, value);
}

bool ParseFloatText(std::string_view text, float& value) { return ParseFloatingText(text, value); }

std::string HexEncode(std::string_view bytes) {
  std::string out;
  AppendHex(out, bytes);
  return out;
}

// Writes upper-case hex, two digits per byte, so 0x3A becomes "3A". out is resized once and filled
// in place.
void AppendHex(std::string& out, std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  size_t at = out.size();
  out.resize(at + bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    out[at + 2 * i] = digits[b >> 4];
    out[at + 2 * i + 1] = digits[b & 15];
  }
}

// Fails on odd length. Either case is accepted. On a bad digit it returns false with bytes already
// resized and only partly filled. An empty hex gives empty bytes and returns true.
bool HexDecode(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  bytes.resize(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<char>(hi * 16 + lo);
  }
  return true;
}
