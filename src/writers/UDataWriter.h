// The writer contract: a destination that receives one record at a time as texts (or NULLs)
// indexed by write-field position. The record loop and the conversion item program against it.
#pragma once

#include <string>
#include <vector>

#include "platform/UValueText.h"

class TTableStruct;

class TDataWriter {
 public:
  virtual ~TDataWriter() = default;

  virtual std::vector<std::string> GetFieldNames() const = 0;
  // Prepares the destination before the first record (for example empties it for a replace).
  virtual void BeforeWork() {}
  // Sends what is pending after the last record (the last batch) without ending the work: raises
  // ERowsRefused (writers/URefusedRows.h) when the target refused records of it, and any other
  // error when the records could not all be sent. AfterWork finishes them itself when not done.
  virtual void FinishWork() {}
  // Finishes the destination after the last record (flushes batched records, keeps what was
  // written). Raises ERowsRefused when the target refused records of the last batch, and any
  // other error when the records could not all be finished.
  virtual void AfterWork() {}
  // Ends the destination after a fault of the item (lost connection, read error, failed flush):
  // what this run wrote is undone where the destination can undo it. Returns true when it was
  // (a transaction rolled back); never raises.
  virtual bool AbortWork() { return false; }
  virtual void BeginRecord() {}
  virtual void SetValue(int fieldIndex, const TValueText& value) {}
  // Stores the record; raises when the destination refused it, or ERowsRefused naming the
  // refused records when it sent a batch of earlier records (this one included or not).
  virtual void Write() {}
  // True when the writer stores several records at once and reports a failed batch as text.
  virtual bool HasFailedRowText() const { return false; }
  virtual std::string GetFailedRowText() const { return {}; }
  virtual std::string GetDesc() const { return {}; }
  // What the user should know about how the rows are written (for example a slower way than
  // asked for, and why), taken once after BeforeWork.
  virtual std::vector<std::string> TakeNotices() { return {}; }
  // How many more refused records the item allows before it stops (negative: no limit); a
  // writer that takes a refused batch apart row by row may stop where the limit is reached.
  virtual void SetRefusalsAllowed(int count) {}
  virtual bool NeedInitBySourceTableStruct() const { return true; }
  virtual void InitBySourceTableStruct(TTableStruct& sourceStruct) {}
  // Raises when the destination cannot be written safely as configured (an update without a
  // usable key); the item calls it while it is prepared, before anything is written.
  virtual void CheckWritable() {}
  virtual bool NeedSourceSample() const { return false; }
  virtual void ReadSourceSample(const TSampleRows& sampleRows) {}

  // The class name shown in the logs ("DataWriter class " + name).
  virtual std::string ClassName() const = 0;
  std::string GetInfo() const {
    return "DataWriter class " + ClassName() + "\r\n" + " Desc: " + GetDesc();
  }

  // Set before BeforeWork: this run continues a destination that an earlier run of the same
  // conversion began (the later tables of several tables into one table). BeforeWork then keeps
  // what is there: a Replace does not empty the table again, an output file is appended to.
  void SetContinuing(bool continuing) { FContinuing = continuing; }
  bool Continuing() const { return FContinuing; }

 private:
  bool FContinuing = false;
};
