// Writing and parsing "DestFields".
#include "sessions/UDestFieldsText.h"

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "sessions/UDelimitedText.h"

std::string DestFieldsText(const TDestOptions& options,
                           const std::function<std::string(const std::string&)>& typeOf) {
  std::vector<std::string> records;
  for (int i = 0; i < options.FieldCount(); ++i) {
    std::string name = options.FieldName(i);
    // Example: a field ID with type INTEGER and no date format or NULLIF gives the record
    // "ID;INTEGER;;". A field's flag is not written.
    records.push_back(JoinRecordFields(
        {name, typeOf(name), options.FieldDateFormat(i), options.FieldNullIf(i)}, ';'));
  }
  return JoinText(records, "|");
}

std::vector<TDestItemInfo> ParseDestFields(const std::string& value) {
  // ";" wins whenever it appears anywhere in the value. Otherwise the first of ",", "#", "*" that
  // appears is used, so "A,DATE,YYYY,N" splits at commas.
  char separator = ';';
  if (value.find(';') == std::string::npos)
    for (char candidate : {',', '#', '*'})
      if (value.find(candidate) != std::string::npos) {
        separator = candidate;
        break;
      }
  std::vector<TDestItemInfo> fields;
  for (const std::vector<std::string>& parts : ParseRecords(TrimBlanks(value), '|', separator)) {
    if (parts.size() < 3)
      throw EConvertError("TTableDestOptions.LoadFromFile, Parse Fields Error.");
    TDestItemInfo info;
    info.Name = parts[0];
    // With three parts the third is the NULLIF text and no date format is set. With four or more,
    // parts 2 and 3 are used and any later parts are ignored. The type in part 1 is never read.
    if (parts.size() == 3) {
      info.NullIf = parts[2];
    } else {
      info.DateFormat = parts[2];
      info.NullIf = parts[3];
    }
    fields.push_back(info);
  }
  return fields;
}
