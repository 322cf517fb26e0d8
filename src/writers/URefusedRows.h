// Rows a destination refused while writing a batch. A writer that stores several records at once
// learns of a refused record only when the batch is sent: with a later record's Write, or with
// AfterWork for the last batch. It then raises ERowsRefused naming every refused record, so that
// the record loop counts, reports and keeps each of them rather than the batch.
#pragma once

#include <string>
#include <vector>

#include "platform/UPlatformError.h"
#include "platform/UValueText.h"

struct TRefusedRow {
  // The record's position among the records given to Write since BeforeWork, from 0.
  int RecordIndex = 0;
  // The values the writer was given for it, by write-field position.
  std::vector<TValueText> Values;
  // Why: the statement with the row's values and the destination's message.
  std::string Message;
};

class ERowsRefused : public EQuillmoorError {
 public:
  explicit ERowsRefused(std::vector<TRefusedRow> rows, int leftOut = 0)
      : EQuillmoorError(JoinedMessages(rows)), FRows(std::move(rows)), FLeftOut(leftOut) {}

  const std::vector<TRefusedRow>& Rows() const { return FRows; }
  // Records of the batch after the refusal that reached the error limit: neither written nor
  // refused, as a record loop stopping at that refusal would never have taken them.
  int LeftOut() const { return FLeftOut; }

 private:
  static std::string JoinedMessages(const std::vector<TRefusedRow>& rows) {
    std::string text;
    for (const TRefusedRow& row : rows) text += row.Message + "\r\n";
    return text;
  }

  std::vector<TRefusedRow> FRows;
  int FLeftOut = 0;
};
