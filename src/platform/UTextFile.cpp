// Text file reading and writing with byte order marks, and UTF-8 / UTF-16 conversion.
#include "platform/UTextFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/UPlatformError.h"

namespace {

// Encodes one code point as 1 to 4 UTF-8 bytes, with the length chosen by its range; the lead byte
// carries the high bits and each later byte six more bits under 0x80. Example: U+00E9 gives 0xC0|3
// = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one code point at pos and advances pos; malformed input gives U+FFFD and one byte.
char32_t DecodeUtf8(const std::string& s, size_t& pos) {
  unsigned char c = static_cast<unsigned char>(s[pos]);
  int extra = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    ++pos;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    // A byte that cannot start a sequence, such as a stray continuation byte or 0xF8 and above, is
    // skipped alone, so decoding resumes at the next byte.
    ++pos;
    return 0xFFFD;
  }
  // The last continuation byte would sit at pos + extra, which must lie inside the text, so a
  // sequence cut off at the end yields U+FFFD.
  if (pos + extra >= s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    unsigned char cc = static_cast<unsigned char>(s[pos + i]);
    if ((cc & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the byte that broke the sequence is decoded again as a
      // possible lead byte.
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  pos += extra + 1;
  return cp;
}

void AppendUnit(std::string& out, unsigned unit, bool bigEndian) {
  char hi = static_cast<char>((unit >> 8) & 0xFF);
  char lo = static_cast<char>(unit & 0xFF);
  if (bigEndian) {
    out += hi;
    out += lo;
  } else {
    out += lo;
    out += hi;
  }
}

}  // namespace

std::string SystemErrorText(int errorNumber) { return std::strerror(errorNumber); }

std::string ReadFileBytes(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    // errno is saved at once, before building the message can change it.
    int err = errno;
    throw EInOutError("Cannot open file \"" + fileName + "\": " + SystemErrorText(err), err);
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // Only bad() is checked, so an empty file reads as an empty string rather than an error.
  if (in.bad()) {
    int err = errno;
    throw EInOutError("Cannot read file \"" + fileName + "\": " + SystemErrorText(err), err);
  }
  return buffer.str();
}

std::string ReadTextFile(const std::string& fileName) {
  std::string bytes = ReadFileBytes(fileName);
  // The UTF-8 mark is tested first, then FF FE (little-endian) before FE FF. A found mark is
  // dropped and UTF-16 is converted, while unmarked bytes pass unchanged.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
    return Utf16ToUtf8(bytes.substr(2), false);
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
    return Utf16ToUtf8(bytes.substr(2), true);
  return bytes;
}

std::string ByteOrderMark(TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Utf8:
      return "\xEF\xBB\xBF";
    case TTextEncoding::Utf16LE:
      return "\xFF\xFE";
    case TTextEncoding::Utf16BE:
      return "\xFE\xFF";
  }
  return {};
}

std::string TextFileBytes(const std::string& text, TTextEncoding encoding, bool withByteOrderMark) {
  std::string bytes = withByteOrderMark ? ByteOrderMark(encoding) : std::string();
  if (encoding == TTextEncoding::Utf8)
    bytes += text;
  else
    bytes += Utf8ToUtf16(text, encoding == TTextEncoding::Utf16BE);
  return bytes;
}

void WriteTextFile(const std::string& fileName, const std::string& text, TTextEncoding encoding,
                   bool withByteOrderMark) {
  std::string bytes = TextFileBytes(text, encoding, withByteOrderMark);
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) {
    int err = errno;
    throw EInOutError("Cannot create file \"" + fileName + "\": " + SystemErrorText(err), err);
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check flushes the data, so a failed write is reported here rather than lost
  // in the destructor.
  out.close();
  if (!out) {
    int err = errno;
    throw EInOutError("Cannot write file \"" + fileName + "\": " + SystemErrorText(err), err);
  }
}

std::string Utf8ToUtf16(const std::string& utf8, bool bigEndian) {
  std::string out;
  // Each input byte yields at most two output bytes: a 4-byte sequence gives a 4-byte surrogate
  // pair and an invalid byte gives one U+FFFD unit. This reserve therefore covers the worst case.
  out.reserve(utf8.size() * 2);
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = DecodeUtf8(utf8, pos);
    // Example: U+1F600 less 0x10000 is 0xF600; its top ten bits 0x3D give 0xD83D, and its low ten
    // bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      AppendUnit(out, 0xD800 + (cp >> 10), bigEndian);
      AppendUnit(out, 0xDC00 + (cp & 0x3FF), bigEndian);
    } else {
      AppendUnit(out, cp, bigEndian);
    }
  }
  return out;
}

std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unitAt = [&](size_t i) -> unsigned {
    unsigned char a = static_cast<unsigned char>(bytes[i]);
    unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8) | b : (b << 8) | a;
  };
  size_t i = 0;
  // Units are read two bytes at a time, so a final odd byte is never read.
  while (i + 1 < bytes.size()) {
    unsigned unit = unitAt(i);
    i += 2;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate becomes one code point only when a low surrogate follows. Otherwise it
      // becomes U+FFFD, and the following unit is read on its own.
      if (i + 1 < bytes.size()) {
        unsigned low = unitAt(i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          i += 2;
          AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          continue;
        }
      }
      AppendUtf8(out, 0xFFFD);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

// Counts every byte that is not a continuation byte (10xxxxxx), so "é" (C3 A9) counts 1 and each
// malformed lead byte counts as one character.
size_t Utf8Length(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}
