// A SQL Server LIKE pattern as a PostgreSQL regular expression that matches the same texts: "%"
// and "_", character classes ([a-z], [^0-9], [%] for a literal "%"), an ESCAPE character, and
// SQL Server's rule that blanks at the end of the compared value do not count unless the pattern
// asks for them. Whether letters match without case is the operator's business (~* or ~), not
// the expression's.
#pragma once

#include <optional>
#include <string>

// The anchored expression ("^...$"); nullopt for a pattern SQL Server itself would not read the
// same way (a class that is never closed or empty, an escape character at the end). escape: the
// ESCAPE character (one UTF-8 character), empty for none.
std::optional<std::string> LikePatternToRegex(const std::string& pattern,
                                              const std::string& escape = {});
