// The SQL script writer: instead of writing into the destination it saves the statements the
// database writer would run, every value written inline, to a text file (a PostgreSQL script
// starts by switching standard_conforming_strings on, a Replace script then deletes the table's
// rows).
#pragma once

#include <memory>
#include <string>

#include "writers/UFileWriter.h"
#include "writers/UInlineRow.h"
#include "writers/USqlTemplate.h"

class TSqlCreator;

class TSqlWriter : public TFlatFileWriter {
 public:
  TSqlWriter();
  ~TSqlWriter() override;

  void BeforeWork() override;
  void BeginRecord() override;
  void SetValue(int fieldIndex, const TValueText& value) override;
  void Write() override;
  // An update script without a usable key would change every row where it runs.
  void CheckWritable() override;
  bool NeedSourceSample() const override { return true; }
  void ReadSourceSample(const TSampleRows& sampleRows) override;
  void InitBySourceTableStruct(TTableStruct& sourceStruct) override;
  std::string ClassName() const override { return "TSqlWriter"; }

  // The destination structure (not owned): the creator's, and its write fields become the
  // writer's.
  void SetTableStruct(TTableStruct* tableStruct);
  TSqlCreator& SqlCreator() { return *FSqlCreator; }

 private:
  std::unique_ptr<TSqlCreator> FSqlCreator;
  TSqlTemplate FTemplate;
  TInlineRow FRow;
};
