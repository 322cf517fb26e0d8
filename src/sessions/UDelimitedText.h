// The delimited-list texts of session files: item lists written as one comma-separated value (an
// item holding a blank, a comma or a double quote is enclosed in double quotes, inner quotes
// doubled), and the Boolean texts of map records.
#pragma once

#include <string>
#include <vector>

// The items joined with ",", each quoted when it needs it.
std::string CommaText(const std::vector<std::string>& items);
// The items of such a text: quoted items lose their quotes (doubled quotes become one), unquoted
// items are trimmed. An empty text gives no items.
std::vector<std::string> ParseCommaText(const std::string& text);

// "-1" for true, "0" for false: the Boolean texts of map records.
std::string BoolRecordText(bool value);
// Any integer other than 0, or "True" (letter case ignored), is true; 0 and "False" are false.
// Anything else raises EConvertError "'<text>' is not a valid boolean value".
bool StrToBool(const std::string& text);
