// Number text classification and conversion, and the shared null-text tests.
#include <gtest/gtest.h>

#include <string>

#include "parsing/UNullTexts.h"
#include "parsing/UNumberFormatParser.h"
#include "platform/UPlatformError.h"

namespace {

// Only the decimal separator is set; every other fact keeps its default.
TLocaleFacts LocaleWithSeparator(const char* separator) {
  TLocaleFacts facts;
  facts.DecimalSeparator = separator;
  return facts;
}

// Each text is classified under both a dot and a comma locale. The two differ only for "1,234",
// which is US thousands (nfNormal) under a dot and a decimal comma (nfNethedland) under a comma. A
// trailing minus makes nfNethedland in both, "FF" and "1E5" are nfHex while lower-case "ff" is
// nfNormal, and booleans are found after trimming, in English or Chinese.
TEST(NumberFormatParser, ClassifiesTheShapesOfNumberTexts) {
  TNumberFormatParser dot(LocaleWithSeparator("."));
  TNumberFormatParser comma(LocaleWithSeparator(","));
  struct Case {
    const char* Text;
    TNumberFormat UnderDot;
    TNumberFormat UnderComma;
  };
  const Case cases[] = {
      {"1,5", nfNethedland, nfNethedland},
      {"1.234,56-", nfNethedland, nfNethedland},
      {"12-", nfNethedland, nfNethedland},
      {"0,125", nfNethedland, nfNethedland},
      {"1,234", nfNormal, nfNethedland},
      {"1,234.56", nfNormal, nfNormal},  // a "." after the comma: US thousands
      {"1,234,567", nfNormal, nfNormal},
      {"12.5", nfNormal, nfNormal},
      {"ff", nfNormal, nfNormal},
      {"FF", nfHex, nfHex},
      {"1E5", nfHex, nfHex},
      {"123", nfNormal, nfNormal},
      {"", nfNormal, nfNormal},
      {" Yes ", nfBoolean, nfBoolean},
      {"false", nfBoolean, nfBoolean},
      {"是", nfBoolean, nfBoolean},
      {"否", nfBoolean, nfBoolean},
      {"$1,234.50", nfDollar, nfDollar},
      {"US$5", nfDollar, nfDollar},
      {"NumberInt(7)", nfNumberInt, nfNumberInt},
      {"NumberLong(42)", nfNumberLong, nfNumberLong},
      {"'12.5'", nfNormal, nfNormal},
  };
  for (const Case& c : cases) {
    // Names are compared instead of enum values, so a failure prints readable kinds.
    EXPECT_EQ(NumberFormatName(dot.DetectNumberFormat(c.Text)), NumberFormatName(c.UnderDot))
        << c.Text;
    EXPECT_EQ(NumberFormatName(comma.DetectNumberFormat(c.Text)), NumberFormatName(c.UnderComma))
        << c.Text;
  }
}

// In these rows "SQL" always yields a dot decimal, while "DB" yields the locale's separator. For
// example, "1.234,56-" under a comma locale becomes -1234,56 for DB but -1234.56 for SQL. A
// trailing minus moves to the front and thousands separators, quotes, currency signs, blanks and
// NumberLong wrappers are removed. "NumberInt(7" still gives 7, and hex converts exactly up to 19
// digits.
TEST(NumberFormatParser, ConvertsEachShapeToAPlainNumber) {
  struct Case {
    const char* Locale;
    const char* Text;
    const char* Target;
    const char* Expected;
  };
  const Case cases[] = {
      {".", "1.234,56-", "DB", "-1234.56"},
      {".", "1.234,56-", "SQL", "-1234.56"},
      {",", "1.234,56-", "SQL", "-1234.56"},
      {",", "1.234,56-", "DB", "-1234,56"},
      {".", "1,234", "DB", "1234"},
      {".", "1,234.56", "SQL", "1234.56"},
      {".", "1,5", "SQL", "1.5"},
      {",", "1234.5", "DB", "1234,5"},
      {",", "1234.5", "SQL", "1234.5"},
      {".", "FF", "SQL", "255"},
      {".", "7FFFFFFFFFFFFFFF", "SQL", "9223372036854775807"},  // exact, not 15 digits
      {".", "NumberLong(42)", "SQL", "42"},
      {".", "NumberInt(7", "SQL", "7"},
      {".", "NumberLong(\"42\")", "SQL", "42"},
      {".", "否", "SQL", "0"},
      {".", "no", "SQL", "0"},
      {".", "是", "SQL", "1"},
      {".", "TRUE", "DB", "1"},
      {".", "'12.5'", "SQL", "12.5"},
      {".", "\"12.5\"", "DB", "12.5"},
      {".", "$1,234.50", "SQL", "1234.50"},
      {".", "US$5", "SQL", "5"},
      {".", " 42 ", "DB", "42"},
  };
  for (const Case& c : cases) {
    TNumberFormatParser parser(LocaleWithSeparator(c.Locale));
    // The kind is detected from the very text being converted; the next test mixes them.
    TNumberFormat kind = parser.DetectNumberFormat(c.Text);
    EXPECT_EQ(parser.ConvertNumberText(c.Text, kind, c.Target), c.Expected)
        << c.Text << " " << NumberFormatName(kind) << " " << c.Target << " locale " << c.Locale;
  }
}

// A kind detected once is applied to later texts. After "1,5" gives nfNethedland, "1.234,5" reads
// "." as thousands and gives 1234.5. A boolean kind maps "1" to 1 and "n" to 0.
TEST(NumberFormatParser, TheFirstValueFixesTheKindOfTheColumn) {
  TNumberFormatParser parser(LocaleWithSeparator("."));
  TNumberFormat kind = parser.DetectNumberFormat("1,5");
  EXPECT_EQ(parser.ConvertNumberText("2,25", kind, "SQL"), "2.25");
  EXPECT_EQ(parser.ConvertNumberText("1.234,5", kind, "SQL"), "1234.5");
  kind = parser.DetectNumberFormat("yes");
  EXPECT_EQ(parser.ConvertNumberText("1", kind, "SQL"), "1");
  EXPECT_EQ(parser.ConvertNumberText("n", kind, "SQL"), "0");
}

// Hex 8000000000000000 is 2^63, one past the largest signed 64-bit value, and the 17-digit text
// overflows even more. "12.5" is not hex at all. Each throws EConvertError instead of returning
// text.
TEST(NumberFormatParser, HexadecimalBeyondSixtyFourBitsIsAConversionError) {
  TNumberFormatParser parser(LocaleWithSeparator("."));
  EXPECT_THROW(parser.ConvertNumberText("8000000000000000", nfHex, "SQL"), EConvertError);
  EXPECT_THROW(parser.ConvertNumberText("1FFFFFFFFFFFFFFFF", nfHex, "DB"), EConvertError);
  EXPECT_THROW(parser.ConvertNumberText("12.5", nfHex, "DB"), EConvertError);
}

// IsNullWord is case sensitive and rejects empty text. IsNullLike accepts empty text, one or two
// dashes and N/A in the three spellings shown, but not "null", three dashes, "NA" or a lone blank.
TEST(NullTexts, NullWordsAndNullLikeTexts) {
  EXPECT_TRUE(IsNullWord("null"));
  EXPECT_TRUE(IsNullWord("(null)"));
  EXPECT_FALSE(IsNullWord("NULL"));
  EXPECT_FALSE(IsNullWord(""));
  for (const char* text : {"", "-", "--", "N/A", "n/a", "N/a"})
    EXPECT_TRUE(IsNullLike(text)) << text;
  for (const char* text : {"null", "0", "---", "NA", " "}) EXPECT_FALSE(IsNullLike(text)) << text;
}

}  // namespace
