// Delimited text output.
#include "writers/UTxtWriter.h"

#include "platform/UStrings.h"

// True for the last written field and for any index beyond it, so no delimiter follows such a
// field unless TrailingDelimiter is set.
bool TTxtWriter::IsLastField(int fieldIndex) const {
  return fieldIndex + 1 >= static_cast<int>(WriteFields.size());
}

void TTxtWriter::BeforeWork() {
  OpenFile();
  if (!WriteHeader) return;
  std::string header;
  for (size_t i = 0; i < WriteFields.size(); ++i) {
    header += QuoteChar + WriteFields[i] + QuoteChar;
    if (i + 1 < WriteFields.size() || TrailingDelimiter) header += Delimiter;
  }
  WriteText(header + "\r\n");
}

void TTxtWriter::SetValue(int fieldIndex, const TValueText& value) {
  bool numeric = false;
  // With QuoteAll off, a value stays unquoted only when its source field name maps to a numeric
  // type in SourceFieldTypes.
  if (!QuoteAll && fieldIndex < static_cast<int>(SourceFieldNames.size())) {
    auto type = SourceFieldTypes.find(SourceFieldNames[fieldIndex]);
    numeric = type != SourceFieldTypes.end() && IsNumericType(type->second);
  }
  // A NULL value adds nothing, so only its delimiter is written.
  if (value) {
    if (numeric) {
      FLine += *value;
    } else {
      std::string text = *value;
      if (QuoteChar == '"') text = ReplaceAll(text, "\"", "\"\"");
      // Carriage returns become blanks and line feeds are dropped, so "a\r\nb" becomes "a b".
      if (FlattenLineBreaks) text = ReplaceAll(ReplaceAll(text, "\r", " "), "\n", "");
      FLine += QuoteChar + text + QuoteChar;
    }
  }
  if (!IsLastField(fieldIndex) || TrailingDelimiter) FLine += Delimiter;
}

void TTxtWriter::Write() { WriteText(FLine + "\r\n"); }
