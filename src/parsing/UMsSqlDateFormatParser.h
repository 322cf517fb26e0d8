// The SQL Server date format parser: names formats the way SQL Server tools write them ("hh" for
// the hour, "n" for fraction digits) and, for a SQL Server destination, rearranges the formats
// SQL Server cannot read into year-month-day texts.
#pragma once

#include <string>
#include <string_view>

#include "parsing/UDateFormatParser.h"

class TMsSqlDateFormatParser : public TDateFormatParser {
 public:
  TMsSqlDateFormatParser();
  explicit TMsSqlDateFormatParser(const TLocaleFacts& locale);

  void FillSpecialFormats() override;
  // A text of a special format becomes "yyyy-mm-dd", followed by " hh:mi:ss" and the fraction
  // when the format has a time; weekday, GMT, UTC and the offset are dropped.
  void RewriteSpecialValue() override;
  // Month names to numbers, locale designators to AM/PM, ISODate unwrapped, offset, GMT/UTC and
  // weekday dropped.
  void CleanValue() override;
  // Every "hh24" becomes "hh", then every "f" becomes "n".
  std::string TranslateFormat(std::string_view format) const override;

 private:
  void ReplaceMonthNames(const TDateFormatEntry& entry);
  void RemoveOffset(const TDateFormatEntry* entry);
};
