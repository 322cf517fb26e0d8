// The row-window reader: skips the first rows of the inner reader and delivers at most a given
// number after them, renumbering the rows from 1.
#pragma once

#include "readers/UFilterDataReader.h"

class TPartRowDataReader : public TFilterDataReader {
 public:
  // start: the first inner row to deliver (1-based); count: the most rows to deliver.
  TPartRowDataReader(TDataReader* inner, int start, int count)
      : TFilterDataReader(inner), FStart(start), FCount(count) {}

  // The inner total + 1 - start, at most count and at least 0; count when the inner total is
  // unknown.
  int GetTotalRows() override;
  void GotoIndex(int rowIndex) override { FInner->GotoIndex(rowIndex + FStart - 1); }
  int GetRecNo() const override { return FInner->GetRecNo() - FStart + 1; }
  // Nothing is left when the window lies past the end of the data; a window not yet positioned
  // moves to its first row here, so rows before it are never delivered.
  bool HasNext() override;
  std::string ClassName() const override { return "TPartRowDataReader"; }
  int Start() const { return FStart; }
  int Count() const { return FCount; }

 private:
  int FStart;
  int FCount;
};
