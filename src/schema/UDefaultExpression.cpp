// Reading SQL Server's stored default expressions.
#include "schema/UDefaultExpression.h"

#include "platform/UStrings.h"

namespace {

// The position of the bracket that closes the one at `open`, ignoring brackets inside quoted
// literals; npos when it is not closed.
size_t ClosingBracket(const std::string& text, size_t open) {
  int depth = 0;
  bool quoted = false;
  for (size_t i = open; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return i;
  }
  return std::string::npos;
}

}  // namespace

std::string WithoutEnclosingBrackets(const std::string& expression) {
  std::string v = TrimBlanks(expression);
  while (v.size() >= 2 && v.front() == '(' && ClosingBracket(v, 0) == v.size() - 1)
    v = TrimBlanks(v.substr(1, v.size() - 2));
  return v;
}
