// The conversion session as the executor runs it: a number of items, each configured in turn,
// with the names under which its results are reported.
#pragma once

#include <string>
#include <vector>

class TConvertItem;

class TConvertSession {
 public:
  virtual ~TConvertSession() = default;

  virtual int ItemCount() = 0;
  // Selects item i and configures the item object for it.
  virtual void ConfigOne(int index) = 0;
  virtual bool NeedConvert() = 0;
  virtual void AfterConvertOne(int index) = 0;
  // Names of the current item's source and destination.
  virtual std::string DescribeSource() = 0;
  virtual std::string SourceName() = 0;
  virtual std::string TargetName() = 0;
  // Hands the source set the names of the items that succeeded.
  virtual void SetSucceededItems(const std::vector<std::string>& names) = 0;
  // Writes the session's options into a file without backup or recent-file entry.
  virtual void SaveContent(const std::string& fileName) = 0;
  // The kind's file extension without the dot, such as "uld".
  virtual std::string DefaultExt() const = 0;
  // The session's source type ("Table", "Query", "TableSet").
  virtual std::string SourceType() const = 0;
  virtual TConvertItem* Item() = 0;
};
