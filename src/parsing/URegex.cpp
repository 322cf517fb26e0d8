// PCRE2 wrappers: compile with JIT where the library offers it, free every resource on every path.
#include "parsing/URegex.h"

#include "platform/UPlatformError.h"

namespace {
// Groups a match can report; the date patterns use at most a dozen.
constexpr uint32_t kMaxGroups = 32;
}  // namespace

TRegex::TRegex(const std::string& pattern) : Pattern_(pattern) {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  Code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF,
                        &errorCode, &errorOffset, nullptr);
  if (Code_ == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(errorCode, message, sizeof message);
    throw EQuillmoorError("Invalid regular expression " + pattern + " at " +
                          std::to_string(errorOffset) + ": " +
                          reinterpret_cast<const char*>(message));
  }
  // JIT is an optimisation only: without it (or when it fails) the interpreter runs the pattern.
  pcre2_jit_compile(Code_, PCRE2_JIT_COMPLETE);
  uint32_t groups = 0;
  pcre2_pattern_info(Code_, PCRE2_INFO_CAPTURECOUNT, &groups);
  GroupCount_ = static_cast<int>(groups);
  if (groups + 1 > kMaxGroups) {
    pcre2_code_free(Code_);
    throw EQuillmoorError("Too many groups in regular expression " + pattern);
  }
}

TRegex::~TRegex() { pcre2_code_free(Code_); }

TRegexMatch::TRegexMatch() {
  Data_ = pcre2_match_data_create(kMaxGroups, nullptr);
  if (Data_ == nullptr) throw EQuillmoorError("Out of memory for regular expression matching");
  Offsets_ = pcre2_get_ovector_pointer(Data_);
}

TRegexMatch::~TRegexMatch() { pcre2_match_data_free(Data_); }

bool TRegexMatch::Search(const TRegex& regex, std::string_view subject) {
  Subject_ = subject;
  int rc = pcre2_match(regex.Code(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                       0, 0, Data_, nullptr);
  Count_ = rc > 0 ? rc : 0;
  return rc > 0;
}
