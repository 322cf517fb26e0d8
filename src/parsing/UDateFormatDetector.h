// Names the format of one date or time text by trying the patterns of the format table in order.
#pragma once

#include <string>
#include <string_view>

#include "parsing/UDateFormatTable.h"
#include "parsing/URegex.h"

class TDateFormatDetector {
 public:
  TDateFormatDetector();

  // The generic format of the first table entry that matches, or "Cannot Detect".
  std::string_view Detect(std::string_view text);
  // The same as an index into the table, or -1; LastMatch then holds the groups of the match.
  int DetectIndex(std::string_view text);

  // The text as detection reads it: trimmed, upper-cased, one level of double and then of single
  // quotes taken off ("" inside double quotes reads as one, likewise '').
  static std::string NormalizeText(std::string_view text);
  static void NormalizeInPlace(std::string& text);
  // The same without the change of letter case.
  static void TrimAndUnquoteInPlace(std::string& text);
  // Whether a normalised text fits table entry index; the groups are then in LastMatch().
  bool Fits(int index, std::string_view normalizedText);
  const TRegexMatch& LastMatch() const { return FMatch; }

  const TDateFormatTable& Table() const { return FTable; }

 private:
  const TDateFormatTable& FTable;
  TRegexMatch FMatch;
  std::string FNormalized;  // the text DetectIndex matched, kept for LastMatch
};
