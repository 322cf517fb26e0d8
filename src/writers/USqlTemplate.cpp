// Splitting statements at their value expressions.
#include "writers/USqlTemplate.h"

#include "platform/UPlatformError.h"

namespace {

// A mark no statement text of ours contains: the unit separator around the value index.
constexpr char kMark = '\x1F';

// Index 3 becomes the unit separator, "3", the unit separator; the builder puts these marks where
// the expressions go, and Build reads them back.
std::string MarkOf(size_t index) { return kMark + std::to_string(index) + kMark; }

}  // namespace

TSqlTemplate TSqlTemplate::Build(size_t valueCount, const TBuilder& builder) {
  std::vector<std::string> marks;
  marks.reserve(valueCount);
  for (size_t i = 0; i < valueCount; ++i) marks.push_back(MarkOf(i));
  std::string text = builder(marks);
  TSqlTemplate result;
  size_t start = 0;
  // Each pair of marks ends a piece at its opening mark and gives one slot, the number between the
  // pair; the text after the last pair becomes the final piece, so a built template has one piece
  // more than slots.
  for (size_t open = text.find(kMark); open != std::string::npos; open = text.find(kMark, start)) {
    size_t close = text.find(kMark, open + 1);
    if (close == std::string::npos) throw EQuillmoorError("Unbalanced value mark in a statement");
    result.FPieces.push_back(text.substr(start, open - start));
    result.FSlots.push_back(std::stoi(text.substr(open + 1, close - open - 1)));
    start = close + 1;
  }
  result.FPieces.push_back(text.substr(start));
  return result;
}

// A template that was never built has no pieces and appends nothing; valueTexts.at throws for a
// slot index past the row's texts.
void TSqlTemplate::Render(std::string& out, const std::vector<std::string>& valueTexts) const {
  for (size_t i = 0; i < FSlots.size(); ++i) {
    out += FPieces[i];
    out += valueTexts.at(FSlots[i]);
  }
  if (!FPieces.empty()) out += FPieces.back();
}

std::string TSqlTemplate::Render(const std::vector<std::string>& valueTexts) const {
  std::string out;
  Render(out, valueTexts);
  return out;
}
