// SQL Server script splitting at GO lines.
#include "dac/sqlserver/USQLServerScriptSplitter.h"

#include <algorithm>
#include <cctype>

#include "dac/USqlLexer.h"
#include "platform/UStrings.h"

namespace {

// The repeat count when the line is a GO line, else 0.
int GoLineCount(std::string_view line) {
  std::string text = TrimBlanks(line);
  // A "--" anywhere on the line cuts it, so "GO -- done" counts as a plain GO.
  size_t comment = text.find("--");
  if (comment != std::string::npos) text = TrimBlanks(text.substr(0, comment));
  if (text.size() < 2 || !SameText(text.substr(0, 2), "go")) return 0;
  std::string rest = TrimBlanks(text.substr(2));
  if (rest.empty()) return 1;
  // The character after GO must be a blank, so GOTO or go5 is not a GO line.
  if (!std::isspace(static_cast<unsigned char>(text[2]))) return 0;
  int count = 0;
  for (char c : rest) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    count = count * 10 + (c - '0');
    // A count above one million makes the line ordinary SQL.
    if (count > 1000000) return 0;
  }
  return count;
}

void AddBatch(std::vector<TScriptStatement>& batches, const std::string& text, size_t begin,
              size_t end, int repeat) {
  std::string_view piece(text.data() + begin, end - begin);
  // A non-positive repeat, or a batch that IsBlankSql finds blank, adds nothing.
  if (repeat <= 0 || IsBlankSql(piece, TSqlDialect::SqlServer)) return;
  size_t first = begin;
  while (first < end && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  TScriptStatement batch;
  batch.Sql = TrimBlanks(piece);
  // Line is 1-based: the number of newlines before the batch's first non-blank character, plus
  // one.
  batch.Line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + first, '\n'));
  batch.Repeat = repeat;
  batches.push_back(std::move(batch));
}

}  // namespace

std::vector<TScriptStatement> SplitSQLServerScript(const std::string& text) {
  std::vector<TScriptStatement> batches;
  size_t begin = 0;
  size_t i = 0;
  bool lineStart = true;
  while (i < text.size()) {
    if (lineStart) {
      size_t eol = text.find('\n', i);
      if (eol == std::string::npos) eol = text.size();
      int count = GoLineCount(std::string_view(text).substr(i, eol - i));
      if (count > 0) {
        AddBatch(batches, text, begin, i, count);
        // The next batch starts after the GO line's newline, so the GO line itself is in no batch.
        begin = i = eol < text.size() ? eol + 1 : eol;
        continue;
      }
      lineStart = false;
    }
    // Quoted text and comments are skipped whole, so their newlines never start a line and a GO
    // inside them cannot split the script.
    size_t skipped = SkipQuotedOrComment(text, i, TSqlDialect::SqlServer);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    if (text[i] == '\n') lineStart = true;
    ++i;
  }
  // Whatever follows the last GO line is one more batch, run once.
  AddBatch(batches, text, begin, text.size(), 1);
  return batches;
}
