// Date format detection over the shared format table.
#include "parsing/UDateFormatDetector.h"

#include "platform/UStrings.h"

namespace {

// The content of a text quoted with quote, or the text itself when it is not quoted or the
// quote is not closed.
std::string Dequote(const std::string& text, char quote) {
  if (text.empty() || text[0] != quote) return text;
  std::string content;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != quote) {
      content += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == quote) {
      content += quote;
      ++i;
      continue;
    }
    return content;
  }
  return text;
}

bool NeedsTrim(std::string_view text) {
  return !text.empty() && (static_cast<unsigned char>(text.front()) <= ' ' ||
                           static_cast<unsigned char>(text.back()) <= ' ');
}

}  // namespace

TDateFormatDetector::TDateFormatDetector() : FTable(TDateFormatTable::Instance()) {}

void TDateFormatDetector::TrimAndUnquoteInPlace(std::string& text) {
  if (NeedsTrim(text)) text = TrimBlanks(text);
  if (!text.empty() && (text[0] == '"' || text[0] == '\'')) {
    text = Dequote(text, '"');
    text = Dequote(text, '\'');
    if (NeedsTrim(text)) text = TrimBlanks(text);
  }
}

void TDateFormatDetector::NormalizeInPlace(std::string& text) {
  TrimAndUnquoteInPlace(text);
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string TDateFormatDetector::NormalizeText(std::string_view text) {
  std::string s(text);
  NormalizeInPlace(s);
  return s;
}

bool TDateFormatDetector::Fits(int index, std::string_view normalizedText) {
  return FMatch.Search(*FTable.Entries()[static_cast<size_t>(index)].Regex, normalizedText);
}

int TDateFormatDetector::DetectIndex(std::string_view text) {
  FNormalized.assign(text);
  NormalizeInPlace(FNormalized);
  const auto& entries = FTable.Entries();
  for (size_t i = 0; i < entries.size(); ++i)
    if (FMatch.Search(*entries[i].Regex, FNormalized)) return static_cast<int>(i);
  // The table ends with the spreadsheet numbers, so a number that no date format claims is
  // already named; a text the normalisation changed cannot match them untouched either.
  return -1;
}

std::string_view TDateFormatDetector::Detect(std::string_view text) {
  int index = DetectIndex(text);
  return index < 0 ? kCannotDetect
                   : std::string_view(FTable.Entries()[static_cast<size_t>(index)].Format);
}
