// Suggests the date format of a destination field from a sample column of the source: the field
// mapping page asks it for every date field. The base matcher is switched off; the table matcher
// works over a table structure and its date parser.
#pragma once

#include <string>
#include <vector>

#include "platform/UValueText.h"

class TDateFormatParser;
class TTableStruct;

class TDateFormatMatcher {
 public:
  virtual ~TDateFormatMatcher() = default;

  virtual TDateFormatParser* GetParser() { return nullptr; }
  // The parser's translated format of the sample column.
  virtual std::string DetectColumn(size_t column, const TSampleRows& sample);
  virtual bool IsEnabled() const { return false; }
  virtual bool IsDateField(const std::string& name) const { return false; }

  // Empty unless enabled, the field is a date field and there is a parser; "Auto Detect" when the
  // sample column holds no value; else the format detected from the column.
  std::string MatchColumnFormat(const std::string& fieldName, size_t column,
                                const TSampleRows& sample);
  // The parser's list of formats, or an empty list without a parser.
  std::vector<std::string> GetFormatList();
};

class TTableDateFormatMatcher : public TDateFormatMatcher {
 public:
  explicit TTableDateFormatMatcher(TTableStruct* tableStruct) : FTableStruct(tableStruct) {}

  TDateFormatParser* GetParser() override;
  bool IsEnabled() const override { return true; }
  // The field's type is a date/time type.
  bool IsDateField(const std::string& name) const override;

 private:
  TTableStruct* FTableStruct;  // not owned
};
