// Translating LIKE patterns to regular expressions.
#include "schema/ULikePattern.h"

namespace {

// Characters a regular expression reads as operators outside a bracket expression.
bool IsRegexSpecial(char c) {
  switch (c) {
    case '\\':
    case '.':
    case '^':
    case '$':
    case '|':
    case '?':
    case '*':
    case '+':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
      return true;
    default:
      return false;
  }
}

// The length in bytes of the UTF-8 character that starts with c.
size_t CharLength(unsigned char c) {
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::optional<std::string> LikePatternToRegex(const std::string& pattern,
                                              const std::string& escape) {
  std::string body;
  // Whether the last thing the pattern matches can only be a character that is not a blank: then
  // the blanks after it in a value are simply the ignored ones.
  bool endsOnNonBlank = false;
  bool endsOnAny = false;  // the pattern ends with "%"
  size_t i = 0;
  auto literal = [&](const std::string& character) {
    if (character.size() == 1 && IsRegexSpecial(character[0])) body += '\\';
    body += character;
    endsOnNonBlank = character != " ";
    endsOnAny = false;
  };
  while (i < pattern.size()) {
    size_t length = CharLength(static_cast<unsigned char>(pattern[i]));
    std::string character = pattern.substr(i, length);
    if (!escape.empty() && character == escape) {
      if (i + length >= pattern.size()) return std::nullopt;
      size_t next = CharLength(static_cast<unsigned char>(pattern[i + length]));
      literal(pattern.substr(i + length, next));
      i += length + next;
      continue;
    }
    if (character == "%") {
      body += ".*";
      endsOnNonBlank = false;
      endsOnAny = true;
      ++i;
    } else if (character == "_") {
      body += ".";
      endsOnNonBlank = false;
      endsOnAny = false;
      ++i;
    } else if (character == "[") {
      size_t at = i + 1;
      std::string members;
      bool negated = at < pattern.size() && pattern[at] == '^';
      if (negated) ++at;
      bool closed = false;
      bool hasBlank = false;
      while (at < pattern.size()) {
        if (pattern[at] == ']') {
          closed = true;
          break;
        }
        size_t memberLength = CharLength(static_cast<unsigned char>(pattern[at]));
        std::string member = pattern.substr(at, memberLength);
        // Inside a PostgreSQL bracket expression "\" escapes, "[" may open a class name and a
        // leading "^" negates: each stands for itself in SQL Server's class.
        if (member == "\\" || member == "[" || (member == "^" && members.empty())) members += '\\';
        members += member;
        hasBlank = hasBlank || member == " ";
        at += memberLength;
      }
      if (!closed || members.empty()) return std::nullopt;
      body += std::string("[") + (negated ? "^" : "") + members + "]";
      endsOnNonBlank = !negated && !hasBlank;
      endsOnAny = false;
      i = at + 1;
    } else {
      literal(character);
      i += length;
    }
  }
  if (endsOnAny) return "^" + body + "$";
  // A value matches when it matches whole, or when it matches without its trailing blanks.
  if (endsOnNonBlank) return "^" + body + " *$";
  return "^(?:" + body + ")(?:(?<! ) +)?$";
}
