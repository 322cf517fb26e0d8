// LIKE pattern matching.
#include "LikePattern.h"

#include <string>
#include <utility>
#include <vector>

namespace tds {
namespace {

// The byte count comes from the lead byte alone: below 0x80 one, below 0xE0 two, below 0xF0 three,
// otherwise four. The mask keeps the lead byte's payload bits. For example, C3 A9 gives C3 & 1F =
// 03, then (03 << 6) | (A9 & 3F) = E9. A sequence cut short by the end of input keeps only the
// bits it has.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Only ASCII A to Z are folded. Every other character must match exactly.
char32_t Fold(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

struct Element {
  enum class Kind { Literal, One, Many, Class } K = Kind::Literal;
  char32_t Char = 0;
  std::vector<std::pair<char32_t, char32_t>> Ranges;  // Class: folded inclusive ranges
  bool Negated = false;

  // Both sides are folded, and class ranges were folded at compile time. For example, [^a-c]
  // tested on 'B' folds it to 'b', finds it in range, and the negation returns false.
  bool Matches(char32_t c) const {
    c = Fold(c);
    switch (K) {
      case Kind::Literal: return Fold(Char) == c;
      case Kind::One: return true;
      case Kind::Class: {
        bool in = false;
        for (const auto& [lo, hi] : Ranges)
          if (c >= lo && c <= hi) in = true;
        return in != Negated;
      }
      // A % never matches one character by itself. Match consumes it before it could reach here.
      case Kind::Many: return false;
    }
    return false;
  }
};

// A run of % compiles to a single Many element, since consecutive ones match no differently from
// one.
std::vector<Element> Compile(const std::u32string& p, std::optional<char32_t> escape) {
  std::vector<Element> out;
  for (size_t i = 0; i < p.size(); ++i) {
    Element e;
    char32_t c = p[i];
    // An escape character at the very end of the pattern has no character to escape. It then falls
    // through to the other cases like any other character.
    if (escape && c == *escape && i + 1 < p.size()) {
      e.Char = p[++i];
    } else if (c == '%') {
      e.K = Element::Kind::Many;
      if (!out.empty() && out.back().K == Element::Kind::Many) continue;
    } else if (c == '_') {
      e.K = Element::Kind::One;
    } else if (c == '[') {
      // The search for the closing bracket skips the character right after [ (or after [^). That
      // makes "[]a]" a class of ] and a. A [ with no later ] is a plain literal.
      size_t close = p.find(U']', i + 2);  // a ] right after [ (or [^) belongs to the class
      if (i + 1 < p.size() && p[i + 1] == '^') close = p.find(U']', i + 3);
      if (close == std::u32string::npos) {
        e.Char = c;
      } else {
        e.K = Element::Kind::Class;
        size_t k = i + 1;
        if (p[k] == '^') {
          e.Negated = true;
          ++k;
        }
        for (; k < close; ++k) {
          char32_t lo = Fold(p[k]);
          // A range needs a character after the dash. "[a-cx]" gives (a,c) and (x,x), while in
          // "[a-]" the dash is an ordinary member.
          if (k + 2 < close && p[k + 1] == '-') {
            char32_t hi = Fold(p[k + 2]);
            e.Ranges.emplace_back(lo, hi);
            k += 2;
          } else {
            e.Ranges.emplace_back(lo, lo);
          }
        }
        i = close;
      }
    } else {
      e.Char = c;
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Glob matching with backtracking to the last %.
bool Match(const std::vector<Element>& pattern, const std::u32string& value) {
  // starP and starV remember the last % and the value position it was tried from. On a mismatch,
  // that % takes one more character and matching resumes just after it.
  size_t p = 0, v = 0;
  size_t starP = std::u32string::npos, starV = 0;
  while (v < value.size()) {
    if (p < pattern.size() && pattern[p].K == Element::Kind::Many) {
      starP = p++;
      starV = v;
    } else if (p < pattern.size() && pattern[p].Matches(value[v])) {
      ++p;
      ++v;
    } else if (starP != std::u32string::npos) {
      p = starP + 1;
      v = ++starV;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p].K == Element::Kind::Many) ++p;
  return p == pattern.size();
}

}  // namespace

bool LikeMatch(std::string_view value, std::string_view pattern, std::optional<std::string_view> escape) {
  std::optional<char32_t> esc;
  // Only the first character of the escape string is used. An empty string means there is no
  // escape.
  if (escape && !escape->empty()) esc = Decode(*escape)[0];
  std::vector<Element> compiled = Compile(Decode(pattern), esc);
  std::u32string v = Decode(value);
  // The whole value is tried first, so a pattern that ends with blanks or with _ can match them.
  // For example, 'abc  ' LIKE 'abc' fails on the full value but matches once trimmed. An all-blank
  // value trims to empty.
  if (Match(compiled, v)) return true;
  // Trailing blanks of the value do not count, unless the pattern asks for them.
  size_t end = v.find_last_not_of(U' ');
  std::u32string trimmed = end == std::u32string::npos ? std::u32string() : v.substr(0, end + 1);
  return trimmed.size() != v.size() && Match(compiled, trimmed);
}

}  // namespace tds
