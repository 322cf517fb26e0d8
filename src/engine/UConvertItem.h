// The conversion item: turns the options configured for the current item of a session into a
// ready reader and writer for the record converter. One item object serves every item of a
// session; the session reconfigures it before each one.
#pragma once

#include <memory>

#include "engine/UBadFileCreator.h"

class TDataReader;
class TDataWriter;

class TConvertItem {
 public:
  virtual ~TConvertItem() = default;

  // Prepares Reader and Writer for the current item.
  virtual void Prepare() = 0;
  // Runs right after the reader opened: binds the bad-record file and checks column counts.
  virtual void DoAfterDataReaderOpen() = 0;
  // False when the destination only creates structure and writes no rows.
  virtual bool NeedConvert() const = 0;
  virtual int ErrorsToAllow() const = 0;

  // Several items writing into one shared destination table: the destination is prepared only
  // before the first of them and finished only after the last.
  virtual bool IsSharedTarget() const { return false; }
  virtual bool IsFirstSharedItem() const { return true; }
  virtual bool IsLastSharedItem() const { return true; }

  TDataReader* Reader = nullptr;  // not owned
  TDataWriter* Writer = nullptr;  // not owned
  std::unique_ptr<TBadFileCreator> BadFileCreator;
};
