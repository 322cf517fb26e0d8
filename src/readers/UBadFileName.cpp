// Bad-record file names from schema and table names.
#include "readers/UBadFileName.h"

#include <cstdint>
#include <cstdio>

namespace {

// "/" and NUL cannot stand in a file name; control characters and the characters other systems
// refuse are hard to handle; "." separates schema and table (and must not start the name or make
// ".."); "%" starts an escape and "~" a shortened name's digest.
bool NeedsEscape(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
    case '%':
    case '.':
    case '~':
      return true;
    default:
      return false;
  }
}

std::string Escaped(const std::string& name) {
  std::string out;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!NeedsEscape(u)) {
      out += c;
      continue;
    }
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", u);
    out += hex;
  }
  return out;
}

// FNV-1a, 64 bits: a shortened name keeps the digest of the whole one.
std::string Digest(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

// The longest prefix of at most limit bytes that splits neither a UTF-8 sequence nor an escape.
std::string Shortened(const std::string& name, size_t limit) {
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  size_t percent = name.rfind('%', end == 0 ? 0 : end - 1);
  if (percent != std::string::npos && percent + 3 > end) end = percent;
  return name.substr(0, end);
}

}  // namespace

std::string BadFileNameOf(const std::string& schema, const std::string& table) {
  const std::string suffix = "_bad.csv";
  std::string base = Escaped(table);
  if (!schema.empty()) base = Escaped(schema) + "." + base;
  // File names hold at most 255 bytes.
  const size_t longest = 200;
  if (base.size() > longest)
    base = Shortened(base, longest - 17) + "~" + Digest(schema + '\0' + table);
  return base + suffix;
}
