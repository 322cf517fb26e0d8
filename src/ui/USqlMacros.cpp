// Finding and expanding macros in SQL text.
#include "ui/USqlMacros.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

// A byte with the high bit set counts as a letter, so names in multibyte text pass byte by byte
// without being decoded.
bool IsNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
         (static_cast<unsigned char>(c) & 0x80);
}

// Calls found(start, end, name) for each marker, in text order.
void ScanMacros(
    const std::string& sql, TSqlDialect dialect,
    const std::function<void(size_t start, size_t end, const std::string& name)>& found) {
  size_t pos = 0;
  while (pos < sql.size()) {
    // When the returned position differs from pos, the scan jumps there without looking at the
    // characters in between, so an '&' inside what it skipped is never a marker.
    size_t skipped = SkipQuotedOrComment(sql, pos, dialect);
    if (skipped != pos) {
      pos = skipped;
      continue;
    }
    if (sql[pos] != '&') {
      ++pos;
      continue;
    }
    size_t start = pos;
    size_t nameStart = pos + 1;
    // For "&&name" both ampersands fall inside start..end, so a replacement removes both.
    if (nameStart < sql.size() && sql[nameStart] == '&') ++nameStart;
    // A lone '&' or "&&" not followed by a name start is no marker: in "a & b" the scan moves on
    // to the space.
    if (nameStart >= sql.size() || !IsNameStart(sql[nameStart])) {
      pos = nameStart;
      continue;
    }
    size_t end = nameStart;
    while (end < sql.size() && IsNameChar(sql[end], dialect) && sql[end] != '$') ++end;
    // The name stops at '$' even where the dialect allows it in names: "&tbl$x" yields the name
    // "tbl".
    found(start, end, sql.substr(nameStart, end - nameStart));
    pos = end;
  }
}

}  // namespace

std::vector<std::string> FindMacroNames(const std::string& sql, TSqlDialect dialect) {
  std::vector<std::string> names;
  ScanMacros(sql, dialect, [&](size_t, size_t, const std::string& name) {
    // Linear search drops repeats and keeps the order of first use: "&b &a &b" gives {"b", "a"}.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  });
  return names;
}

std::string ReplaceMacros(const std::string& sql, TSqlDialect dialect,
                          const std::map<std::string, std::string>& values) {
  std::string result;
  size_t copied = 0;
  ScanMacros(sql, dialect, [&](size_t start, size_t end, const std::string& name) {
    auto value = values.find(name);
    // A marker without a value stays in the text as it was; copied marks the end of the last
    // replaced marker.
    if (value == values.end()) return;
    result.append(sql, copied, start - copied);
    result += value->second;
    copied = end;
  });
  // The tail after the last replacement; with no replacements this copies the whole text.
  result.append(sql, copied, std::string::npos);
  return result;
}
