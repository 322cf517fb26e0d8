// A date/time value split into its fields, as the data-access layer reads it from a server and the
// value formatting prints it. It carries what every server type can hold: dates from year 1 to
// 9999, fractions of a second to the nanosecond, and a signed offset from UTC.
#pragma once

struct TDateTimeParts {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Nanosecond = 0;      // 0 .. 999,999,999
  int FractionDigits = 0;  // the column's declared fractional precision (0 .. 9)
  bool HasOffset = false;
  int OffsetMinutes = 0;  // signed minutes east of UTC, such as -330 for -05:30
};
