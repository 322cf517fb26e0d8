// Splits a statement into text and ":name" parameter markers.
#include "dac/UParamParser.h"

#include <cctype>

#include "platform/UStrings.h"

namespace {

bool IsParamStart(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalpha(u) || u == '_' || u >= 0x80;
}

bool IsParamChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || u == '_' || u >= 0x80;
}

}  // namespace

int TParsedSql::NameIndexOfRef(size_t i) const { return IndexOfText(ParamNames, ParamRefs.at(i)); }

TParsedSql ParseSqlParams(std::string_view sql, TSqlDialect dialect, bool paramCheck) {
  TParsedSql parsed;
  parsed.Text = std::string(sql);
  if (!paramCheck) {
    parsed.TextParts.push_back(parsed.Text);
    return parsed;
  }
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
        parsed.ParamRefs.push_back(name);
        if (IndexOfText(parsed.ParamNames, name) < 0) parsed.ParamNames.push_back(name);
        i = end;
        continue;
      }
    }
    current.push_back(c);
    ++i;
  }
  parsed.TextParts.push_back(std::move(current));
  return parsed;
}
