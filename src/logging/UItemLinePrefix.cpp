// The per-thread item prefix of log lines.
#include "logging/UItemLinePrefix.h"

namespace {
thread_local std::string tPrefix;
}  // namespace

const std::string& ItemLinePrefix() { return tPrefix; }

void SetItemLinePrefix(const std::string& prefix) { tPrefix = prefix; }

std::string PrefixItemLines(const std::string& text) {
  if (tPrefix.empty()) return text;
  std::string result = tPrefix;
  result.reserve(text.size() + tPrefix.size());
  for (size_t i = 0; i < text.size(); ++i) {
    result += text[i];
    // A line break followed by more text starts a line of its own: it names the item too.
    if (text[i] == '\n' && i + 1 < text.size()) result += tPrefix;
  }
  return result;
}

TItemLinePrefixScope::TItemLinePrefixScope(const std::string& prefix) : FPrevious(tPrefix) {
  tPrefix = prefix;
}

TItemLinePrefixScope::~TItemLinePrefixScope() { tPrefix = FPrevious; }
