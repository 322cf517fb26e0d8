// Table structures: date formats and numeric columns found in source samples.
#include <gtest/gtest.h>

#include "StructBuilder.h"
#include "platform/UPlatformError.h"
#include "readers/UDateFormatMatcher.h"
#include "readers/UTableStruct.h"

namespace {

// Turns a list of values into one-column sample rows, one row per value.
TSampleRows Column(const std::vector<TValueText>& values) {
  TSampleRows rows;
  for (const auto& value : values) rows.push_back({value});
  return rows;
}

}  // namespace

// "AUTO DETECT" in capitals is still replaced: 05/03/2024 and 06/03/2024 in column a give
// MM/DD/YYYY. Column b keeps its explicit format even though "x" does not fit it.
TEST(TableStruct, AutoDetectTakesTheSampleFormatExplicitFormatsStay) {
  auto s = MakeStruct({{"a", ftDateTime, "AUTO DETECT"}, {"b", ftDateTime, "YYYY-MM-DD"}});
  ASSERT_TRUE(s->NeedSourceSample());
  s->ReadSourceSample({{"05/03/2024", "05/03/2024"}, {"06/03/2024", "x"}});
  EXPECT_EQ(s->DateFormats.Value("a"), "MM/DD/YYYY");
  EXPECT_EQ(s->DateFormats.Value("b"), "YYYY-MM-DD");
  EXPECT_FALSE(s->NeedSourceSample());
}

TEST(TableStruct, SampledFormatsOfTheReaderTexts) {
  // The texts the database reader gives for datetime, datetime2(7), datetimeoffset and time(7).
  auto s = MakeStruct({{"dt", ftDateTime, "auto detect"},
                       {"dt2", ftDateTime, "auto detect"},
                       {"dto", ftTimeStampOffset, "auto detect"},
                       {"tm", ftTime, "auto detect"},
                       {"dd", ftDate, "auto detect"}});
  // The second row is all NULL, which shows that NULLs leave the formats detected from the first
  // row in place.
  s->ReadSourceSample({{"2024-03-05 14:07:09.003", "2024-03-05 14:07:09.1234567",
                        "2024-03-05 14:07:09.1234567 -05:30", "23:59:59.9999999", "0001-01-01"},
                       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}});
  // Three fraction digits (.003) give MS, seven digits give US, and a trailing offset adds TZR.
  EXPECT_EQ(s->DateFormats.Value("dt"), "YYYY-MM-DD HH24:MI:SS.MS");
  EXPECT_EQ(s->DateFormats.Value("dt2"), "YYYY-MM-DD HH24:MI:SS.US");
  EXPECT_EQ(s->DateFormats.Value("dto"), "YYYY-MM-DD HH24:MI:SS.US TZR");
  // The format table has no time of day with a fraction; without this it would fall back to a
  // date-time pattern no value of the column fits.
  EXPECT_EQ(s->DateFormats.Value("tm"), "HH24:MI:SS.US");
  EXPECT_EQ(s->DateFormats.Value("dd"), "YYYY-MM-DD");
}

TEST(TableStruct, AColumnWithoutSampleValuesKeepsAutoDetect) {
  // A default pattern would drop fractions and offsets (and fail for a time of day): the
  // writer sends such a column's values as ISO texts instead.
  auto s = MakeStruct({{"id", ftInteger},
                       {"dto", ftTimeStampOffset, "auto detect"},
                       {"tm", ftTime, "Auto Detect"}});
  // The dto column holds only NULLs and tm holds only "" and "N/A", so neither has a usable value
  // and both keep their auto-detect text in its original case.
  s->ReadSourceSample({{"1", std::nullopt, ""}, {"2", std::nullopt, "N/A"}});
  EXPECT_EQ(s->DateFormats.Value("dto"), "auto detect");
  EXPECT_EQ(s->DateFormats.Value("tm"), "Auto Detect");
  TTableDateFormatMatcher matcher(s.get());
  // With only a NULL in column 1 the matcher answers "Auto Detect"; once a date appears it answers
  // that date's format.
  EXPECT_EQ(matcher.MatchColumnFormat("dto", 1, {{"1", std::nullopt}}), "Auto Detect");
  EXPECT_EQ(matcher.MatchColumnFormat("dto", 1, {{"1", "2024-03-05"}}), "YYYY-MM-DD");
}

TEST(TableStruct, FieldsBeyondTheSampleFail) {
  auto s = MakeStruct({{"a", ftInteger}, {"b", ftDateTime, "auto detect"}});
  // Field b sits at index 1 while the sample has one column; the exact message text is checked.
  try {
    s->ReadSourceSample({{"1"}});
    FAIL() << "no error";
  } catch (const EQuillmoorError& e) {
    EXPECT_STREQ(e.what(),
                 "TTableStruct.ReadSourceSample, FieldName: b FieldIndex: 1 >  Source Column "
                 "Count: 1 - 1");
  }
  // The file-output sampling refuses the same too-short sample.
  EXPECT_THROW(s->ReadSourceSampleForToFile({{"1"}}), EQuillmoorError);
}

TEST(TableStruct, NumericColumnsForFileOutput) {
  struct Case {
    std::vector<TValueText> values;
    bool numeric;
    std::string dateFormat;
  };
  const Case cases[] = {
      {{"12", "N/A", "7.5"}, true, ""},
      {{"12", "abc"}, false, ""},
      {{"N/A", "n/a"}, false, ""},
      {{"-1.5e3", std::nullopt, ""}, true, ""},
      {{"202403", "202404"}, true, ""},  // four-digit years and months are no dates here
      {{"2024-03-05", "2024-03-06"}, false, "YYYY-MM-DD"},
  };
  // Each case uses a fresh one-column struct. NULLs, "" and "N/A" do not count against a numeric
  // column, but a column holding nothing else is not numeric. "-1.5e3" counts as a number, and
  // 202403 is not taken as a date.
  for (const Case& c : cases) {
    auto s = MakeStruct({{"a"}});
    s->ReadSourceSampleForToFile(Column(c.values));
    bool numeric = !s->NumericFields.empty();
    EXPECT_EQ(numeric, c.numeric) << c.values[0].value_or("NULL");
    EXPECT_EQ(s->DateFormats.Value("a"), c.dateFormat) << c.values[0].value_or("NULL");
  }
}

// Clear resets the load type to "Replace" and empties the write fields but keeps the DB kind.
TEST(TableStruct, ClearKeepsTheKindAndFieldTypeNamesForLogs) {
  auto s = MakeStruct({{"id", ftInteger}, {"at", ftTimeStamp}});
  EXPECT_EQ(s->GetFieldTypeNames(), (std::vector<std::string>{"id=ftInteger", "at=ftTimeStamp"}));
  EXPECT_TRUE(s->IsDateField("AT"));
  s->Clear();
  EXPECT_EQ(s->LoadType, "Replace");
  EXPECT_TRUE(s->WriteFields.empty());
  EXPECT_EQ(s->GetDBKind(), "Postgres");
}

// The field name "AT" matches "at" regardless of case. A day of 13 forces day-first order, and a
// non-date field gets "". A bare TDateFormatMatcher with no table suggests nothing and lists no
// formats.
TEST(TableDateFormatMatcher, SuggestsFormatsForDateFieldsOnly) {
  auto s = MakeStruct({{"at", ftDateTime}, {"name", ftWideString}});
  TTableDateFormatMatcher matcher(s.get());
  TSampleRows sample = {{"13/02/2024 10:20:30", "x"}, {"14/02/2024 11:00:00", "y"}};
  EXPECT_EQ(matcher.MatchColumnFormat("AT", 0, sample), "DD/MM/YYYY HH24:MI:SS");
  EXPECT_EQ(matcher.MatchColumnFormat("name", 1, sample), "");
  EXPECT_EQ(matcher.GetFormatList().front(), "Auto Detect");
  TDateFormatMatcher off;
  EXPECT_EQ(off.MatchColumnFormat("at", 0, sample), "");
  EXPECT_TRUE(off.GetFormatList().empty());
}
