// A writer bound to a destination table structure and an SQL creator: the write fields are the
// structure's, and the structure settles its "auto detect" date formats from a source sample.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "writers/UDataWriter.h"

class TSqlCreator;
class TTableStruct;
class TUniConnection;

class TDBWriter : public TDataWriter {
 public:
  TDBWriter();
  ~TDBWriter() override;

  std::vector<std::string> GetFieldNames() const override;
  bool NeedInitBySourceTableStruct() const override { return false; }
  // The structure's update key check (Update and Upsert need a key among the write fields).
  void CheckWritable() override;
  // True when some configured date format is "auto detect".
  bool NeedSourceSample() const override;
  void ReadSourceSample(const TSampleRows& sampleRows) override;
  std::string ClassName() const override { return "TDBWriter"; }

  // The destination structure (not owned) for the writer and its creator.
  virtual void SetTableStruct(TTableStruct* tableStruct);
  // The destination connection (database writers keep a query on it).
  virtual void SetConnection(TUniConnection* connection) {}

  TTableStruct* GetTableStruct() const { return FTableStruct; }
  TSqlCreator& SqlCreator() { return *FSqlCreator; }

 protected:
  TTableStruct* FTableStruct = nullptr;  // not owned
  std::unique_ptr<TSqlCreator> FSqlCreator;
};
