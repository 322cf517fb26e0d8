// A reader that wraps another and hands on everything the inner reader says; the column-subset
// and row-window readers change only what they narrow. Opening a wrapper opens the inner reader.
#pragma once

#include <string>

#include "readers/UDataReader.h"

class TFilterDataReader : public TDataReader {
 public:
  explicit TFilterDataReader(TDataReader* inner) : FInner(inner) {}

  int GetRecNo() const override { return FInner->GetRecNo(); }
  std::string GetPositionText() const override { return FInner->GetPositionText(); }
  bool HasHeaderRow() const override { return FInner->HasHeaderRow(); }
  // "FilterDataReader class " + own class + CR LF + " " + the inner reader's information.
  std::string GetInfo() const override;
  void Open() override { FInner->Open(); }
  void Close() override { FInner->Close(); }
  void GotoIndex(int rowIndex) override { FInner->GotoIndex(rowIndex); }
  bool HasNext() override { return FInner->HasNext(); }
  void Next() override { FInner->Next(); }
  std::string GetFieldName(int column) const override { return FInner->GetFieldName(column); }
  TValueText GetFieldValue(int column) override { return FInner->GetFieldValue(column); }
  TValueText FilteredValue(int column) override { return FInner->FilteredValue(column); }
  void ReadFilteredValue(int column, TValueSlot& slot) override {
    FInner->ReadFilteredValue(column, slot);
  }
  int GetTotalRows() override { return FInner->GetTotalRows(); }
  int CountRowsBeforeOpen() override { return FInner->CountRowsBeforeOpen(); }
  int GetFieldCount() const override { return FInner->GetFieldCount(); }
  std::string GetDesc() const override { return FInner->GetDesc(); }
  std::string GetBadFileName() const override { return FInner->GetBadFileName(); }
  std::string ClassName() const override { return "TFilterDataReader"; }

  TDataReader* Inner() const { return FInner; }

 protected:
  TDataReader* FInner;  // not owned
};
