// The pending rows of a batch.
#include "writers/UPendingRows.h"

void TPendingRows::SetWidth(size_t values) {
  FWidth = values;
  Clear();
}

void TPendingRows::Clear(size_t keepBytes) {
  // Swapping with an empty string releases an oversized buffer; a smaller one keeps its capacity
  // for the next batch. With the default 16 MiB, a 20 MiB buffer is freed and a 1 MiB one is
  // reused.
  if (FData.capacity() > keepBytes) std::string().swap(FData);
  FData.clear();
  FEnds.clear();
  FNulls.clear();
  FRecords.clear();
}

void TPendingRows::Add(const std::vector<TValueSlot>& values, int recordIndex) {
  for (size_t i = 0; i < FWidth; ++i) {
    // Values missing at the end of a short row are stored as NULL, so every row has exactly FWidth
    // entries and row * FWidth + value stays a valid index.
    const TValueText& value = i < values.size() ? values[i].Value() : TValueText();
    if (value) FData.append(*value);
    FEnds.push_back(FData.size());
    // A NULL still records an end equal to the previous one, so its text reads empty; FNulls is
    // what tells it from a real empty string.
    FNulls.push_back(value ? 0 : 1);
  }
  FRecords.push_back(recordIndex);
}

void TPendingRows::Add(const std::vector<TValueText>& values, int recordIndex) {
  for (size_t i = 0; i < FWidth; ++i) {
    const TValueText& value = i < values.size() ? values[i] : TValueText();
    if (value) FData.append(*value);
    FEnds.push_back(FData.size());
    FNulls.push_back(value ? 0 : 1);
  }
  FRecords.push_back(recordIndex);
}

std::string_view TPendingRows::Text(size_t row, size_t value) const {
  size_t at = row * FWidth + value;
  // With width 2, row 1 value 0 gives at = 2, whose text spans FEnds[1] to FEnds[2].
  size_t begin = at == 0 ? 0 : FEnds[at - 1];
  return std::string_view(FData).substr(begin, FEnds[at] - begin);
}

std::vector<TValueText> TPendingRows::Row(size_t row) const {
  std::vector<TValueText> values(FWidth);
  for (size_t i = 0; i < FWidth; ++i)
    if (!IsNull(row, i)) values[i] = std::string(Text(row, i));
  return values;
}
