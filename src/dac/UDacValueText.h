// The text forms of values that the data-access layer prints and reads back:
// - floating-point numbers: the shortest text that reads back as the same double (or float for a
//   single-precision column); "NaN", "Infinity", "-Infinity";
// - dates "yyyy-mm-dd", times "hh:nn:ss" with exactly the column's declared fraction digits
//   (".1234567" for seven), date-times "yyyy-mm-dd hh:nn:ss[.f...]", and a signed offset " +hh:mm"
//   after values that carry one;
// - binary values as raw bytes; HexEncode gives the upper-case hexadecimal form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "parsing/UFieldTypes.h"
#include "platform/UDateTimeParts.h"

std::string FormatDouble(double value);
std::string FormatFloat(float value);
void AppendDouble(std::string& out, double value);  // the same, appended
void AppendFloat(std::string& out, float value);

// Prints a date/time by the field type: ftDate, ftTime, ftDateTime / ftTimeStamp,
// ftTimeStampOffset (the offset is printed whenever the parts carry one).
std::string FormatDateTimeParts(const TDateTimeParts& parts, TFieldType type);
void AppendDateTimeParts(std::string& out, const TDateTimeParts& parts, TFieldType type);

// Reads "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss[.f]", "hh:nn:ss[.f]" (a "T" may stand for the blank),
// each optionally followed by an offset "+hh", "+hh:mm" or "Z". FractionDigits becomes the number
// of fraction digits present. False for anything else (years after 9999, BC dates, "infinity").
bool ParseDateTimeText(std::string_view text, TDateTimeParts& parts);

bool ParseInt64Text(std::string_view text, std::int64_t& value);
bool ParseDoubleText(std::string_view text, double& value);
// Read as a float directly (through a double a value could round twice).
bool ParseFloatText(std::string_view text, float& value);

std::string HexEncode(std::string_view bytes);             // upper case, no prefix
void AppendHex(std::string& out, std::string_view bytes);  // the same, appended
bool HexDecode(std::string_view hex, std::string& bytes);  // two digits per byte
