// The bad-record file of a conversion item: records the target refused, as comma-separated
// values, created on the first failed record and removed when an item ends without any.
#pragma once

#include <string>

class TDataReader;

class TBadFileCreator {
 public:
  virtual ~TBadFileCreator() = default;

  // Takes the item's reader right after it opened: file name and column names.
  virtual void BindReader(TDataReader* reader) = 0;
  // The item starts: no data yet.
  virtual void StartCreate() = 0;
  // Writes the reader's current row as one record (open and write failures are only logged).
  virtual void WriteCurrentRow() = 0;
  // Appends a batch writer's failed-rows text followed by a line end; failures propagate.
  virtual void AppendLine(const std::string& text) = 0;
  virtual bool HasData() const = 0;
  virtual std::string FileName() const = 0;
  // The item ends: close the file, and delete it when it received nothing.
  virtual void EndCreate() = 0;
};
