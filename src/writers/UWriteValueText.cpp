// Value-text helpers of the writers.
#include "writers/UWriteValueText.h"

#include "dac/UDacValueText.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

// For example, " TRUE " gives true, "0" gives false and "-3" gives true; "yes" returns false and
// leaves value unchanged.
bool ReadBooleanText(std::string_view text, bool& value) {
  std::string trimmed = TrimBlanks(text);
  if (SameText(trimmed, "true")) {
    value = true;
    return true;
  }
  if (SameText(trimmed, "false")) {
    value = false;
    return true;
  }
  long long number = 0;
  if (!TryStrToInt64(trimmed, number)) return false;
  value = number != 0;
  return true;
}

bool IsBinaryFieldType(TFieldType type) { return type == ftBytes || IsBinaryLobType(type); }

std::string BinaryValueBytes(std::string_view text) {
  std::string bytes;
  // Hex digits of even length become bytes: "4A4B" gives two bytes. An odd length or a non-hex
  // digit keeps the raw text, so "ABC" is stored as three bytes.
  if (text.size() % 2 == 0 && HexDecode(text, bytes)) return bytes;
  return std::string(text);
}

std::string_view InsideBrackets(std::string_view text) {
  size_t open = text.find('(');
  if (open == std::string_view::npos) return text;
  // Without a closing bracket, everything after "(" is taken: "(12.5" gives "12.5", and "x (3) y"
  // gives "3".
  size_t close = text.find(')', open + 1);
  return TrimBlanksView(text.substr(
      open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

void CheckNoNulCharacter(const std::string& fieldName, std::string_view text) {
  if (text.find('\0') == std::string_view::npos) return;
  throw EConvertError("The value of " + fieldName +
                      " holds the character U+0000 (NUL), which PostgreSQL cannot store in a "
                      "text column: the row is not written, and nothing of it is cut.");
}

void AppendQuotedSql(std::string& out, std::string_view text) {
  out += '\'';
  size_t start = 0;
  // Each quote found is copied along with the text before it, then a second quote is added: it's
  // becomes 'it''s'.
  for (size_t quote = text.find('\''); quote != std::string_view::npos;
       quote = text.find('\'', start)) {
    out.append(text, start, quote + 1 - start);
    out += '\'';
    start = quote + 1;
  }
  out.append(text, start, std::string_view::npos);
  out += '\'';
}

std::string BadFileLine(const std::vector<TValueText>& values) {
  std::string line;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += ',';
    // A NULL value leaves an empty field between the commas, while an empty text gives "".
    if (!values[i]) continue;
    line += '"';
    for (char c : *values[i]) {
      if (c == '"')
        line += "\"\"";
      else if (c == '\r')
        line += ' ';
      else if (c != '\n')
        line += c;
    }
    line += '"';
  }
  return line;
}
