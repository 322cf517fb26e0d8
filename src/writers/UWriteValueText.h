// Small value-text helpers shared by the SQL creator and the write strategies: number and truth
// texts, binary values given as hexadecimal, numbers written in brackets, and the quoting of texts
// in SQL and in the bad-record file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parsing/UDateTimeText.h"
#include "parsing/UFieldTypes.h"
#include "parsing/UPlainNumberText.h"
#include "platform/UValueText.h"

// The platform's reading of a truth text: true or false in any letter case, or an integer (any
// non-zero one is true). False when the text is neither.
bool ReadBooleanText(std::string_view text, bool& value);

// Binary column types: fixed and variable binary and the binary large objects.
bool IsBinaryFieldType(TFieldType type);

// The bytes a binary column receives for a value: the reader hands binary values on as
// hexadecimal digits, which turn back into the bytes; any other text is stored as its own bytes.
std::string BinaryValueBytes(std::string_view text);

// The part between the first "(" and the next ")", blanks trimmed, as numbers in brackets are
// written; the whole text when it has no "(". A view into the text.
std::string_view InsideBrackets(std::string_view text);

// Raises EConvertError when a value for a text column holds U+0000: PostgreSQL cannot store the
// character in text, and the layers below would cut the value there without a word. The row is
// refused as a whole instead (and goes to the bad-record file as it came).
void CheckNoNulCharacter(const std::string& fieldName, std::string_view text);

// Appends text between single quotes, every single quote doubled.
void AppendQuotedSql(std::string& out, std::string_view text);

// One line of the bad-record file: every value in double quotes (an inner double quote doubled,
// a carriage return made a blank, a line feed dropped), separated by ",", NULL as nothing.
std::string BadFileLine(const std::vector<TValueText>& values);
