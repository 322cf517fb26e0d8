// Delimited text output: one line per record, values quoted (a doubled quote inside), line breaks
// inside a value flattened so that a record stays on one line. A NULL value is written as nothing
// between its delimiters, an empty text as two quotes, so the two stay apart.
#pragma once

#include "writers/UFileWriter.h"

class TTxtWriter : public TFlatFileWriter {
 public:
  void BeforeWork() override;
  void BeginRecord() override { FLine.clear(); }
  void SetValue(int fieldIndex, const TValueText& value) override;
  void Write() override;
  std::string ClassName() const override { return "TTxtWriter"; }

  void SetDelimiter(const std::string& delimiter) { Delimiter = delimiter; }
  void SetQuoteChar(char quote) { QuoteChar = quote; }
  void SetWriteHeader(bool writeHeader) { WriteHeader = writeHeader; }

  std::string Delimiter = ",";
  char QuoteChar = '"';
  bool WriteHeader = false;
  bool QuoteAll = true;
  bool FlattenLineBreaks = true;
  bool TrailingDelimiter = false;

 private:
  bool IsLastField(int fieldIndex) const;
  std::string FLine;
};
