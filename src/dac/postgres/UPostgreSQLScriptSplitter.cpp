// PostgreSQL script splitting.
#include "dac/postgres/UPostgreSQLScriptSplitter.h"

#include <algorithm>

#include "dac/USqlLexer.h"
#include "platform/UStrings.h"

namespace {

void AddStatement(std::vector<TScriptStatement>& statements, const std::string& text, size_t begin,
                  size_t end) {
  std::string_view piece(text.data() + begin, end - begin);
  // A piece holding only blanks or comments adds no statement.
  if (IsBlankSql(piece, TSqlDialect::PostgreSQL)) return;
  size_t first = begin;
  while (first < end && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  TScriptStatement statement;
  statement.Sql = TrimBlanks(piece);
  statement.Line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + first, '\n'));
  statements.push_back(std::move(statement));
}

}  // namespace

std::vector<TScriptStatement> SplitPostgreSQLScript(const std::string& text) {
  std::vector<TScriptStatement> statements;
  size_t begin = 0;
  size_t i = 0;
  while (i < text.size()) {
    // SkipQuotedOrComment returns i unchanged unless a quoted part or comment starts there, so a
    // ";" inside one is passed over.
    size_t skipped = SkipQuotedOrComment(text, i, TSqlDialect::PostgreSQL);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    if (text[i] == ';') {
      AddStatement(statements, text, begin, i);
      begin = i + 1;
    }
    ++i;
  }
  // Any text after the last ";" is the final statement.
  AddStatement(statements, text, begin, text.size());
  return statements;
}
