// The record converter of a conversion item: the record loop bound to the item's reader, writer
// and bad-record file. Every value passes from reader to writer column by column.
#pragma once

#include "engine/UIterativeConverter.h"
#include "platform/UValueText.h"

class TDataReader;
class TDataWriter;
class TBadFileCreator;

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

 private:
  bool SkipsBeforeWork() const;
  bool SkipsAfterWork() const;
  void HandleReadFailure(const std::string& message);
  void HandleSetValueFailure(int column, const TValueText& value, const std::string& message);
  void HandleWriteFailure(const std::string& message);
};
