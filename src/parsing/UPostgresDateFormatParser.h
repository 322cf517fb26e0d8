// The PostgreSQL date format parser: names formats in the pattern language of to_timestamp and
// cleans each date text so that to_timestamp, given the pattern of the column's format, reads
// exactly the value the text means (offset, fraction and month name included).
#pragma once

#include <string>
#include <string_view>

#include "parsing/UDateFormatParser.h"

class TPostgresDateFormatParser : public TDateFormatParser {
 public:
  TPostgresDateFormatParser();
  explicit TPostgresDateFormatParser(const TLocaleFacts& locale);

  void CleanValue() override;
  // "yyyy-mm-ddThh24:mi:ss.fffTZR" becomes YYYY-MM-DD"T"HH24:MI:SS.MSTZR: 1 to 3 "f" are MS,
  // 4 to 12 are US, a T that is not already quoted is quoted, all in upper case.
  std::string TranslateFormat(std::string_view format) const override;
  // The to_timestamp pattern of a configured format (generic or translated name):
  // its translation with the offset read as TZH:TZM; spreadsheet numbers as the date, time or
  // date-time texts they are sent as; ISODate and "detect per record" as the ISO text
  // YYYY-MM-DD"T"HH24:MI:SS.USTZH:TZM that their values are rewritten to.
  std::string GetDBFormat(std::string_view format) const override;

  // The pattern of the ISO texts that ISODate and per-record values are sent as.
  static constexpr std::string_view kIsoPattern = R"(YYYY-MM-DD"T"HH24:MI:SS.USTZH:TZM)";

 private:
  // Rewrites the offset (+hh:mm), a fraction beyond microseconds, a month name and a
  // morning/afternoon word of the current text into what to_timestamp reads.
  void RewriteParts(const TDateFormatEntry& entry);
  // Cuts every run of more than six digits after a "." to six (to_timestamp's US reads six).
  void CutLongFractions();
  // Decodes the current text (or the date inside ISODate(…)) and writes it as an ISO text.
  void WriteIsoText();
};
