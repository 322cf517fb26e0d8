// Rows of inline values.
#include "writers/UInlineRow.h"

#include <stdexcept>

#include "writers/USqlCreator.h"

void TInlineRow::Reset(size_t count) {
  FTexts.resize(count);
  FValues.resize(count);
  FSet.assign(count, 0);
}

// The slot is marked unset before conversion, so a conversion that raises leaves it unset;
// Complete then gives it the NULL text instead of a partly built one.
void TInlineRow::Set(TSqlCreator& creator, int index, const TValueText& value) {
  if (index < 0 || index >= static_cast<int>(FTexts.size()))
    throw std::logic_error("Value index out of range: " + std::to_string(index));
  FSet[index] = 0;
  std::string& text = FTexts[index];
  text.clear();
  creator.AppendValueSql(text, index, value);
  FValues[index] = value;
  FSet[index] = 1;
}

// After this pass every slot is set, so a second call changes nothing until the next Reset.
void TInlineRow::Complete(TSqlCreator& creator) {
  for (size_t i = 0; i < FTexts.size(); ++i) {
    if (FSet[i]) continue;
    FTexts[i].clear();
    creator.AppendValueSql(FTexts[i], static_cast<int>(i), std::nullopt);
    FValues[i].reset();
    FSet[i] = 1;
  }
}
