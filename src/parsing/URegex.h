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

  const std::string& Pattern() const { return Pattern_; }
  pcre2_code* Code() const { return Code_; }
  int GroupCount() const { return GroupCount_; }

 private:
  std::string Pattern_;
  pcre2_code* Code_ = nullptr;
  int GroupCount_ = 0;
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
  bool GroupMatched(int i) const;
  size_t GroupStart(int i) const;
  size_t GroupEnd(int i) const;
  std::string_view Group(int i) const;
  size_t MatchStart() const { return GroupStart(0); }
  size_t MatchEnd() const { return GroupEnd(0); }

 private:
  pcre2_match_data* Data_ = nullptr;
  std::string_view Subject_;
  int Count_ = 0;
};
