// Date format suggestions from source samples.
#include "readers/UDateFormatMatcher.h"

#include "parsing/UDateFormatParser.h"
#include "readers/UTableStruct.h"

std::string TDateFormatMatcher::DetectColumn(size_t column, const TSampleRows& sample) {
  TDateFormatParser* parser = GetParser();
  return parser ? parser->DetectColumnFormat(sample, column) : std::string();
}

std::string TDateFormatMatcher::MatchColumnFormat(const std::string& fieldName, size_t column,
                                                  const TSampleRows& sample) {
  if (!IsEnabled() || !IsDateField(fieldName) || GetParser() == nullptr) return {};
  // Nothing to go by: the format is settled at run time from the values themselves, rather
  // than fixed now to a default that would drop fractions and offsets.
  if (!TDateFormatParser::HasColumnValues(sample, column)) return "Auto Detect";
  return DetectColumn(column, sample);
}

std::vector<std::string> TDateFormatMatcher::GetFormatList() {
  TDateFormatParser* parser = GetParser();
  return parser ? parser->GetFormatList() : std::vector<std::string>();
}

TDateFormatParser* TTableDateFormatMatcher::GetParser() { return &FTableStruct->DateParser(); }

bool TTableDateFormatMatcher::IsDateField(const std::string& name) const {
  return FTableStruct->IsDateField(name);
}
