// Comma-separated item lists and Boolean record texts.
#include "sessions/UDelimitedText.h"

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

namespace {

// An empty item is written without quotes, so an empty item between two others shows as two commas
// in a row.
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
  // The whole text is trimmed first, so a text of only blanks gives no items instead of one empty
  // item.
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
          // A doubled quote inside a quoted item stands for one literal quote, and reading goes on
          // inside the item.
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
      // Example: the text "ab" c,d gives the items abc and d, because the trimmed " c" is appended
      // after the quoted part.
      item += TrimBlanks(
          trimmed.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
      // On the last item no comma is found, so pos becomes npos and the loop ends below.
      pos = comma;
    } else {
      size_t comma = trimmed.find(',', pos);
      item = TrimBlanks(
          trimmed.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
      pos = comma;
    }
    items.push_back(item);
    if (pos == std::string::npos) break;
    // This steps past the comma. A trailing comma still starts one more round, so "a," gives the
    // items "a" and "".
    ++pos;
  }
  return items;
}

size_t ReadQuoted(const std::string& text, size_t pos, std::string& out) {
  // The character at pos is taken to be the opening quote and is skipped without a check.
  ++pos;
  while (pos < text.size()) {
    if (text[pos] == '"') {
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        out += '"';
        pos += 2;
        continue;
      }
      return pos + 1;
    }
    out += text[pos++];
  }
  // With no closing quote, everything after the opening quote is kept and the end of the text is
  // returned.
  return pos;
}

std::string RecordField(const std::string& field) {
  // An empty field is written as nothing, with no quotes.
  if (field.empty()) return field;
  // Example: a;b is written as "a;b", and a field with a leading blank is quoted so the blank
  // survives.
  bool quote = field.find_first_of(";|\"") != std::string::npos ||
               static_cast<unsigned char>(field.front()) <= ' ' ||
               static_cast<unsigned char>(field.back()) <= ' ';
  return quote ? '"' + ReplaceAll(field, "\"", "\"\"") + '"' : field;
}

std::string JoinRecordFields(const std::vector<std::string>& fields, char separator) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += separator;
    text += RecordField(fields[i]);
  }
  return text;
}

std::vector<std::vector<std::string>> ParseRecords(const std::string& text, char recordSeparator,
                                                   char fieldSeparator) {
  std::vector<std::vector<std::string>> records;
  if (text.empty()) return records;
  std::vector<std::string> record;
  std::string field;
  // Only a quote that is the first character of a field opens a quoted field; a quote later in the
  // field is kept as text.
  bool fieldStart = true;
  size_t pos = 0;
  while (pos < text.size()) {
    char c = text[pos];
    if (fieldStart && c == '"') {
      pos = ReadQuoted(text, pos, field);
      fieldStart = false;
      // ReadQuoted has already moved past the closing quote, so the ++pos below is skipped.
      // fieldStart is false, so any text up to the next separator joins this field.
      continue;
    }
    fieldStart = false;
    // A field separator of '\0' turns off field splitting, so each record is one field.
    if (c == recordSeparator || (fieldSeparator != '\0' && c == fieldSeparator)) {
      record.push_back(std::move(field));
      field.clear();
      // The record separator ends the current field as well as the record.
      if (c == recordSeparator) {
        records.push_back(std::move(record));
        record.clear();
      }
      fieldStart = true;
    } else {
      field += c;
    }
    ++pos;
  }
  // The last field and record are always added, so "a|" gives two records, ["a"] and [""].
  record.push_back(std::move(field));
  records.push_back(std::move(record));
  return records;
}

// The written texts are "-1" and "0", never "True" or "False".
std::string BoolRecordText(bool value) { return value ? "-1" : "0"; }

bool StrToBool(const std::string& text) {
  long long number = 0;
  // Integers are tried first, so the "-1" of BoolRecordText and any other nonzero number such as
  // "2" read as true.
  if (TryStrToInt64(text, number)) return number != 0;
  if (SameText(text, "True")) return true;
  if (SameText(text, "False")) return false;
  throw EConvertError("'" + text + "' is not a valid boolean value");
}
