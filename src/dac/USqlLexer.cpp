// Lexical rules of SQL text shared by the parameter parser, the script splitters and the
// record-count wrapper.
#include "dac/USqlLexer.h"

#include <cctype>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// A quoted run closed by `quote`, where a doubled quote stands for one quote character.
size_t SkipDoubledQuote(std::string_view text, size_t pos, char quote) {
  // Scanning starts after the opening character; a doubled closing character counts as one, so
  // 'it''s' ends after its last quote and "]]" inside [...] does not close the name.
  size_t i = pos + 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return text.size();
}

// PostgreSQL's E'...' string, where a backslash escapes the next character.
size_t SkipEscapeString(std::string_view text, size_t quotePos) {
  size_t i = quotePos + 1;
  while (i < text.size()) {
    char c = text[i];
    // A backslash skips the next byte, so in E'a\'b' the escaped quote does not close the string;
    // past the end the loop stops and the text's length is returned.
    if (c == '\\') {
      i += 2;
      continue;
    }
    if (c == '\'') {
      if (i + 1 < text.size() && text[i + 1] == '\'') {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return text.size();
}

// Block comments nest in both dialects.
size_t SkipBlockComment(std::string_view text, size_t pos) {
  int depth = 0;
  size_t i = pos;
  while (i + 1 < text.size()) {
    if (text[i] == '/' && text[i + 1] == '*') {
      ++depth;
      i += 2;
    } else if (text[i] == '*' && text[i + 1] == '/') {
      --depth;
      i += 2;
      if (depth == 0) return i;
    } else {
      ++i;
    }
  }
  return text.size();
}

// $tag$ ... $tag$ (tag may be empty). Returns pos when no dollar quote starts here.
size_t SkipDollarQuote(std::string_view text, size_t pos) {
  // A "$" right after a name byte belongs to that name (as in "a$b"), so no quote starts there.
  if (pos > 0 && IsNameChar(text[pos - 1], TSqlDialect::PostgreSQL)) return pos;  // part of a name
  size_t i = pos + 1;
  if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
    return pos;  // $1 parameter
  while (i < text.size() && text[i] != '$') {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!(std::isalnum(c) || c == '_' || c >= 0x80)) return pos;
    ++i;
  }
  if (i >= text.size()) return pos;
  // The tag includes both dollars ("$fn$", or "$$" for an empty tag) and the body ends at its next
  // occurrence after the opening.
  std::string_view tag = text.substr(pos, i - pos + 1);
  size_t end = text.find(tag, i + 1);
  return end == std::string_view::npos ? text.size() : end + tag.size();
}

}  // namespace

// Besides letters, digits, "_" and bytes from 0x80 up, "$" counts in PostgreSQL and "@" and "#" in
// SqlServer.
bool IsNameChar(char c, TSqlDialect dialect) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || u == '_' || u >= 0x80 ||
         (u == '$' && dialect == TSqlDialect::PostgreSQL) ||
         (dialect == TSqlDialect::SqlServer && (u == '@' || u == '#'));
}

size_t SkipQuotedOrComment(std::string_view text, size_t pos, TSqlDialect dialect) {
  if (pos >= text.size()) return pos;
  char c = text[pos];
  char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
  switch (c) {
    case '\'':
      // An E or e before the quote starts an escape string only when it is not the end of a longer
      // name: " e'x'" is one, "TYPE'x'" is an ordinary literal.
      if (dialect == TSqlDialect::PostgreSQL && pos > 0 &&
          (text[pos - 1] == 'E' || text[pos - 1] == 'e') &&
          (pos < 2 || !IsNameChar(text[pos - 2], dialect)))
        return SkipEscapeString(text, pos);
      return SkipDoubledQuote(text, pos, '\'');
    case '"':
      return SkipDoubledQuote(text, pos, '"');
    case '[':
      return dialect == TSqlDialect::SqlServer ? SkipDoubledQuote(text, pos, ']') : pos;
    case '-':
      if (next == '-') {
        // The end is the newline itself, not the byte after it, so the newline stays with the text
        // that follows.
        size_t end = text.find('\n', pos);
        return end == std::string_view::npos ? text.size() : end;
      }
      return pos;
    case '/':
      return next == '*' ? SkipBlockComment(text, pos) : pos;
    case '$':
      return dialect == TSqlDialect::PostgreSQL ? SkipDollarQuote(text, pos) : pos;
    default:
      return pos;
  }
}

// Blanks, "(" and ";" are skipped, so "(select" and ";;with" give the keyword; only letters are
// collected, so "select*" gives "select" and a leading digit gives "".
std::string FirstKeyword(std::string_view sql, TSqlDialect dialect) {
  size_t i = 0;
  while (i < sql.size()) {
    if (IsBlank(sql[i]) || sql[i] == '(' || sql[i] == ';') {
      ++i;
      continue;
    }
    size_t skipped = SkipQuotedOrComment(sql, i, dialect);
    if (skipped != i) {
      // Comments are skipped, but a literal or quoted name first means there is no keyword.
      if (sql[i] != '-' && sql[i] != '/') return {};  // a statement starting with a literal
      i = skipped;
      continue;
    }
    break;
  }
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) {
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i])));
    ++i;
  }
  return word;
}

// Only comments are skipped; any other byte, a quoted literal included, makes the text not blank,
// and empty text is blank.
bool IsBlankSql(std::string_view sql, TSqlDialect dialect) {
  size_t i = 0;
  while (i < sql.size()) {
    if (IsBlank(sql[i]) || sql[i] == ';') {
      ++i;
      continue;
    }
    if ((sql[i] == '-' && i + 1 < sql.size() && sql[i + 1] == '-') ||
        (sql[i] == '/' && i + 1 < sql.size() && sql[i + 1] == '*')) {
      i = SkipQuotedOrComment(sql, i, dialect);
      continue;
    }
    return false;
  }
  return true;
}

// Only blanks are trimmed at the front; at the end blanks and ";" may mix, so " select 1 ; ;\n"
// gives "select 1".
std::string TrimStatementEnd(std::string_view sql) {
  size_t begin = 0;
  while (begin < sql.size() && IsBlank(sql[begin])) ++begin;
  size_t end = sql.size();
  while (end > begin && (IsBlank(sql[end - 1]) || sql[end - 1] == ';')) --end;
  return std::string(sql.substr(begin, end - begin));
}
