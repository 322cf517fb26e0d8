// The date format parser: decoding, column detection, format translation and the clean-up of
// date texts for PostgreSQL (whose patterns the integration tests run on a real server) and for
// SQL Server.
#include <gtest/gtest.h>

#include <string>

#include "DateFormatSamples.h"
#include "DateTestHelpers.h"
#include "parsing/UMsSqlDateFormatParser.h"
#include "parsing/UPostgresDateFormatParser.h"
#include "platform/UPlatformError.h"

namespace {

// Each sample is decoded twice, once with its generic format name and once with the PostgreSQL
// pattern it translates to. Both results must print through UtcText as the sample's expected
// instant, and time-only samples are printed without their date.
TEST(DateFormatParserDecode, EverySampleDecodesToTheInstantItStandsFor) {
  TDateFormatParser parser(EnglishLocale());
  TPostgresDateFormatParser postgres(EnglishLocale());
  for (const auto& sample : DateFormatSamples()) {
    SCOPED_TRACE(std::string(sample.Format) + " <- " + sample.Text);
    bool timeOnly = IsTimeOnlySample(sample);
    EXPECT_EQ(UtcText(parser.DecodeDateText(sample.Text, sample.Format), timeOnly),
              sample.Expected);
    // A column configured with the destination's name of the format decodes the same.
    std::string translated = postgres.TranslateFormat(sample.Format);
    EXPECT_EQ(UtcText(postgres.DecodeDateText(sample.Text, translated), timeOnly), sample.Expected);
  }
}

// With a designator, 12 AM becomes hour 0, 12 PM stays 12, and 01 PM becomes 13. A lower-case "pm"
// and an "AM" written straight after the minutes are both read.
TEST(DateFormatParserDecode, TwelveOClockAndShortHoursFollowTheDesignator) {
  TDateFormatParser parser(EnglishLocale());
  struct Case {
    const char* Text;
    const char* Expected;
  };
  const Case cases[] = {
      {"03/05/24 12:00:00 AM", "2024-03-05 00:00:00.000000"},
      {"03/05/24 12:00:00 PM", "2024-03-05 12:00:00.000000"},
      {"03/05/24 12:30:00 pm", "2024-03-05 12:30:00.000000"},
      {"03/05/24 01:00:00 PM", "2024-03-05 13:00:00.000000"},
      {"03/05/24 11:59:59 AM", "2024-03-05 11:59:59.000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UtcText(parser.DecodeDateText(c.Text, "mm/dd/yy hh:mi:ss AM"), false), c.Expected)
        << c.Text;
  EXPECT_EQ(UtcText(parser.DecodeDateText("Mar 5 2024 12:05AM", "mon dd yyyy hh:miAM"), false),
            "2024-03-05 00:05:00.000000");
}

// The format comes from DetectFormat, and the digits are scaled by their count. ".05" has 2 digits
// and gives 50000000 ns, and the 7 digits "1234567" give 123456700 ns. The year and seconds are
// never taken from the fraction.
TEST(DateFormatParserDecode, FractionDigitsAreFractionsOfASecondWhateverTheirCount) {
  TDateFormatParser parser(EnglishLocale());
  struct Case {
    const char* Text;
    int Nanosecond;
    int Digits;
  };
  const Case cases[] = {
      {"2024-03-05 10:20:30.5", 500000000, 1},
      {"2024-03-05 10:20:30.05", 50000000, 2},  // hundredths, not a year
      {"2024-03-05 10:20:30.005", 5000000, 3},
      {"2024-03-05 10:20:30.000005", 5000, 6},
      {"2024-03-05 10:20:30.1234567", 123456700, 7},
      {"2024-03-05 10:20:30.123456789", 123456789, 9},
  };
  for (const Case& c : cases) {
    TDateTimeParts parts = parser.DecodeDateText(c.Text, parser.DetectFormat(c.Text));
    EXPECT_EQ(parts.Nanosecond, c.Nanosecond) << c.Text;
    EXPECT_EQ(parts.FractionDigits, c.Digits) << c.Text;
    EXPECT_EQ(parts.Year, 2024) << c.Text;
    EXPECT_EQ(parts.Second, 30) << c.Text;
  }
}

// Two-digit years 69 and below fall in the 2000s, and 70 and above in the 1900s. In "-00:30" the
// sign covers the whole offset, giving -30 minutes. A "Z" sets HasOffset with an offset of 0.
TEST(DateFormatParserDecode, TwoDigitYearsAndOffsetsReadAsTheDestinationReadsThem) {
  TDateFormatParser parser(EnglishLocale());
  EXPECT_EQ(parser.DecodeDateText("01/01/69", "mm/dd/yy").Year, 2069);
  EXPECT_EQ(parser.DecodeDateText("01/01/70", "mm/dd/yy").Year, 1970);
  EXPECT_EQ(parser.DecodeDateText("19000101", "yyyymmdd").Year, 1900);
  TDateTimeParts parts =
      parser.DecodeDateText("2024-03-05 10:20:30-00:30", "yyyy-mm-dd hh24:mi:ssTZR");
  EXPECT_TRUE(parts.HasOffset);
  EXPECT_EQ(parts.OffsetMinutes, -30);
  EXPECT_EQ(parts.Hour, 10);  // the offset's hour never replaces the time of day
  EXPECT_EQ(parts.Minute, 20);
  parts = parser.DecodeDateText("2024-03-05T10:20:30Z", "yyyy-mm-ddThh24:mi:ssZ");
  EXPECT_TRUE(parts.HasOffset);
  EXPECT_EQ(parts.OffsetMinutes, 0);
}

// Each of these throws EConvertError rather than giving a default date. The closing check shows
// that 29 February is accepted in a leap year.
TEST(DateFormatParserDecode, ValuesThatAreNoDateFailInsteadOfBecoming1900) {
  TDateFormatParser parser(EnglishLocale());
  struct Case {
    const char* Text;
    const char* Format;
  };
  const Case cases[] = {
      {"2024-02-30", "yyyy-mm-dd"},  // no such day
      {"2023-02-29", "yyyy-mm-dd"},  // not a leap year
      {"24:00:00", "hh24:mi:ss"},    // the destination rejects hour 24 too
      {"0000-01-01", "yyyy-mm-dd"},
      {"05 Foo 2024", "dd mon yyyy"},  // no month of that name
      {"2024-03-05", "mm/dd/yyyy"},    // the text does not fit its column's format
      {"garbage", "Auto Detect"},      // nothing to detect
      {"ISODate(\"nonsense\")", "ISODate"},
      {"abc", "Excel Date"},
  };
  for (const Case& c : cases)
    EXPECT_THROW(parser.DecodeDateText(c.Text, c.Format), EConvertError) << c.Text;
  EXPECT_EQ(UtcText(parser.DecodeDateText("2024-02-29", "yyyy-mm-dd"), false),
            "2024-02-29 00:00:00.000000");
}

// "Auto Detect" and "detect per record" both detect the format from each text itself, so
// 13/02/2024 is read day-first.
TEST(DateFormatParserDecode, AColumnWithoutAFormatDecodesEachTextByItsOwn) {
  TDateFormatParser parser(EnglishLocale());
  EXPECT_EQ(UtcText(parser.DecodeDateText("2024-03-05", "Auto Detect"), false),
            "2024-03-05 00:00:00.000000");
  EXPECT_EQ(UtcText(parser.DecodeDateText("13/02/2024", "detect per record"), false),
            "2024-02-13 00:00:00.000000");
}

// The column is index 1 and the result is a PostgreSQL pattern. "N/A" and empty values are
// skipped, a day above 12 in any row makes the whole column day-first, one fractional value adds
// .MS and one offset adds TZR. A value that fits nothing, no rows or a missing column gives the
// default pattern.
TEST(DateFormatParserColumns, TheColumnFormatFitsEveryUsableSampleValue) {
  TPostgresDateFormatParser parser(EnglishLocale());
  struct Case {
    TSampleRows Rows;
    const char* Expected;
  };
  const Case cases[] = {
      {{{"1", "05/03/2024"}, {"2", "06/03/2024"}}, "MM/DD/YYYY"},
      {{{"1", "2024-03-05"}, {"2", "N/A"}, {"3", ""}}, "YYYY-MM-DD"},  // N/A and empty skipped
      {{{"1", "13/02/2024"}, {"2", "01/02/2024"}}, "DD/MM/YYYY"},      // only day-first fits both
      {{{"1", "01/02/2024"}, {"2", "13/02/2024"}}, "DD/MM/YYYY"},
      {{{"1", "2024-03-05 10:20:30"}, {"2", "2024-03-05 10:20:30.5"}}, "YYYY-MM-DD HH24:MI:SS.MS"},
      {{{"1", "2024-03-05 10:20:30.5"}, {"2", "2024-03-05 10:20:30"}}, "YYYY-MM-DD HH24:MI:SS.MS"},
      {{{"1", "2024-03-05 10:20:30+05:30"}, {"2", "2024-03-05 10:20:30"}},
       "YYYY-MM-DD HH24:MI:SSTZR"},
      {{{"1", "2024-03-05"}, {"2", "not a date"}}, "YYYY-MM-DD HH24:MI:SS"},  // last decides
      {{{"1", "2024-03-05 10:20:30"}, {"2", "2024-03-05 10:20:30+05:30"}},
       "YYYY-MM-DD HH24:MI:SSTZR"},
      {{{"1", "not a date"}}, "YYYY-MM-DD HH24:MI:SS"},
      {{}, "YYYY-MM-DD HH24:MI:SS"},
      {{{"1"}}, "YYYY-MM-DD HH24:MI:SS"},  // no such column
  };
  for (const Case& c : cases) EXPECT_EQ(parser.DetectColumnFormat(c.Rows, 1), c.Expected);

  // A null value is skipped like an empty one.
  TSampleRows withNulls = {{TValueText("2024-03-05")}, {std::nullopt}};
  EXPECT_EQ(parser.DetectColumnFormat(withNulls, 0), "YYYY-MM-DD");
}

// The raw result uses generic lower-case names. An empty value is skipped, but "N/A" counts as a
// value that fits no format, so the column becomes "Cannot Detect", as does a column with no rows.
TEST(DateFormatParserColumns, TheRawColumnFormatIsGenericAndCountsNotAvailableAsAValue) {
  TPostgresDateFormatParser parser(EnglishLocale());
  EXPECT_EQ(parser.DetectColumnFormatRaw(TSampleRows{{"2024-03-05"}, {""}}, 0), "yyyy-mm-dd");
  EXPECT_EQ(parser.DetectColumnFormatRaw(TSampleRows{{"2024-03-05"}, {"N/A"}}, 0), "Cannot Detect");
  EXPECT_EQ(parser.DetectColumnFormatRaw(TSampleRows{{"45000"}, {"45001"}}, 0), "Excel Date");
  EXPECT_EQ(parser.DetectColumnFormatRaw(TSampleRows{}, 0), "Cannot Detect");
}

// Translation upper-cases the format and quotes a literal T, whether it joins date and time or
// ends "GMT". One or three fraction digits become MS, and seven become US. Names without a
// pattern, such as "Excel DateTime", are only upper-cased, and an already-quoted T is left alone.
TEST(PostgresDateFormatParser, TranslatesFormatsIntoToTimestampPatterns) {
  TPostgresDateFormatParser parser(EnglishLocale());
  struct Case {
    const char* Format;
    const char* Translated;
  };
  const Case cases[] = {
      {"yyyy-mm-dd hh24:mi:ss", "YYYY-MM-DD HH24:MI:SS"},
      {"yyyy-mm-ddThh24:mi:ss.fffTZR", R"(YYYY-MM-DD"T"HH24:MI:SS.MSTZR)"},
      {"yyyy-mm-dd hh24:mi:ss.f", "YYYY-MM-DD HH24:MI:SS.MS"},
      {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "YYYY-MM-DD HH24:MI:SS.US TZR"},
      {"dy mon dd yyyy hh24:mi:ss GMTTZR", R"(DY MON DD YYYY HH24:MI:SS GM"T"TZR)"},
      {"Excel DateTime", "EXCEL DATETIME"},
      {"Auto Detect", "AUTO DETECT"},
      {R"(YYYY-MM-DD"T"HH24:MI:SS)", R"(YYYY-MM-DD"T"HH24:MI:SS)"},  // a quoted T stays as it is
  };
  for (const Case& c : cases) EXPECT_EQ(parser.TranslateFormat(c.Format), c.Translated) << c.Format;
  // The default is the same pattern used for columns that cannot be detected. DetectDBFormat falls
  // back to it for text that fits nothing, and the format list begins with "Auto Detect".
  EXPECT_EQ(parser.GetDefaultFormat(), "YYYY-MM-DD HH24:MI:SS");
  EXPECT_EQ(parser.DetectDBFormat("03/05/2024"), "MM/DD/YYYY");
  EXPECT_EQ(parser.DetectDBFormat("garbage"), "YYYY-MM-DD HH24:MI:SS");
  const auto& list = parser.GetFormatList();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front(), "Auto Detect");
  EXPECT_NE(std::find(list.begin(), list.end(), "DD/MM/YYYY"), list.end());
}

// TZR becomes TZH:TZM. The spreadsheet, ISODATE and per-record names get fixed ISO-style patterns,
// matching the date texts PrepareDateText makes from those values in the next test. "Auto Detect"
// passes through unchanged.
TEST(PostgresDateFormatParser, GivesPatternsThatReadOffsetsSpreadsheetNumbersAndISODates) {
  TPostgresDateFormatParser parser(EnglishLocale());
  struct Case {
    const char* Configured;
    const char* Pattern;
  };
  const Case cases[] = {
      {"YYYY-MM-DD HH24:MI:SSTZR", "YYYY-MM-DD HH24:MI:SSTZH:TZM"},
      {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "YYYY-MM-DD HH24:MI:SS.US TZH:TZM"},
      {"EXCEL DATE", "YYYY-MM-DD"},
      {"EXCEL TIME", "HH24:MI:SS.MS"},
      {"EXCEL DATETIME", "YYYY-MM-DD HH24:MI:SS.MS"},
      {"ISODATE", R"(YYYY-MM-DD"T"HH24:MI:SS.USTZH:TZM)"},
      {"detect per record", R"(YYYY-MM-DD"T"HH24:MI:SS.USTZH:TZM)"},
      {"Auto Detect", "AUTO DETECT"},
      {"MM/DD/YYYY", "MM/DD/YYYY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parser.GetDBFormat(c.Configured), c.Pattern) << c.Configured;
  // Only the TM prefix makes to_timestamp read words in the server's language.
  for (const std::string& format : parser.GetFormatList())
    EXPECT_EQ(parser.GetDBFormat(format).find("TM"), std::string::npos) << format;
}

// Offsets are rewritten as a sign with hh:mm, so "-0530" becomes "-05:30" and " 5" becomes "
// +05:00". Seven fraction digits are cut to six without rounding. Spreadsheet serials count days
// from 1899-12-30, so 45000 is 2023-03-15 and .25 is 06:00. Long month names are shortened to
// three letters, and quotes and spaces are stripped.
TEST(PostgresDateFormatParser, PreparesTextsForTheirPatterns) {
  TPostgresDateFormatParser parser(EnglishLocale());
  struct Case {
    const char* Text;
    const char* Configured;
    const char* Prepared;
  };
  const Case cases[] = {
      {"2024-03-05 10:20:30+05:30", "YYYY-MM-DD HH24:MI:SSTZR", "2024-03-05 10:20:30+05:30"},
      {"2024-03-05 10:20:30-0530", "YYYY-MM-DD HH24:MI:SSTZR", "2024-03-05 10:20:30-05:30"},
      {"2024-03-05 10:20:30.1234567 5", "YYYY-MM-DD HH24:MI:SS.US TZR",
       "2024-03-05 10:20:30.123456 +05:00"},
      {"2024-03-05 10:20:30.1234567", "YYYY-MM-DD HH24:MI:SS.US", "2024-03-05 10:20:30.123456"},
      // No offset: the seconds are not taken for seconds plus an unsigned offset.
      {"2024-03-05 10:20:30", "YYYY-MM-DD HH24:MI:SSTZR", "2024-03-05 10:20:30"},
      {"2024-03-05 10:20:30.1234567", "YYYY-MM-DD HH24:MI:SS.USTZR", "2024-03-05 10:20:30.123456"},
      {"45000", "EXCEL DATE", "2023-03-15"},
      {"0.5", "EXCEL TIME", "12:00:00"},
      {"45000.25", "EXCEL DATETIME", "2023-03-15 06:00:00"},
      {"0.5", "EXCEL DATETIME", "1899-12-30 12:00:00"},
      {"ISODate(\"2024-03-05T10:20:30.123Z\")", "ISODATE", "2024-03-05T10:20:30.123000+00:00"},
      {"13/02/2024", "detect per record", "2024-02-13T00:00:00.000000"},
      {"05 March 2024", "DD MON YYYY", "05 Mar 2024"},
      {"'2024-03-05'", "YYYY-MM-DD", "2024-03-05"},
      {" 2024-03-05 ", "YYYY-MM-DD", "2024-03-05"},
      {"", "YYYY-MM-DD", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parser.PrepareDateText(c.Text, c.Configured), c.Prepared)
        << c.Text << " / " << c.Configured;
  // A text that is no number, and a serial too large for a date, both throw instead of producing a
  // date text.
  EXPECT_THROW(parser.PrepareDateText("abc", "EXCEL DATE"), EConvertError);
  EXPECT_THROW(parser.PrepareDateText("3000000", "EXCEL DATE"), EConvertError);
}

// German month and designator words are turned into English before the server reads them, which
// the patterns need because they carry no TM prefix.
TEST(PostgresDateFormatParser, TranslatesTheWordsOfTheUsersLocale) {
  TPostgresDateFormatParser parser(GermanLocale());
  EXPECT_EQ(parser.PrepareDateText("05 Mrz 2024", "DD MON YYYY"), "05 Mar 2024");
  EXPECT_EQ(parser.PrepareDateText("05 März 2024", "DD MON YYYY"), "05 Mar 2024");
  EXPECT_EQ(parser.PrepareDateText("10:20:30 nachm.", "HH24:MI:SS AM"), "10:20:30 PM");
  EXPECT_EQ(UtcText(parser.DecodeDateText("05 Mrz 2024", "dd mon yyyy"), false),
            "2024-03-05 00:00:00.000000");
}

// For SQL Server, hh24 becomes hh and fff becomes nnn, both in translation and in column
// detection, and a SQL Server format is passed through GetDBFormat unchanged.
TEST(MsSqlDateFormatParser, NamesFormatsTheSqlServerWay) {
  TMsSqlDateFormatParser parser(EnglishLocale());
  EXPECT_EQ(parser.TranslateFormat("yyyy-mm-dd hh24:mi:ss.fff"), "yyyy-mm-dd hh:mi:ss.nnn");
  EXPECT_EQ(parser.GetDefaultFormat(), "yyyy-mm-dd hh:mi:ss");
  EXPECT_EQ(parser.DetectColumnFormat(TSampleRows{{"2024-03-05 10:20:30.123"}}, 0),
            "yyyy-mm-dd hh:mi:ss.nnn");
  EXPECT_EQ(parser.GetDBFormat("yyyy-mm-dd hh:mi:ss"), "yyyy-mm-dd hh:mi:ss");
}

// Day-first and two-digit-year texts become yyyy-mm-dd, with 99 read as 1999, and yyyymm becomes
// the first day of that month. Offsets and weekday names are dropped without shifting the time. A
// colon before the milliseconds becomes a dot, and a month name becomes its number.
TEST(MsSqlDateFormatParser, RewritesTextsSqlServerCannotRead) {
  TMsSqlDateFormatParser parser(EnglishLocale());
  struct Case {
    const char* Text;
    const char* Configured;
    const char* Prepared;
  };
  const Case cases[] = {
      {"05/03/2024", "dd/mm/yyyy", "2024-03-05"},
      {"05.03.99", "dd.mm.yy", "1999-03-05"},
      {"202403", "yyyymm", "2024-03-01"},
      {"Tue, 05 Mar 2024 10:20:30 -0800", "dy, dd mon yyyy hh:mi:ss TZR", "2024-03-05 10:20:30"},
      {"05 Mar 2024 10:20:30:123", "dd mon yyyy hh:mi:ss:nnn", "2024-03-05 10:20:30.123"},
      {"2024-03-05 10:20:30+05:30", "yyyy-mm-dd hh:mi:ssTZR", "2024-03-05 10:20:30"},
      {"2024-03-05 10:20:30", "yyyy-mm-dd hh:mi:ssTZR", "2024-03-05 10:20:30"},
      {"Mar 5, 2024", "mon dd, yyyy", "3 5, 2024"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parser.PrepareDateText(c.Text, c.Configured), c.Prepared) << c.Text;
}

}  // namespace
