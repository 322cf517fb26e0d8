// The canonical texts of date/time values: what the database reader hands on for a date/time
// column (FormatFieldDateTime) and the pieces the date parser prints its own texts with.
#pragma once

#include <string>

#include "parsing/UFieldTypes.h"
#include "platform/UDateTimeParts.h"

// The canonical text of a date/time value of a column of the given type:
//   ftDate             yyyy-mm-dd
//   ftTime             hh:nn:ss[.f…]                 fraction digits as the column declares
//   ftDateTime         yyyy-mm-dd hh:nn:ss.fff       (or the column's declared digits)
//   ftTimeStamp        yyyy-mm-dd hh:nn:ss[.f…]      fraction zero-padded to the column's precision
//   ftTimeStampOffset  yyyy-mm-dd hh:nn:ss.fffffff ±hh:mm
// Every value of one column gets the same shape, and one that the date format detection names:
// a precision of 4 or 5 digits prints 6, a precision of 8 prints 9. Should a value carry finer
// fractions than its column declares, the fraction is widened rather than cut. Other types get
// the timestamp form.
std::string FormatFieldDateTime(TFieldType type, const TDateTimeParts& value);
// The same appended to a text (no allocation once the text has room).
void AppendFieldDateTime(std::string& out, TFieldType type, const TDateTimeParts& value);

// Appenders: "yyyy-mm-dd", "hh:nn:ss", "." and the first digits of the nanoseconds (nothing for
// 0 digits), and a signed offset "+hh:mm".
void AppendDateText(std::string& out, int year, int month, int day);
void AppendTimeText(std::string& out, int hour, int minute, int second);
void AppendFractionText(std::string& out, int nanosecond, int digits);
void AppendOffsetText(std::string& out, int offsetMinutes);

// Cuts every run of more than six digits after a "." to six (microseconds, what PostgreSQL's
// to_timestamp reads with the pattern US).
void CutFractionsToMicroseconds(std::string& text);
