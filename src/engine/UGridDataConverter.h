// The record converter of a conversion item: the record loop bound to the item's reader, writer
// and bad-record file. Every value passes from reader to writer column by column. Every record
// that does not reach the target counts as one failed record, also when a batch writer finds it
// refused only later, with another record or when it finishes. A fault of the item (a fetch that
// fails, a lost connection, a flush that fails) ends it at once, and its writer undoes what it
// wrote.
#pragma once

#include <vector>

#include "engine/UIterativeConverter.h"
#include "platform/UValueText.h"

class TDataReader;
class TDataWriter;
class TBadFileCreator;
class ERowsRefused;

class TGridDataConverter : public TIterativeConverter {
 public:
  void Init() override;
  void StartConvert() override;
  void EndConvert() override;
  void FinishConvert() override;
  bool HasNext() override;
  void Next() override;
  void ConvertOneRecord() override;
  bool IsTotalUnknown() override;
  void CalcTotalRows() override;
  int GetCurrentIndex() override;

  int ColCount = 0;
  TDataReader* Reader = nullptr;              // not owned
  TDataWriter* Writer = nullptr;              // not owned
  TBadFileCreator* BadFileCreator = nullptr;  // not owned
  // Set when the item failed after its writer began and the writer undid what it wrote; the
  // session executor reports it with the failure.
  std::string RollbackNote;

 private:
  void HandleReadFailure(const std::string& message);
  void HandleSetValueFailure(int column, const TValueText& value, const std::string& message);
  void HandleWriteFailure(const std::string& message);
  // Records of a batch the target refused: each one is a failed record of its own row.
  void HandleRefusedRows(const ERowsRefused& refused);
  // The debug line of a failed Write, for the first 20 failures of an item.
  void LogWriteFailure(const std::string& position, const std::string& message);
  // The row number of the writer's record index: rows that failed before Write never became
  // records.
  int RowOfRecord(int recordIndex) const;
  // Refused records the error limit still allows (negative: no limit).
  int RefusalsAllowed() const;

  std::vector<int> FRowsNotWritten;  // ascending row numbers of this item
  bool FWriting = false;             // between the writer's BeforeWork and its AfterWork
  bool FBeginsSharedTarget = false;  // this item began the shared destination
  std::vector<TValueSlot> FValues;   // the current record's values, storage kept between records
};
