// One row of values written inline: the SQL text each value takes in a statement template, and
// the values themselves as they came (for the bad-record file). A value never set in a row is
// NULL, so a row of a reader with fewer columns than write fields still makes a statement.
#pragma once

#include <string>
#include <vector>

#include "platform/UValueText.h"

class TSqlCreator;

class TInlineRow {
 public:
  // Starts a row of count values, all unset.
  void Reset(size_t count);
  // The value's SQL text through the creator; conversion errors propagate, leaving it unset.
  void Set(TSqlCreator& creator, int index, const TValueText& value);
  // Gives every unset value its NULL text.
  void Complete(TSqlCreator& creator);

  const std::vector<std::string>& Texts() const { return FTexts; }
  const std::vector<TValueText>& Values() const { return FValues; }

 private:
  std::vector<std::string> FTexts;
  std::vector<TValueText> FValues;
  std::vector<char> FSet;
};
