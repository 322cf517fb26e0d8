// Detection of date formats by the ordered format table, and the locale word translation.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DateFormatSamples.h"
#include "DateTestHelpers.h"
#include "parsing/UDateFormatDetector.h"
#include "parsing/UDateLocaleTranslator.h"

namespace {

// Each sample must be detected as its own format, and every table entry must have at least one
// sample. Where a sample's AlsoFits names another entry, that entry sits later in the table and
// fits the normalized text too.
TEST(DateFormatDetector, DetectsEveryTableEntryFromItsSampleInTableOrder) {
  TDateFormatDetector detector;
  const auto& table = detector.Table();
  std::set<std::string> sampled;
  for (const auto& sample : DateFormatSamples()) {
    SCOPED_TRACE(std::string(sample.Format) + " <- " + sample.Text);
    EXPECT_EQ(detector.Detect(sample.Text), sample.Format);
    sampled.insert(sample.Format);
    // AlsoFits is an empty C string when no later entry fits the sample.
    if (*sample.AlsoFits != '\0') {
      // The later entry fits the text as well: only the table order makes the first one win.
      int later = table.IndexOf(sample.AlsoFits);
      ASSERT_GE(later, 0);
      EXPECT_GT(later, table.IndexOf(sample.Format));
      EXPECT_TRUE(detector.Fits(later, TDateFormatDetector::NormalizeText(sample.Text)));
    }
  }
  for (const auto& entry : table.Entries())
    EXPECT_EQ(sampled.count(entry.Format), 1u) << entry.Format;
}

// The three spreadsheet number formats are the last three entries: time, then date, then
// date-time.
TEST(DateFormatDetector, TableEndsWithTheSpreadsheetNumbers) {
  const auto& entries = TDateFormatDetector().Table().Entries();
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[entries.size() - 3].Format, "Excel Time");
  EXPECT_EQ(entries[entries.size() - 2].Format, "Excel Date");
  EXPECT_EQ(entries[entries.size() - 1].Format, "Excel DateTime");
}

// Surrounding quotes and spaces are ignored, and a lower-case t and z still match. A day above 12
// forces day-first, while 01/02 reads month-first. Month 13 and texts with words alone give
// "Cannot Detect".
TEST(DateFormatDetector, ReadsTextsTheWayUsersWriteThem) {
  struct Case {
    const char* Text;
    const char* Format;
  };
  const Case cases[] = {
      {"2024-03-05 10:20:30", "yyyy-mm-dd hh24:mi:ss"},
      {"2024-03-05T10:20:30.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
      {"2024-03-05t10:20:30.123z", "yyyy-mm-ddThh24:mi:ss.fffZ"},  // letters match in any case
      {"20240305", "yyyymmdd"},
      {"45000", "Excel Date"},
      {"0.25", "Excel Time"},
      {"45000.5", "Excel DateTime"},
      {"'2024-03-05'", "yyyy-mm-dd"},
      {"\"2024-03-05\"", "yyyy-mm-dd"},
      {"  2024-03-05  ", "yyyy-mm-dd"},
      {"Mar 5 2024 10:20AM", "mon dd yyyy hh:miAM"},
      {"13/02/2024", "dd/mm/yyyy"},
      {"01/02/2024", "mm/dd/yyyy"},
      {"Tuesday, 5 March", "Cannot Detect"},
      {"", "Cannot Detect"},
      {"2024-13-05", "Cannot Detect"},
      {"not a date", "Cannot Detect"},
  };
  TDateFormatDetector detector;
  for (const Case& c : cases) EXPECT_EQ(detector.Detect(c.Text), c.Format) << c.Text;
}

// Trims spaces, removes one pair of enclosing quotes, turns a doubled inner double quote into one,
// and upper-cases the rest. A quote without its partner stays in the text.
TEST(DateFormatDetector, NormalizesLikeAQuotedFieldReader) {
  EXPECT_EQ(TDateFormatDetector::NormalizeText(" 'abc' "), "ABC");
  EXPECT_EQ(TDateFormatDetector::NormalizeText("\"a\"\"b\""), "A\"B");
  EXPECT_EQ(TDateFormatDetector::NormalizeText("'open"), "'OPEN");  // an unclosed quote stays
}

// The locale month name is found only in its own letter case. TranslateMonth gives the lower-case
// English abbreviation, and MonthToNumber replaces the word with the month number without a
// leading zero, keeping the rest of the text.
TEST(DateLocaleTranslator, TranslatesTheLocaleWordsIntoEnglish) {
  TDateLocaleTranslator german(GermanLocale());
  EXPECT_TRUE(german.HasLocaleMonth("05 Mrz 2024"));
  EXPECT_FALSE(german.HasLocaleMonth("05 mrz 2024"));  // letter case respected
  EXPECT_EQ(german.TranslateMonth("05 Mrz 2024"), "05 mar 2024");
  EXPECT_EQ(german.MonthToNumber("Mrz"), "3");
  EXPECT_EQ(german.MonthToNumber("05 Dez 2024"), "05 12 2024");
  EXPECT_TRUE(german.HasLocaleAmPm("10:20 nachm."));
  EXPECT_EQ(german.TranslateAmPm("10:20 nachm."), "10:20 PM");

  TDateLocaleTranslator english(EnglishLocale());
  EXPECT_EQ(english.TranslateAmPm("10:20 PM"), "10:20 PM");
}

// With both designators empty, no text is taken to hold one, and TranslateAmPm leaves the text
// unchanged.
TEST(DateLocaleTranslator, EmptyDesignatorsChangeNothing) {
  TLocaleFacts facts = GermanLocale();
  facts.TimeAMString.clear();
  facts.TimePMString.clear();
  TDateLocaleTranslator translator(facts);
  EXPECT_FALSE(translator.HasLocaleAmPm("10:20:30"));
  EXPECT_EQ(translator.TranslateAmPm("10:20:30"), "10:20:30");
}

// The locale's short and long month names in any case, English names, and "Sept." with its dot all
// give the month number; unknown and empty words give 0. AmPmOf gives 1 for AM, 2 for PM and 0 for
// neither, in either language.
TEST(DateLocaleTranslator, NamesMonthsAndDesignatorsInEitherLanguage) {
  TDateLocaleTranslator german(GermanLocale());
  struct Case {
    const char* Word;
    int Month;
  };
  const Case months[] = {{"Mrz", 3},   {"MRZ", 3},  {"März", 3},      {"Mar", 3}, {"march", 3},
                         {"Sept.", 9}, {"Okt", 10}, {"Dezember", 12}, {"Foo", 0}, {"", 0}};
  for (const Case& c : months) EXPECT_EQ(german.MonthNumberOf(c.Word), c.Month) << c.Word;
  EXPECT_EQ(german.AmPmOf("vorm."), 1);
  EXPECT_EQ(german.AmPmOf("NACHM."), 2);
  EXPECT_EQ(german.AmPmOf("p.m."), 2);
  EXPECT_EQ(german.AmPmOf("AM"), 1);
  EXPECT_EQ(german.AmPmOf("XY"), 0);
}

}  // namespace
