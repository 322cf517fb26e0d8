// The few lexical rules of SQL text that the data-access layer needs to find parameters, split
// scripts and wrap statements: where string literals, quoted names and comments begin and end in
// each server's dialect, so that nothing inside them is taken for a marker or a separator.
#pragma once

#include <string>
#include <string_view>

enum class TSqlDialect { SqlServer, PostgreSQL };

// When a string literal, quoted identifier, dollar-quoted body or comment starts at pos, the
// position just after its end (the end of the text when it is not closed); otherwise pos itself.
size_t SkipQuotedOrComment(std::string_view text, size_t pos, TSqlDialect dialect);

// Whether the byte can be part of an unquoted name (letters, digits, "_", any byte of a multi-byte
// UTF-8 character, and "$" in PostgreSQL).
bool IsNameChar(char c, TSqlDialect dialect);

// The first word of the statement after blanks and comments, lower-cased ("select", "with", ...).
std::string FirstKeyword(std::string_view sql, TSqlDialect dialect);

// True when the text holds nothing but blanks, comments and ";".
bool IsBlankSql(std::string_view sql, TSqlDialect dialect);

// The statement without blanks at both ends and without trailing ";" characters.
std::string TrimStatementEnd(std::string_view sql);
