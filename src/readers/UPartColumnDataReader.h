// The column-subset reader: hands on the inner reader's columns in the order of a column map of
// source positions; a position of -1 (a column the source no longer has) reads as an empty text.
// The adapter owns the one subset reader of a source and replaces it on request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "readers/UFilterDataReader.h"

class TPartColumnDataReader : public TFilterDataReader {
 public:
  // The column map holds source positions as decimal texts, as the source options keep them.
  TPartColumnDataReader(TDataReader* inner, const std::vector<std::string>& columnMap);

  int GetFieldCount() const override { return static_cast<int>(FColumns.size()); }
  std::string GetFieldName(int column) const override;
  TValueText GetFieldValue(int column) override;
  TValueText FilteredValue(int column) override;
  void ReadFilteredValue(int column, TValueSlot& slot) override;
  std::string ClassName() const override { return "TPartColumnDataReader"; }
  // The inner position of each column (-1 for a missing one).
  const std::vector<int>& Columns() const { return FColumns; }

 private:
  // The inner column of a position, -1 for a missing one.
  int InnerColumn(int column) const;
  std::vector<int> FColumns;
};

class TPartColumnDataReaderAdapter {
 public:
  // A new subset reader over the inner reader; the one held before is freed.
  TPartColumnDataReader* GetReader(TDataReader* inner, const std::vector<std::string>& columnMap);
  TPartColumnDataReader* Reader() const { return FReader.get(); }

 private:
  std::unique_ptr<TPartColumnDataReader> FReader;
};
