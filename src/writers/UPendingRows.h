// The rows of a batch that the target has not yet taken, kept as the writer was given them: the
// values of every row back to back in one buffer, with each row's record index. A batch strategy
// keeps them to write the rows again one by one when the target refuses the batch, and to name
// the refused ones. The buffer is used again batch after batch, so keeping rows allocates nothing
// once it has room.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UValueText.h"

class TPendingRows {
 public:
  // Values per row; forgets the rows.
  void SetWidth(size_t values);
  size_t Width() const { return FWidth; }
  // Forgets the rows; a buffer that once held more than keepBytes gives its memory back.
  void Clear(size_t keepBytes = 16 * 1024 * 1024);

  // Adds a row (Width values) with its record index.
  void Add(const std::vector<TValueSlot>& values, int recordIndex);
  void Add(const std::vector<TValueText>& values, int recordIndex);

  size_t Count() const { return FRecords.size(); }
  bool Empty() const { return FRecords.empty(); }
  // The bytes the rows' texts take.
  size_t Bytes() const { return FData.size(); }
  int RecordIndex(size_t row) const { return FRecords[row]; }
  bool IsNull(size_t row, size_t value) const { return FNulls[row * FWidth + value] != 0; }
  std::string_view Text(size_t row, size_t value) const;
  // The row's values as the writer was given them.
  std::vector<TValueText> Row(size_t row) const;

 private:
  size_t FWidth = 0;
  std::string FData;
  std::vector<size_t> FEnds;  // end of each value in FData, row after row
  std::vector<char> FNulls;
  std::vector<int> FRecords;
};
