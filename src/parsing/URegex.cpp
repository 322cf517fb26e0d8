// PCRE2 wrappers: compile with JIT where the library offers it, free every resource on every path.
#include "parsing/URegex.h"

#include "platform/UPlatformError.h"

namespace {
// Groups a match can report; the date patterns use at most a dozen.
constexpr uint32_t kMaxGroups = 32;
}  // namespace

TRegex::TRegex(const std::string& pattern) : FPattern(pattern) {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF,
                        &errorCode, &errorOffset, nullptr);
  if (FCode == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(errorCode, message, sizeof message);
    throw EQuillmoorError("Invalid regular expression " + pattern + " at " +
                          std::to_string(errorOffset) + ": " +
                          reinterpret_cast<const char*>(message));
  }
  // JIT is an optimisation only: without it (or when it fails) the interpreter runs the pattern.
  pcre2_jit_compile(FCode, PCRE2_JIT_COMPLETE);
  uint32_t groups = 0;
  pcre2_pattern_info(FCode, PCRE2_INFO_CAPTURECOUNT, &groups);
  FGroupCount = static_cast<int>(groups);
  if (groups + 1 > kMaxGroups) {
    pcre2_code_free(FCode);
    throw EQuillmoorError("Too many groups in regular expression " + pattern);
  }
}

TRegex::~TRegex() { pcre2_code_free(FCode); }

TRegexMatch::TRegexMatch() {
  FData = pcre2_match_data_create(kMaxGroups, nullptr);
  if (FData == nullptr) throw EQuillmoorError("Out of memory for regular expression matching");
  FOffsets = pcre2_get_ovector_pointer(FData);
}

TRegexMatch::~TRegexMatch() { pcre2_match_data_free(FData); }

bool TRegexMatch::Search(const TRegex& regex, std::string_view subject) {
  FSubject = subject;
  int rc = pcre2_match(regex.Code(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                       0, 0, FData, nullptr);
  FCount = rc > 0 ? rc : 0;
  return rc > 0;
}
