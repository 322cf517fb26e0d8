// Reading a subset of the source columns.
#include "readers/UPartColumnDataReader.h"

#include <stdexcept>

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

TPartColumnDataReader::TPartColumnDataReader(TDataReader* inner,
                                             const std::vector<std::string>& columnMap)
    : TFilterDataReader(inner) {
  for (const auto& text : columnMap) {
    int position = -1;
    // Each map entry must parse as an integer or construction fails with EConvertError. The value
    // is not checked against the inner reader's columns here.
    if (!TryStrToInt(text, position))
      throw EConvertError("'" + text + "' is not a valid column position");
    FColumns.push_back(position);
  }
}

int TPartColumnDataReader::InnerColumn(int column) const {
  // A position outside the map raises logic_error instead of reading past FColumns.
  if (column < 0 || column >= static_cast<int>(FColumns.size()))
    throw std::logic_error("Column index out of range: " + std::to_string(column));
  return FColumns[column];
}

std::string TPartColumnDataReader::GetFieldName(int column) const {
  int inner = InnerColumn(column);
  return inner == -1 ? std::string() : FInner->GetFieldName(inner);
}

TValueText TPartColumnDataReader::GetFieldValue(int column) {
  int inner = InnerColumn(column);
  return inner == -1 ? TValueText(std::string()) : FInner->GetFieldValue(inner);
}

TValueText TPartColumnDataReader::FilteredValue(int column) {
  int inner = InnerColumn(column);
  return inner == -1 ? TValueText(std::string()) : FInner->FilteredValue(inner);
}

void TPartColumnDataReader::ReadFilteredValue(int column, TValueSlot& slot) {
  int inner = InnerColumn(column);
  // For a missing column, Text() makes the slot a non-null empty text, matching the empty text
  // GetFieldValue returns.
  if (inner == -1)
    slot.Text();
  else
    FInner->ReadFilteredValue(inner, slot);
}

TPartColumnDataReader* TPartColumnDataReaderAdapter::GetReader(
    TDataReader* inner, const std::vector<std::string>& columnMap) {
  // The old reader is freed before the new one is built, so if construction throws, the adapter is
  // left holding no reader.
  FReader.reset();
  FReader = std::make_unique<TPartColumnDataReader>(inner, columnMap);
  return FReader.get();
}
