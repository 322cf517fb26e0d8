// Splits T-SQL text into tokens: words, [bracketed] and "quoted" identifiers, '' and N'' strings,
// numbers, 0x binaries, @variables, @@system variables and operators; comments are dropped.
#pragma once

#include <string>
#include <vector>

namespace tds {

enum class TokenKind { Word, QuotedName, String, NString, Number, Binary, Variable, SystemVariable, Operator, End };

struct Token {
  TokenKind Kind = TokenKind::End;
  std::string Text;  // words as written; names and strings without quotes; operators as written
  int Line = 1;
  size_t Offset = 0;  // byte offset of the token in the source
  size_t EndOffset = 0;

  bool Is(TokenKind k) const { return Kind == k; }
  // Case-insensitive keyword test (bare words only).
  bool IsWord(const char* word) const;
  bool IsOp(const char* op) const { return Kind == TokenKind::Operator && Text == op; }
};

// Throws SqlError 102/105 for unclosed strings, names or comments. With quotedIdentifier off,
// "text" is a string literal, as SET QUOTED_IDENTIFIER OFF makes it; a SET QUOTED_IDENTIFIER
// inside the text changes the rule for the tokens after it, as SQL Server's parser does.
std::vector<Token> Tokenize(const std::string& sql, bool quotedIdentifier = true);

}  // namespace tds
