// A conversion item over the real reader and writer, prepared the way the source and destination
// options prepare a table-to-table conversion: the source is sampled, the destination structure
// is filled from the target with "auto detect" for its date fields, and the writer settles its
// date formats from the sample. Run drives the record converter over it.
#pragma once

#include <memory>
#include <string>

#include "engine/UConvertItem.h"
#include "engine/UConvertStatus.h"
#include "platform/UValueText.h"

class TReadWriteSides;
class TUniDBReader;
class TDBTableStruct;
class TDataWriter;
class TDBWriter;

class TTestConversion : public TConvertItem {
 public:
  TTestConversion(TReadWriteSides& sides, std::string sourceTable, std::string targetTable,
                  std::string loadType, std::string updateKey = "");
  ~TTestConversion() override;

  void Prepare() override;
  void DoAfterDataReaderOpen() override;
  bool NeedConvert() const override { return true; }
  int ErrorsToAllow() const override { return MaxErrors; }

  // Runs the record converter over the item; the status it ended with.
  TConvertStatus Run();

  // Writes through this writer instead of the target factory's (set before Run; it is given the
  // destination structure).
  void UseWriter(std::unique_ptr<TDBWriter> writer);
  // Writes an SQL script file instead of writing into the target.
  void UseScriptFile(const std::string& fileName, const std::string& encoding = "UTF-8");

  int MaxErrors = 0;
  TSampleRows Sample;
  std::unique_ptr<TUniDBReader> DBReader;
  std::unique_ptr<TDBTableStruct> DestStruct;
  std::unique_ptr<TDataWriter> DataWriter;

 private:
  TReadWriteSides& FSides;
  std::string FSourceTable, FTargetTable, FLoadType, FUpdateKey;
  std::unique_ptr<TDBWriter> FForcedWriter;
  std::string FScriptFile, FScriptEncoding;
};
