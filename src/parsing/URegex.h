// Perl-compatible regular expressions over UTF-8 text (PCRE2, 8-bit, UTF mode): a compiled pattern
// that is built once and shared, and the per-user match state that holds one match's groups.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>
#include <string_view>

// A compiled pattern. Read-only after construction, so one instance may serve many matchers.
class TRegex {
 public:
  // Fails with EQuillmoorError naming the pattern when it does not compile.
  explicit TRegex(const std::string& pattern);
  ~TRegex();
  TRegex(const TRegex&) = delete;
  TRegex& operator=(const TRegex&) = delete;

  const std::string& Pattern() const { return FPattern; }
  pcre2_code* Code() const { return FCode; }
  int GroupCount() const { return FGroupCount; }

 private:
  std::string FPattern;
  pcre2_code* FCode = nullptr;
  int FGroupCount = 0;
};

// The state of one match: which groups matched and where. Reused between matches; one per thread.
class TRegexMatch {
 public:
  TRegexMatch();
  ~TRegexMatch();
  TRegexMatch(const TRegexMatch&) = delete;
  TRegexMatch& operator=(const TRegexMatch&) = delete;

  // Searches subject for the pattern; false when it does not match (or the text is not UTF-8).
  bool Search(const TRegex& regex, std::string_view subject);

  // After a successful Search: whether group i (1-based) took part, and its span in the subject.
  // Inline: decoding a date reads a dozen groups per value.
  bool GroupMatched(int i) const { return i >= 0 && i < FCount && FOffsets[2 * i] != PCRE2_UNSET; }
  size_t GroupStart(int i) const { return GroupMatched(i) ? FOffsets[2 * i] : 0; }
  size_t GroupEnd(int i) const { return GroupMatched(i) ? FOffsets[2 * i + 1] : 0; }
  std::string_view Group(int i) const {
    return GroupMatched(i) ? FSubject.substr(FOffsets[2 * i], FOffsets[2 * i + 1] - FOffsets[2 * i])
                           : std::string_view();
  }

 private:
  pcre2_match_data* FData = nullptr;
  const PCRE2_SIZE* FOffsets = nullptr;  // the match data's offset vector, fixed for its lifetime
  std::string_view FSubject;
  int FCount = 0;
};
