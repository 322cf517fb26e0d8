// Text encodings used on the wire: UTF-16LE for Unicode types and names, code page 1252 for
// the non-Unicode types under the default collation.
#include "TdsBytes.h"

namespace tds {
namespace {

// Decodes one code point from UTF-8; returns U+FFFD for malformed input and advances past it.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  // Lead bytes C2–DF start two-byte, E0–EF three-byte and F0–F4 four-byte sequences. Continuation
  // bytes, C0, C1 and F5 upward get length 0. A malformed sequence consumes only its lead byte, so
  // the bytes after it are decoded afresh.
  int len = (b >= 0xF0 && b < 0xF5) ? 4 : (b >= 0xE0) && b < 0xF0 ? 3 : (b >= 0xC2 && b < 0xE0) ? 2 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  char32_t cp = b & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Rejects overlong three- and four-byte forms, values past U+10FFFF and encoded surrogates.
  // Two-byte overlongs are already excluded by the C2 lower bound.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) out.push_back(char(cp));
  else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// Indexed by the byte minus 0x80 for bytes 0x80–0x9F; 0xFFFF marks a byte with no assigned
// character.
const char16_t kCp1252High[32] = {0x20AC, 0xFFFF, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFF, 0x017D, 0xFFFF,
                                  0xFFFF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFF, 0x017E, 0x0178};

}  // namespace

void ByteWriter::BVarchar(std::string_view utf8) {
  std::string u = Utf8ToUtf16(utf8);
  // The count is a single byte, so longer texts are cut to 255 UTF-16 units, e.g. a 300-character
  // name sends only its first 255 units.
  if (u.size() / 2 > 255) u.resize(255 * 2);
  U8(static_cast<uint8_t>(u.size() / 2));
  Bytes(u);
}

void ByteWriter::UsVarchar(std::string_view utf8) {
  std::string u = Utf8ToUtf16(utf8);
  if (u.size() / 2 > 65535) u.resize(65535 * 2);
  U16(static_cast<uint16_t>(u.size() / 2));
  Bytes(u);
}

std::string ByteReader::Utf16(size_t units) { return Utf16ToUtf8(Bytes(units * 2)); }

std::string Utf8ToUtf16(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp = NextCodePoint(s, i);
    // A supplementary code point becomes a surrogate pair, e.g. U+1F600 minus 0x10000 is 0xF600,
    // giving high 0xD83D and low 0xDE00. Each unit is written low byte first.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      char16_t hi = char16_t(0xD800 + (cp >> 10)), lo = char16_t(0xDC00 + (cp & 0x3FF));
      out.push_back(char(hi & 0xFF));
      out.push_back(char(hi >> 8));
      out.push_back(char(lo & 0xFF));
      out.push_back(char(lo >> 8));
    } else {
      out.push_back(char(cp & 0xFF));
      out.push_back(char(cp >> 8));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::string_view b) {
  std::string out;
  out.reserve(b.size());
  // A trailing odd byte is dropped, because only whole units are read.
  size_t n = b.size() / 2;
  auto unit = [&](size_t k) { return char16_t(uint8_t(b[2 * k]) | (uint8_t(b[2 * k + 1]) << 8)); };
  for (size_t k = 0; k < n; ++k) {
    char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n) {
      char32_t lo = unit(k + 1);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        ++k;
        continue;
      }
    }
    // A high surrogate without a following low one, or a stray low surrogate, is written as
    // U+FFFD.
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    AppendUtf8(out, u);
  }
  return out;
}

size_t Utf16Length(std::string_view s) {
  size_t n = 0, i = 0;
  while (i < s.size()) n += NextCodePoint(s, i) >= 0x10000 ? 2 : 1;
  return n;
}

std::string Utf8ToCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(char(b));
      ++i;
      continue;
    }
    char32_t cp = NextCodePoint(s, i);
    // Code points A0–FF are stored as the byte of the same value.
    if (cp >= 0xA0 && cp <= 0xFF) {
      out.push_back(char(cp));
      continue;
    }
    char mapped = 0;
    for (int k = 0; k < 32; ++k)
      if (kCp1252High[k] == cp) mapped = char(0x80 + k);
    if (mapped) out.push_back(mapped);
    else out.append(cp >= 0x10000 ? "??" : "?");
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b < 0x80) out.push_back(char(b));
    else if (b < 0xA0) AppendUtf8(out, kCp1252High[b - 0x80] == 0xFFFF ? char32_t(b) : kCp1252High[b - 0x80]);
    else AppendUtf8(out, b);
  }
  return out;
}

}  // namespace tds
