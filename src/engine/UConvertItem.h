// The conversion item: turns the options configured for the current item of a session into a
// ready reader and writer for the record converter. One item object serves every item of a
// session; the session reconfigures it before each one.
#pragma once

#include <memory>

#include "engine/UBadFileCreator.h"

class TDataReader;
class TDataWriter;
class TConvertTypeOptions;
class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;

class TConvertItem {
 public:
  TConvertItem();
  virtual ~TConvertItem();

  // Prepares Reader and Writer for the current item, in a fixed order: the source (sample,
  // selection, reader), the destination and its writer (not again for the later items of a shared
  // destination), the row window, the source structure and sample for the writer.
  virtual void Prepare();
  // Runs right after the reader opened: binds the bad-record file and checks that the writer has
  // a field for every column read.
  virtual void DoAfterDataReaderOpen();
  // False when the destination only creates structure and writes no rows.
  virtual bool NeedConvert() const;
  virtual int ErrorsToAllow() const;

  // Several items writing into one shared destination table: the destination is prepared only
  // before the first of them and finished only after the last.
  virtual bool IsSharedTarget() const;
  virtual bool IsFirstSharedItem() const;
  virtual bool IsLastSharedItem() const;

  // Replaces Reader by a window of its rows when the row selection asks for part of them.
  void ConfigDataReaderWithConvertRowsSelectOptions();

  // Set by the session for the current item (not owned).
  TConvertTypeOptions* ConvertTypeOptions = nullptr;
  TSourceOptions* SourceOptions = nullptr;
  TDestOptions* DestOptions = nullptr;
  TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
  TConvertMiscOptions* MiscOptions = nullptr;
  bool IsMultiItem = false;

  TDataReader* Reader = nullptr;  // not owned (the row window below, or the source's reader)
  TDataWriter* Writer = nullptr;  // not owned
  std::unique_ptr<TBadFileCreator> BadFileCreator;

 private:
  // The row window over the source's reader; it lives until the next item is prepared.
  std::unique_ptr<TDataReader> FRowWindow;
};
