// PostgreSQL-style names for created objects.
#include "schema/UNativeNames.h"

#include <algorithm>

namespace {

size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string CutNameBytes(const std::string& text, size_t bytes) {
  // The text is cut only at character boundaries. "ab" followed by a 2-byte character, cut to 3
  // bytes, stops at "ab", because the next end would be 4.
  if (text.size() <= bytes) return text;
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + SequenceLength(static_cast<unsigned char>(text[end]));
    if (next > bytes) break;
    end = next;
  }
  return text.substr(0, end);
}

std::string NativeName(const std::string& name) {
  std::string result;
  // ASCII letters are lowercased. Digits, '_' and non-ASCII bytes are kept, and anything else
  // becomes '_'. For example, "Order Date" becomes "order_date".
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c >= 'A' && c <= 'Z')
      result += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || u >= 0x80)
      result += c;
    else
      result += '_';
  }
  if (result.empty()) result = "_";
  return CutNameBytes(result, NativeNameMaxBytes);
}

bool TNativeNameSet::Contains(const std::string& name) const {
  return std::find(FNames.begin(), FNames.end(), name) != FNames.end();
}

std::string TNativeNameSet::Take(const std::string& name) {
  std::string candidate = CutNameBytes(name, NativeNameMaxBytes);
  // Suffixes start at _2. The name is cut so that name plus suffix still fits in
  // NativeNameMaxBytes.
  for (int n = 2; Contains(candidate); ++n) {
    std::string suffix = "_" + std::to_string(n);
    candidate = CutNameBytes(name, NativeNameMaxBytes - suffix.size()) + suffix;
  }
  Add(candidate);
  return candidate;
}

std::string TNativeNameSet::TakeLabelled(const std::string& base, const std::string& label) {
  std::string candidate;
  // The first try is base_label, then base_label1, base_label2 and so on. The base is cut each
  // time so the ending always fits.
  for (int n = 0;; ++n) {
    std::string ending = "_" + label + (n == 0 ? std::string() : std::to_string(n));
    candidate = CutNameBytes(base, NativeNameMaxBytes - ending.size()) + ending;
    if (!Contains(candidate)) break;
  }
  Add(candidate);
  return candidate;
}

// Parts are joined with '_' and nothing is cut. For example, "orders" with {"id", "no"} gives
// "orders_id_no".
std::string NativeObjectBase(const std::string& table, const std::vector<std::string>& columns) {
  std::string base = table;
  for (const std::string& column : columns) base += "_" + column;
  return base;
}
