// Splits a statement into text and ":name" parameter markers.
#include "dac/UParamParser.h"

#include <cctype>
#include <unordered_map>

#include "platform/UStrings.h"

namespace {

// A marker's first byte must be a letter, "_" or any byte of 0x80 and above (part of a multi-byte
// UTF-8 character), so ":1" or ": x" stay text; digits are allowed only from the second byte on.
bool IsParamStart(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalpha(u) || u == '_' || u >= 0x80;
}

bool IsParamChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || u == '_' || u >= 0x80;
}

}  // namespace

// RefNameIndexes is used when it has one entry per marker, as ParseSqlParams fills it; otherwise
// the marker's name is looked up in ParamNames.
int TParsedSql::NameIndexOfRef(size_t i) const {
  if (RefNameIndexes.size() == ParamRefs.size()) return RefNameIndexes.at(i);
  return IndexOfText(ParamNames, ParamRefs.at(i));
}

TParsedSql ParseSqlParams(std::string_view sql, TSqlDialect dialect, bool paramCheck) {
  TParsedSql parsed;
  parsed.Text = std::string(sql);
  // TextParts still gets one part with no marker, keeping it one longer than ParamRefs.
  if (!paramCheck) {
    parsed.TextParts.push_back(parsed.Text);
    return parsed;
  }
  // Statements of many rows carry thousands of parameters: names are found by a map, not by a
  // search through the names seen so far.
  std::unordered_map<std::string, int> nameIndexes;
  std::string current;
  size_t i = 0;
  while (i < sql.size()) {
    size_t skipped = SkipQuotedOrComment(sql, i, dialect);
    if (skipped != i) {
      current.append(sql.substr(i, skipped - i));
      i = skipped;
      continue;
    }
    char c = sql[i];
    if (c == ':') {
      char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
      // Both characters are consumed at once, so in "x::int" the second colon is never read as the
      // start of a marker.
      if (next == ':' || next == '=') {  // "::" cast, ":=" assignment
        current.append(sql.substr(i, 2));
        i += 2;
        continue;
      }
      if (IsParamStart(next)) {
        size_t end = i + 1;
        while (end < sql.size() && IsParamChar(sql[end])) ++end;
        std::string name(sql.substr(i + 1, end - i - 1));
        parsed.TextParts.push_back(std::move(current));
        current.clear();
        // Example "a = :Id or b = :ID": "id" is added at 0, then found again, so ParamNames is
        // ["Id"], RefNameIndexes [0, 0], ParamRefs ["Id", "ID"], and TextParts "a = ", " or b = ",
        // "".
        auto [found, added] =
            nameIndexes.emplace(LowerCase(name), static_cast<int>(parsed.ParamNames.size()));
        if (added) parsed.ParamNames.push_back(name);
        parsed.RefNameIndexes.push_back(found->second);
        parsed.ParamRefs.push_back(std::move(name));
        i = end;
        continue;
      }
    }
    // A ":" not followed by a name start falls through to here and is kept as text.
    current.push_back(c);
    ++i;
  }
  // The last part is pushed even when empty, so TextParts always holds one more entry than the
  // markers.
  parsed.TextParts.push_back(std::move(current));
  return parsed;
}
