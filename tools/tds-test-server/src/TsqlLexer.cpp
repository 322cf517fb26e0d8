// T-SQL tokenizer.
#include "TsqlLexer.h"

#include <strings.h>
#include <cctype>

#include "SqlError.h"

namespace tds {

// Only Word tokens can match, and the match ignores case, so a bracketed [SET] never counts as the
// keyword.
bool Token::IsWord(const char* word) const { return Kind == TokenKind::Word && strcasecmp(Text.c_str(), word) == 0; }

namespace {

// Bytes from 0x80 up count as letters, so every byte of a UTF-8 identifier stays in one word; a
// leading '#' keeps temp table names such as #t whole.
bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == '#' || c >= 0x80; }
bool IsWordChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '#' || c == '$' || c == '@' || c >= 0x80;
}

}  // namespace

std::vector<Token> Tokenize(const std::string& s, bool quotedIdentifier) {
  std::vector<Token> out;
  size_t i = 0;
  int line = 1;
  // EndOffset is taken from the current i, so push must be called only after i has moved past the
  // token. It also watches for SET QUOTED_IDENTIFIER ON/OFF and updates the by-value flag, so
  // later double quotes in the same text are read the new way.
  auto push = [&](TokenKind k, std::string text, size_t start, int startLine) {
    Token t;
    t.Kind = k;
    t.Text = std::move(text);
    t.Line = startLine;
    t.Offset = start;
    t.EndOffset = i;
    out.push_back(std::move(t));
    size_t n = out.size();
    if (n >= 3 && out[n - 3].IsWord("set") && out[n - 2].IsWord("quoted_identifier")) {
      if (out[n - 1].IsWord("on")) quotedIdentifier = true;
      else if (out[n - 1].IsWord("off")) quotedIdentifier = false;
    }
  };
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Newlines are handled before isspace so that line counting is never skipped.
    if (c == '\n') {
      ++line;
      ++i;
      continue;
    }
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    size_t start = i;
    int startLine = line;
    // The line comment stops on the '\n' itself, so the main loop still counts that line.
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      int depth = 0;
      do {
        if (i + 1 < s.size() && s[i] == '/' && s[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (i + 1 < s.size() && s[i] == '*' && s[i + 1] == '/') {
          --depth;
          i += 2;
        } else {
          if (s[i] == '\n') ++line;
          ++i;
        }
      } while (depth > 0 && i < s.size());
      if (depth > 0) throw SqlError(113, "Missing end comment mark '*/'.", 15);
      continue;
    }
    // Doubled quotes stand for one quote, so 'it''s' gives it's. The token text leaves out the N
    // prefix and the quotes, but Offset still points at the first character.
    if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < s.size() && s[i + 1] == '\'')) {
      bool national = c != '\'';
      i += national ? 2 : 1;
      std::string text;
      for (;;) {
        if (i >= s.size())
          throw SqlError(105, "Unclosed quotation mark after the character string '" + text + "'.", 15);
        if (s[i] == '\'') {
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            text.push_back('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (s[i] == '\n') ++line;
        text.push_back(s[i++]);
      }
      push(national ? TokenKind::NString : TokenKind::String, std::move(text), start, startLine);
      continue;
    }
    // With QUOTED_IDENTIFIER off, double quotes delimit a string literal and not a name.
    if (c == '"' && !quotedIdentifier) {
      ++i;
      std::string text;
      for (;;) {
        if (i >= s.size())
          throw SqlError(105, "Unclosed quotation mark after the character string '" + text + "'.", 15);
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            text.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (s[i] == '\n') ++line;
        text.push_back(s[i++]);
      }
      push(TokenKind::String, std::move(text), start, startLine);
      continue;
    }
    // The closing character is escaped by doubling it, so [a]]b] gives the name a]b.
    if (c == '[' || c == '"') {
      char close = c == '[' ? ']' : '"';
      ++i;
      std::string text;
      for (;;) {
        if (i >= s.size()) {
          if (close == ']')
            throw SqlError(105, "Unclosed quotation mark after the character string '" + text + "'.", 15);
          throw SqlError(105, "Unclosed quotation mark after the character string '" + text + "'.", 15);
        }
        if (s[i] == close) {
          if (i + 1 < s.size() && s[i + 1] == close) {
            text.push_back(close);
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (s[i] == '\n') ++line;
        text.push_back(s[i++]);
      }
      push(TokenKind::QuotedName, std::move(text), start, startLine);
      continue;
    }
    // The token text leaves out the 0x prefix and may be empty when no hex digits follow; the next
    // non-hex character starts a new token.
    if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
      i += 2;
      while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) ++i;
      push(TokenKind::Binary, s.substr(start + 2, i - start - 2), start, startLine);
      continue;
    }
    if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      // An exponent is taken only when a digit follows the optional sign. In "1e", the number is
      // "1" and "e" becomes a separate word.
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
          i = j;
          while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        }
      }
      push(TokenKind::Number, s.substr(start, i - start), start, startLine);
      continue;
    }
    // The text keeps its @ or @@ prefix and its case as written.
    if (c == '@') {
      bool system = i + 1 < s.size() && s[i + 1] == '@';
      i += system ? 2 : 1;
      while (i < s.size() && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      push(system ? TokenKind::SystemVariable : TokenKind::Variable, s.substr(start, i - start), start, startLine);
      continue;
    }
    if (IsWordStart(c)) {
      while (i < s.size() && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      push(TokenKind::Word, s.substr(start, i - start), start, startLine);
      continue;
    }
    // Two-character operators are tried before single ones so that "<=" is not split into "<" and
    // "=". compare clamps the length at the end of the text.
    static const char* twoChar[] = {"<=", ">=", "<>", "!=", "!<", "!>", "+=", "-=", "*=", "/=", "||", "::"};
    bool matched = false;
    for (const char* op : twoChar) {
      if (s.compare(i, 2, op) == 0) {
        i += 2;
        push(TokenKind::Operator, op, start, startLine);
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (std::string("(),.;+-*/%=<>&|^~!:{}").find(char(c)) != std::string::npos) {
      ++i;
      push(TokenKind::Operator, std::string(1, char(c)), start, startLine);
      continue;
    }
    // Any other character raises error 102, which quotes that character.
    ++i;
    throw SqlError(102, "Incorrect syntax near '" + s.substr(start, 1) + "'.", 15);
  }
  // A closing End token is always added, positioned at the end of the text with the final line
  // number, so the parser always has something to stop on.
  Token end;
  end.Kind = TokenKind::End;
  end.Line = line;
  end.Offset = end.EndOffset = s.size();
  out.push_back(end);
  return out;
}

}  // namespace tds
