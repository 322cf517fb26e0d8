// Values bound one row at a time: how each field type takes a text.
#include <gtest/gtest.h>

#include "StructBuilder.h"
#include "dac/UUniParams.h"
#include "platform/UPlatformError.h"
#include "writers/UNullRules.h"
#include "writers/UParamValueBinder.h"
#include "writers/USqlCreator.h"

TEST(ParamValueBinder, EachFieldTypeTakesItsValue) {
  auto s = MakeStruct({{"i", ftInteger},
                       {"big", ftLargeint},
                       {"d", ftDateTime, "YYYY-MM-DD HH24:MI:SS.US"},
                       {"b", ftBoolean},
                       {"bin", ftBlob},
                       {"t", ftMemo, "", "none"}});
  TSqlCreator creator;
  creator.SetTableStruct(s.get());
  creator.Prepare();
  TParamValueBinder binder;
  binder.SetSqlCreator(&creator);
  struct Case {
    int index;
    TValueText value;
    TParamValueKind kind;
    std::string text;  // the bound text, or the decimal integer
  };
  const Case cases[] = {
      {0, "123", TParamValueKind::Integer, "123"},
      {0, " (42) ", TParamValueKind::Integer, "42"},
      {0, "-123456789", TParamValueKind::Text, "-123456789"},  // longer than nine with the sign
      {0, "", TParamValueKind::Null, ""},
      {0, "N/A", TParamValueKind::Null, ""},
      {0, "null", TParamValueKind::Null, ""},
      {0, std::nullopt, TParamValueKind::Null, ""},
      // Exact digits: no floating point between the text and the column.
      {1, "9223372036854775807", TParamValueKind::Text, "9223372036854775807"},
      {2, "1899-12-31", TParamValueKind::Text, "1899-12-31"},  // a date like any other
      {2, "(null)", TParamValueKind::Null, ""},                // no date at all
      {2, "2024-03-05 10:20:30.1234567", TParamValueKind::Text, "2024-03-05 10:20:30.123456"},
      {3, "yes", TParamValueKind::Boolean, "1"},
      {3, "n/a", TParamValueKind::Null, ""},
      {4, "0AFF", TParamValueKind::Bytes, std::string("\x0A\xFF", 2)},
      {5, "NONE", TParamValueKind::Null, ""},
      {5, "", TParamValueKind::Text, ""},
      {5, "(null)", TParamValueKind::Text, "(null)"},
      {5, "null", TParamValueKind::Text, "null"},
      {4, std::string("a\0b", 3), TParamValueKind::Bytes, std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    TUniParam param("p");
    binder.Bind(param, c.index, c.value, nullptr);
    SCOPED_TRACE(std::to_string(c.index) + ": " + c.value.value_or("NULL"));
    EXPECT_EQ(param.GetKind(), c.kind);
    if (c.kind == TParamValueKind::Null) {
      // A NULL keeps the field's type, so that the server reads it as a NULL of that type.
      EXPECT_EQ(param.GetDataType(), creator.FieldType(c.index));
    } else {
      EXPECT_EQ(param.AsValueText(), c.text);
    }
  }
  TUniParam param("p");
  EXPECT_THROW(binder.Bind(param, 0, std::string("12.5"), nullptr), EConvertError);
  // A text with U+0000 is refused rather than cut where the C strings below end.
  EXPECT_THROW(binder.Bind(param, 5, std::string("ab\0cd", 5), nullptr), EConvertError);
  std::string trace;
  binder.Bind(param, 2, std::string("2024-03-05 00:00:00"), &trace);
  EXPECT_EQ(trace, "d=>\"2024-03-05 00:00:00\"    ");
}

TEST(ParamValueBinder, TheNullRulesApplyOnlyWhenSwitchedOn) {
  auto s = MakeStruct({{"d", ftDate, "YYYY-MM-DD"},
                       {"ts", ftTimeStamp, "YYYY-MM-DD HH24:MI:SS.US"},
                       {"t", ftWideString}});
  TSqlCreator creator;
  creator.SetTableStruct(s.get());
  creator.Prepare();
  TParamValueBinder binder;
  binder.SetSqlCreator(&creator);
  struct Case {
    int index;
    std::string value;
    bool nullByDefault, nullWithRules;
  };
  const Case cases[] = {
      {0, "1900-01-01", false, true},
      {0, "1899-12-31", false, true},
      {1, "1900-01-01 00:00:00.0000000", false, true},
      {1, "1899-12-31T00:00:00", false, true},
      {1, "1900-01-01 00:00:00.0000001", false, false},
      {1, "1900-01-01 00:00:01", false, false},
      {2, "null", false, true},
      {2, "(null)", false, true},
      {2, "NULL", false, false},
  };
  for (bool rulesOn : {false, true}) {
    TNullRulesSetting::Override(rulesOn);
    for (const Case& c : cases) {
      TUniParam param("p");
      binder.Bind(param, c.index, c.value, nullptr);
      EXPECT_EQ(param.GetKind() == TParamValueKind::Null,
                rulesOn ? c.nullWithRules : c.nullByDefault)
          << c.value << (rulesOn ? " with the rules on" : " by default");
    }
  }
  TNullRulesSetting::Override(std::nullopt);
}
