// The delimited-list texts of session files: item lists written as one comma-separated value (an
// item holding a blank, a comma or a double quote is enclosed in double quotes, inner quotes
// doubled), records of fields (records joined with "|", fields with ";"; a field holding either
// separator, a double quote or a blank at either end is enclosed in double quotes the same way),
// and the Boolean texts of map records.
#pragma once

#include <string>
#include <vector>

// The items joined with ",", each quoted when it needs it.
std::string CommaText(const std::vector<std::string>& items);
// The items of such a text: quoted items lose their quotes (doubled quotes become one), unquoted
// items are trimmed. An empty text gives no items.
std::vector<std::string> ParseCommaText(const std::string& text);

// A field of a record text: as it is, or in double quotes (inner quotes doubled) when it holds a
// ";", a "|", a double quote, or a blank or control character at either end. Names without these
// characters are written exactly as earlier versions wrote them.
std::string RecordField(const std::string& field);
// The fields joined with the separator, each through RecordField.
std::string JoinRecordFields(const std::vector<std::string>& fields, char separator);
// The records of a record text, each a list of fields: the text is split at recordSeparator and
// each record at fieldSeparator ('\0': records of one field), never inside a quoted field. A field
// that starts with a double quote loses its quotes (doubled quotes become one); anything written
// after the closing quote up to the next separator stays part of it. Fields written without quotes
// by earlier versions read as they are. An empty text gives no records.
std::vector<std::vector<std::string>> ParseRecords(const std::string& text, char recordSeparator,
                                                   char fieldSeparator);

// The quoted text that starts at pos (a double quote), without its quotes and with doubled
// quotes made one, appended to out; returns the position after the closing quote (the end of the
// text when there is none).
size_t ReadQuoted(const std::string& text, size_t pos, std::string& out);

// "-1" for true, "0" for false: the Boolean texts of map records.
std::string BoolRecordText(bool value);
// Any integer other than 0, or "True" (letter case ignored), is true; 0 and "False" are false.
// Anything else raises EConvertError "'<text>' is not a valid boolean value".
bool StrToBool(const std::string& text);
