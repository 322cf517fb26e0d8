// Making a designed table's column names unique.
#include "ui/UUniqueColumnNames.h"

#include <algorithm>
#include <cstdio>

#include "parsing/URegex.h"
#include "schema/UTableCreator.h"

namespace {

// The byte length of the first `count` characters of a UTF-8 text.
size_t CharacterPrefixBytes(const std::string& text, size_t count) {
  // Each round takes one lead byte and then every continuation byte (10xxxxxx), so a cut never
  // splits a multibyte character; with fewer than count characters the whole length is returned.
  size_t bytes = 0;
  while (bytes < text.size() && count > 0) {
    ++bytes;
    while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) ++bytes;
    --count;
  }
  return bytes;
}

bool IsUsed(const TTableCreator& creator, const std::string& name,
            const std::vector<std::string>& used) {
  return std::any_of(used.begin(), used.end(),
                     [&](const std::string& other) { return creator.SameColumnName(name, other); });
}

}  // namespace

std::string UniqueColumnName(const TTableCreator& creator, const std::string& name,
                             const std::vector<std::string>& used) {
  static const TRegex numberedRest("_(\\d+)");
  std::string result = creator.CleanFieldName(name);
  // Four characters are held back for "_NNN", and at least one is kept; a maximum of 10 gives keep
  // 6.
  int keep = std::max(1, creator.GetMaxFieldNameLength() - 4);
  // With maximum 10, a used "Abcdef_001" splits into head "Abcdef" and rest "_001", whose number 1
  // becomes 2, giving "Abcdef_002"; a used "Name" has an empty rest and becomes "Name_001". The
  // loop runs until the creator finds no equal name in used.
  while (IsUsed(creator, result, used)) {
    size_t headBytes = CharacterPrefixBytes(result, static_cast<size_t>(keep));
    std::string head = result.substr(0, headBytes);
    std::string rest = result.substr(headBytes);
    long number = 1;
    TRegexMatch match;
    if (!rest.empty() && match.Search(numberedRest, rest))
      number = std::strtol(std::string(match.Group(1)).c_str(), nullptr, 10) + 1;
    char suffix[24];
    // The number is padded to three digits; from 1000 on it simply grows longer.
    std::snprintf(suffix, sizeof(suffix), "_%03ld", number);
    result = head + suffix;
  }
  return result;
}
