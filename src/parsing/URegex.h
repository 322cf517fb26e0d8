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
  // Inline: decoding a date reads a dozen groups per value.
  bool GroupMatched(int i) const { return i >= 0 && i < Count_ && Offsets_[2 * i] != PCRE2_UNSET; }
  size_t GroupStart(int i) const { return GroupMatched(i) ? Offsets_[2 * i] : 0; }
  size_t GroupEnd(int i) const { return GroupMatched(i) ? Offsets_[2 * i + 1] : 0; }
  std::string_view Group(int i) const {
    return GroupMatched(i) ? Subject_.substr(Offsets_[2 * i], Offsets_[2 * i + 1] - Offsets_[2 * i])
                           : std::string_view();
  }

 private:
  pcre2_match_data* Data_ = nullptr;
  const PCRE2_SIZE* Offsets_ = nullptr;  // the match data's offset vector, fixed for its lifetime
  std::string_view Subject_;
  int Count_ = 0;
};
