// The reader contract: a source handed to the conversion engine one row at a time, every value as
// text (or NULL). The record loop, the bad-record file, the row and column wrappers and the
// sampling code program against it.
#pragma once

#include <string>

#include "platform/UValueText.h"

class TDataReader {
 public:
  virtual ~TDataReader() = default;

  // 1-based index of the current row; 0 before the reader was opened.
  virtual int GetRecNo() const { return FRecNo; }
  // " Row " + the current row index.
  virtual std::string GetPositionText() const { return " Row " + std::to_string(GetRecNo()); }
  virtual bool HasHeaderRow() const { return FHeaderRow != 0; }
  virtual std::string GetInfo() const;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void Reopen() { Open(); }
  virtual void OpenFirst(int rowCount) { Open(); }
  virtual void GotoIndex(int rowIndex) = 0;
  virtual bool HasNext() = 0;
  virtual void Next() = 0;
  virtual std::string GetFieldName(int column) const = 0;
  // The column's value as the source gives it (sampling, listing a failed row).
  virtual TValueText GetFieldValue(int column) = 0;
  // The value the record loop hands to the writer.
  virtual TValueText FilteredValue(int column) { return GetFieldValue(column); }
  // FilteredValue into the caller's slot, whose storage is used again row after row (readers
  // that can, write the text in place).
  virtual void ReadFilteredValue(int column, TValueSlot& slot) {
    slot.Assign(FilteredValue(column));
  }
  virtual int GetTotalRows() = 0;
  // The number of rows the statement will deliver, counted without opening the reader (0 when
  // the reader cannot tell, -1 when counting failed); a row window checks its skip against it.
  virtual int CountRowsBeforeOpen() { return GetTotalRows(); }
  virtual int GetFieldCount() const = 0;
  virtual bool IsStreaming() const { return false; }
  virtual std::string GetDesc() const = 0;
  virtual std::string GetBadFileName() const = 0;

  // The class name shown in the logs ("DataReader class " + name).
  virtual std::string ClassName() const = 0;

  // "Table" for a table source, "Query" for a statement typed by the user.
  std::string SourceStoreType;

 protected:
  int FRecNo = 0;
  int FHeaderRow = 0;
};
