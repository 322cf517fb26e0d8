// The canonical texts of date/time values: exact digits, one shape per column, and a shape the
// date detection names and decodes back to the same value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DateTestHelpers.h"
#include "parsing/UDateFormatParser.h"
#include "parsing/UDateTimeText.h"

namespace {

// Builds the fixed moment 2024-03-05 14:07:09 with the given nanoseconds, declared fraction digits
// and offset minutes. HasOffset is always set, so callers that want no offset clear it themselves.
TDateTimeParts Value(int nanosecond, int digits, int offset = 0) {
  TDateTimeParts parts;
  parts.Year = 2024;
  parts.Month = 3;
  parts.Day = 5;
  parts.Hour = 14;
  parts.Minute = 7;
  parts.Second = 9;
  parts.Nanosecond = nanosecond;
  parts.FractionDigits = digits;
  parts.HasOffset = true;
  parts.OffsetMinutes = offset;
  return parts;
}

// Each row pins the printed shape for one field type. ftDate prints no time and ftTime no date.
// ftDateTime shows three fraction digits even when none are declared, so 997000000 ns prints .997.
// ftTimeStamp widens past its declared digits when the nanoseconds need more, so 123456789 with 3
// digits prints all nine. In every ftTimeStampOffset row the fraction has seven digits and a
// signed hh:mm offset follows, so -30 minutes prints -00:30 and 840 prints +14:00.
TEST(FormatFieldDateTime, KeepsEveryDigitOfTheFractionAndTheOffsetSign) {
  struct Case {
    TFieldType Type;
    TDateTimeParts Parts;
    const char* Text;
  };
  const Case cases[] = {
      {ftDate, Value(0, 0), "2024-03-05"},
      {ftTime, Value(0, 0), "14:07:09"},
      {ftTime, Value(123456700, 7), "14:07:09.1234567"},
      {ftDateTime, Value(5000000, 3), "2024-03-05 14:07:09.005"},
      {ftDateTime, Value(0, 3), "2024-03-05 14:07:09.000"},
      {ftDateTime, Value(997000000, 0), "2024-03-05 14:07:09.997"},
      {ftTimeStamp, Value(5000000, 3), "2024-03-05 14:07:09.005"},
      {ftTimeStamp, Value(0, 7), "2024-03-05 14:07:09.0000000"},
      {ftTimeStamp, Value(100, 7), "2024-03-05 14:07:09.0000001"},
      {ftTimeStamp, Value(0, 0), "2024-03-05 14:07:09"},
      {ftTimeStamp, Value(123400000, 4), "2024-03-05 14:07:09.123400"},
      {ftTimeStamp, Value(120000000, 2), "2024-03-05 14:07:09.12"},
      {ftTimeStamp, Value(123456789, 3), "2024-03-05 14:07:09.123456789"},  // wider than declared
      {ftTimeStampOffset, Value(1234567 * 100, 7, -330), "2024-03-05 14:07:09.1234567 -05:30"},
      {ftTimeStampOffset, Value(0, 0, 0), "2024-03-05 14:07:09.0000000 +00:00"},
      {ftTimeStampOffset, Value(0, 3, -30), "2024-03-05 14:07:09.0000000 -00:30"},
      {ftTimeStampOffset, Value(0, 3, 840), "2024-03-05 14:07:09.0000000 +14:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFieldDateTime(c.Type, c.Parts), c.Text) << c.Text;
  // Year 1 and hour 0 check that the year is padded to four digits and the hour to two.
  TDateTimeParts early = Value(0, 0);
  early.Year = 1;
  early.Hour = 0;
  EXPECT_EQ(FormatFieldDateTime(ftDateTime, early), "0001-03-05 00:07:09.000");
}

// The format detected from a sample of a column must read every row of it: every value of a
// column prints in one shape that the table names and decodes back without loss.
TEST(FormatFieldDateTime, EveryColumnPrintsInOneShapeThatDecodesBackToItsValues) {
  struct Column {
    TFieldType Type;
    int Digits;
  };
  const Column columns[] = {{ftDate, 0},
                            {ftDateTime, 0},
                            {ftDateTime, 3},
                            {ftTimeStamp, 0},
                            {ftTimeStamp, 1},
                            {ftTimeStamp, 2},
                            {ftTimeStamp, 3},
                            {ftTimeStamp, 4},
                            {ftTimeStamp, 5},
                            {ftTimeStamp, 6},
                            {ftTimeStamp, 7},
                            {ftTimeStamp, 9},
                            {ftTimeStampOffset, 0},
                            {ftTimeStampOffset, 7}};
  // scales[k] is 10 to the power k, so scales[9 - d] is the number of nanoseconds in one step of
  // the d-th fraction digit.
  const int scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  TDateFormatParser parser(EnglishLocale());
  for (const Column& column : columns) {
    // unit is the smallest nonzero fraction the column can hold, for example 1000000 ns for 3
    // digits. With 0 digits it is a whole second, which unit % 1000000000 below turns into a zero
    // fraction.
    int unit = column.Digits == 0 ? 1000000000 : scales[9 - column.Digits];
    // The three values are a zero fraction at -330 minutes, the smallest fraction at +60, and the
    // largest multiple of unit below a second at 0. For 3 digits that last one is 999000000. The
    // detected format must therefore cover both ends of the fraction range and both offset signs.
    std::vector<TDateTimeParts> values = {Value(0, column.Digits, -330),
                                          Value(unit % 1000000000, column.Digits, 60),
                                          Value((999999999 / unit) * unit, column.Digits, 0)};
    // Date columns carry no time, so the time fields are zeroed before printing and before
    // comparing.
    if (column.Type == ftDate)
      for (auto& v : values) v.Hour = v.Minute = v.Second = v.Nanosecond = 0;
    TSampleRows rows;
    for (const auto& v : values) rows.push_back({FormatFieldDateTime(column.Type, v)});
    // The format is detected from all three printed rows of column 0.
    std::string format = parser.DetectColumnFormatRaw(rows, 0);
    SCOPED_TRACE(FieldTypeName(column.Type) + "(" + std::to_string(column.Digits) + ") " + format);
    // A failed detection ends the whole test, because ASSERT returns from the test body.
    ASSERT_NE(format, "Cannot Detect");
    for (size_t i = 0; i < values.size(); ++i) {
      TDateTimeParts decoded = parser.DecodeDateText(*rows[i][0], format);
      TDateTimeParts expected = values[i];
      // Only offset columns print an offset, so other columns expect none. When none is expected,
      // any offset the decoder reports is ignored.
      if (column.Type != ftTimeStampOffset) expected.HasOffset = false;
      if (!expected.HasOffset) decoded.HasOffset = false;
      EXPECT_EQ(UtcText(decoded, false), UtcText(expected, false)) << *rows[i][0];
      // The nanoseconds are compared on their own as well as through UtcText.
      EXPECT_EQ(decoded.Nanosecond, expected.Nanosecond) << *rows[i][0];
    }
  }
}

}  // namespace
