// Null-text tests.
#include "parsing/UNullTexts.h"

#include "platform/UStrings.h"

// Exact byte comparison: "NULL" or " null" answer false here.
bool IsNullWord(std::string_view text) { return text == "null" || text == "(null)"; }

bool IsNullLike(std::string_view text) {
  return text.empty() || text == "-" || text == "--" || SameText(text, "N/A");
}
