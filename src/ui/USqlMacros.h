// Macros of the query window's SQL: "&name" (or "&&name" left over after the substitution
// variables) outside string literals, quoted names and comments; the user is asked for each
// value before the text runs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dac/USqlLexer.h"

// The distinct macro names in the order of their first use.
std::vector<std::string> FindMacroNames(const std::string& sql, TSqlDialect dialect);
// Every macro marker of a named macro replaced by its value (names compared exactly).
std::string ReplaceMacros(const std::string& sql, TSqlDialect dialect,
                          const std::map<std::string, std::string>& values);
