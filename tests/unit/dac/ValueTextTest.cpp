// The layer's value texts: shortest round-trip floats, date/times with declared fraction digits
// and signed offsets, and reading them back.
#include <gtest/gtest.h>

#include <cmath>

#include "dac/UDacValueText.h"

TEST(ValueTextTest, FloatsPrintTheShortestTextThatReadsBackExactly) {
  // The cases include subnormals (-2.5e-310, 5e-324) and a value above 2^53, where a shortened
  // text could round to a neighbouring double.
  for (double value : {0.1, 1.0 / 3, 1e300, -2.5e-310, 123456789012345678.0, 5e-324}) {
    double back = 0;
    ASSERT_TRUE(ParseDoubleText(FormatDouble(value), back)) << FormatDouble(value);
    EXPECT_EQ(back, value);
  }
  // The shortest text is "0.1", not a 17-digit expansion.
  EXPECT_EQ(FormatDouble(0.1), "0.1");
  // A float is formatted at float precision; widened to double, 1.1f would need many more digits.
  EXPECT_EQ(FormatFloat(1.1f), "1.1");
  EXPECT_EQ(FormatDouble(-INFINITY), "-Infinity");
}

TEST(ValueTextTest, DateTimesKeepDeclaredDigitsAndOffsets) {
  // 120000000 ns with 7 declared digits prints ".1200000", and the offset -330 minutes prints "
  // -05:30" after a space.
  TDateTimeParts parts{2024, 3, 5, 14, 7, 9, 120000000, 7, true, -330};
  EXPECT_EQ(FormatDateTimeParts(parts, ftTimeStampOffset), "2024-03-05 14:07:09.1200000 -05:30");
  parts.HasOffset = false;
  // Three digits cut the same nanoseconds to ".120"; ftDate drops the time, and 0 digits drop the
  // fraction.
  parts.FractionDigits = 3;
  EXPECT_EQ(FormatDateTimeParts(parts, ftDateTime), "2024-03-05 14:07:09.120");
  EXPECT_EQ(FormatDateTimeParts(parts, ftDate), "2024-03-05");
  parts.FractionDigits = 0;
  EXPECT_EQ(FormatDateTimeParts(parts, ftTime), "14:07:09");
  // Year 1 is zero-padded to four digits.
  TDateTimeParts year1{1, 1, 1, 0, 0, 0, 0, 0, false, 0};
  EXPECT_EQ(FormatDateTimeParts(year1, ftDateTime), "0001-01-01 00:00:00");
}

TEST(ValueTextTest, ReadsIsoDateTimesWithFractionsAndOffsets) {
  TDateTimeParts parts;
  // The number of digits read sets FractionDigits, so ".9999999" gives 7 digits and 999999900 ns;
  // +14:00 gives 840 minutes.
  ASSERT_TRUE(ParseDateTimeText("9999-12-31 23:59:59.9999999 +14:00", parts));
  EXPECT_EQ(parts.Year, 9999);
  EXPECT_EQ(parts.Nanosecond, 999999900);
  EXPECT_EQ(parts.FractionDigits, 7);
  EXPECT_TRUE(parts.HasOffset);
  EXPECT_EQ(parts.OffsetMinutes, 840);
  // An offset written right after the fraction, with no space, is read too: -05:30 gives -330.
  ASSERT_TRUE(ParseDateTimeText("2024-03-05 14:07:09.5-05:30", parts));
  EXPECT_EQ(parts.OffsetMinutes, -330);
  // A time with no date is accepted; ".25" gives 250000000 ns.
  ASSERT_TRUE(ParseDateTimeText("14:07:09.25", parts));
  EXPECT_EQ(parts.Hour, 14);
  EXPECT_EQ(parts.Nanosecond, 250000000);
  // Rejected: "infinity", BC dates and offsets with seconds.
  EXPECT_FALSE(ParseDateTimeText("infinity", parts));
  EXPECT_FALSE(ParseDateTimeText("0044-03-15 BC", parts));
  EXPECT_FALSE(ParseDateTimeText("1850-01-01 00:00:00+00:53:28", parts));
}
