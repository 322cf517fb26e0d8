// Comma-separated item lists and Boolean record texts.
#include "sessions/UDelimitedText.h"

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

namespace {

bool NeedsQuotes(const std::string& item) {
  if (item.empty()) return false;
  for (char c : item)
    if (c == ' ' || c == ',' || c == '"' || static_cast<unsigned char>(c) < ' ') return true;
  return false;
}

}  // namespace

std::string CommaText(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ',';
    if (NeedsQuotes(items[i]))
      text += '"' + ReplaceAll(items[i], "\"", "\"\"") + '"';
    else
      text += items[i];
  }
  return text;
}

std::vector<std::string> ParseCommaText(const std::string& text) {
  std::vector<std::string> items;
  std::string trimmed = TrimBlanks(text);
  if (trimmed.empty()) return items;
  size_t pos = 0;
  while (true) {
    while (pos < trimmed.size() && trimmed[pos] == ' ') ++pos;
    std::string item;
    if (pos < trimmed.size() && trimmed[pos] == '"') {
      ++pos;
      while (pos < trimmed.size()) {
        if (trimmed[pos] == '"') {
          if (pos + 1 < trimmed.size() && trimmed[pos + 1] == '"') {
            item += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        item += trimmed[pos++];
      }
      // Anything between the closing quote and the next comma belongs to the item as written.
      size_t comma = trimmed.find(',', pos);
      item += TrimBlanks(trimmed.substr(pos, comma == std::string::npos ? std::string::npos
                                                                           : comma - pos));
      pos = comma;
    } else {
      size_t comma = trimmed.find(',', pos);
      item = TrimBlanks(trimmed.substr(pos, comma == std::string::npos ? std::string::npos
                                                                          : comma - pos));
      pos = comma;
    }
    items.push_back(item);
    if (pos == std::string::npos) break;
    ++pos;
  }
  return items;
}

std::string BoolRecordText(bool value) { return value ? "-1" : "0"; }

bool StrToBool(const std::string& text) {
  long long number = 0;
  if (TryStrToInt64(text, number)) return number != 0;
  if (SameText(text, "True")) return true;
  if (SameText(text, "False")) return false;
  throw EConvertError("'" + text + "' is not a valid boolean value");
}
