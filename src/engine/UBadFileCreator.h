// The bad-record file of a conversion item: records the target refused, as comma-separated values
// in UTF-8 with a byte order mark, in the reader's column order and as the reader gives them. The
// file is created on the first failed record (a file of an earlier run becomes its ".bak" copy) and
// removed when the item that created it ends without any record in it; a file this item did not
// create is never emptied or removed. It holds row values: only its owner may read it. A file that
// cannot be written fails the item (a refused row must never be in neither place).
#pragma once

#include <memory>
#include <string>

class TDataReader;
class TTxtWriter;

class TBadFileCreator {
 public:
  TBadFileCreator();
  virtual ~TBadFileCreator();

  // Takes the item's reader right after it opened: file name and column names.
  virtual void BindReader(TDataReader* reader);
  // The item starts: no data yet.
  virtual void StartCreate();
  // Writes the reader's current row as one record; raises EInOutError naming the file when it
  // cannot be created or written.
  virtual void WriteCurrentRow();
  // Appends a batch writer's failed-rows text followed by a line end; failures propagate.
  virtual void AppendLine(const std::string& text);
  virtual bool HasData() const { return FHasData; }
  virtual std::string FileName() const { return FFileName; }
  // Everything written so far reaches the file, or EInOutError says why not (a full disk may show
  // only now). The item calls it before the writer keeps its rows.
  virtual void Flush();
  // The item ends: close the file; delete it when this item created it and it received nothing.
  // Never raises.
  virtual void EndCreate();

 private:
  void Open();

  std::string FFileName;
  bool FOpened = false;
  bool FHasData = false;
  bool FCreated = false;           // this item created the file
  TDataReader* FReader = nullptr;  // not owned
  std::unique_ptr<TTxtWriter> FTextWriter;
  int FColCount = 0;
};
