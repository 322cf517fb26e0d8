// The conversion item: turns the options configured for the current item of a session into a
// ready reader and writer for the record converter. One item object serves every item of a
// session; the session reconfigures it before each one.
#pragma once

#include <functional>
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
  // selection, reader), the destination and its writer (not again once an item began a shared
  // destination), the row window, the source structure and sample for the writer.
  virtual void Prepare();
  // Runs right after the reader opened: binds the bad-record file and checks that the writer has
  // a field for every column read.
  virtual void DoAfterDataReaderOpen();
  // False when the destination only creates structure and writes no rows.
  virtual bool NeedConvert() const;
  virtual int ErrorsToAllow() const;

  // Several items writing into one shared destination table. Every item writes and finishes its
  // own rows; the first item that begins writing prepares the destination (a Replace empties it),
  // and the items after it continue what it began with the same writer.
  virtual bool IsSharedTarget() const;
  virtual bool IsFirstSharedItem() const;
  // A run of the session starts: no item has begun the shared destination yet.
  void ResetSharedTarget() { FSharedTargetBegun = false; }
  // An item began writing into the shared destination.
  void SetSharedTargetBegun() { FSharedTargetBegun = IsSharedTarget(); }
  // The current item continues a shared destination an earlier item of this run began.
  bool ContinuesSharedTarget() const { return IsSharedTarget() && FSharedTargetBegun; }

  // The rows the item would read (its row window applied), counted on the source without
  // preparing the destination: what a dry run reports.
  long long CountSourceRows();

  // Replaces Reader by a window of its rows when the row selection asks for part of them.
  void ConfigDataReaderWithConvertRowsSelectOptions();

  // Set by the session for the current item (not owned).
  TConvertTypeOptions* ConvertTypeOptions = nullptr;
  TSourceOptions* SourceOptions = nullptr;
  TDestOptions* DestOptions = nullptr;
  TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
  TConvertMiscOptions* MiscOptions = nullptr;
  bool IsMultiItem = false;

  // Run at the end of Prepare, before anything is written (the verification notes what the
  // target holds then).
  std::function<void()> OnPrepared;

  TDataReader* Reader = nullptr;  // not owned (the row window below, or the source's reader)
  int ReadColumnCount = 0;        // the columns the reader gave, noted when it opened
  TDataWriter* Writer = nullptr;  // not owned
  std::unique_ptr<TBadFileCreator> BadFileCreator;

 private:
  // The row window over the source's reader; it lives until the next item is prepared.
  std::unique_ptr<TDataReader> FRowWindow;
  bool FSharedTargetBegun = false;
};
