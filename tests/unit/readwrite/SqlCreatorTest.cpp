// The SQL creator: parameter names, statements, and values written inline.
#include <gtest/gtest.h>

#include "StructBuilder.h"
#include "platform/UPlatformError.h"
#include "writers/UNullRules.h"
#include "writers/USqlCreator.h"

namespace {

struct Creator {
  std::unique_ptr<TTableStruct> Struct;
  TSqlCreator Sql;
  explicit Creator(const std::vector<TTestField>& fields, const std::string& loadType = "Append",
                   const std::string& key = "")
      : Struct(MakeStruct(fields, loadType, key)) {
    Sql.SetTableStruct(Struct.get());
    Sql.Prepare();
  }
  std::string Value(int index, const TValueText& value) {
    std::string out;
    Sql.AppendValueSql(out, index, value);
    return out;
  }
};

}  // namespace

TEST(SqlCreator, ParameterNamesAreSanitisedAndMadeUnique) {
  Creator c({{"Order Date"},
             {"Order-Date"},
             {"Order.Date"},
             {std::string(40, 'x')},
             {"a,b=c"},
             {"Prénom"},
             {"cut/here"}});
  EXPECT_EQ(c.Sql.ParamName(0), "p_Order_Date_0");
  EXPECT_EQ(c.Sql.ParamName(1), "p_Order_Date_0_001");
  EXPECT_EQ(c.Sql.ParamName(2), "p_Order_Date_0_001_001");
  EXPECT_EQ(c.Sql.ParamName(3), "p_" + std::string(26, 'x') + "_0");
  EXPECT_EQ(c.Sql.ParamName(3).size(), 30u);
  // Characters the parameter parser would stop at must not end up in a name.
  EXPECT_EQ(c.Sql.ParamName(4), "p_a_b_c_0");
  EXPECT_EQ(c.Sql.ParamName(5), "p_Prénom_0");
  EXPECT_EQ(c.Sql.ParamName(6), "p_cut_0");
}

TEST(SqlCreator, StatementsOfTheLoadTypes) {
  Creator update({{"id", ftInteger}, {"name"}}, "Update", "id");
  EXPECT_EQ(update.Sql.WriteSql(),
            "update \"public\".\"t\" set \"name\"=:p_name_0\r\nwhere \"id\"=:p_id_0 ");
  Creator insert({{"a", ftInteger}, {"d", ftDateTime, "YYYY-MM-DD HH24:MI:SS"}});
  EXPECT_EQ(insert.Sql.WriteSql(),
            "insert into \"public\".\"t\" (\"a\",\"d\") \r\n"
            "  values (:p_a_0,to_timestamp(:p_d_0,'YYYY-MM-DD HH24:MI:SS')) ");
  EXPECT_EQ(insert.Sql.TruncateSql(), "truncate table \"public\".\"t\"");
  EXPECT_EQ(insert.Sql.DeleteSql(), "delete from \"public\".\"t\"");
  // An update without its key would change every row: it is never built.
  Creator keyless({{"id", ftInteger}, {"name"}}, "Update", "");
  EXPECT_THROW(keyless.Sql.WriteSql(), EQuillmoorError);
  Creator upsert({{"id", ftInteger}, {"name"}}, "Upsert", "id");
  EXPECT_EQ(upsert.Sql.WriteSql(),
            "WITH upsert AS (UPDATE \"public\".\"t\" SET \"name\"=:p_name_0 WHERE "
            "\"id\"=:p_id_0 RETURNING *)\r\nINSERT INTO \"public\".\"t\" (\"id\",\"name\") SELECT "
            ":p_id_0,:p_name_0 WHERE NOT EXISTS (SELECT * FROM upsert)");
}

TEST(SqlCreator, DatePatternsCarryFractionsAndOffsets) {
  Creator c({{"ms", ftDateTime, "YYYY-MM-DD HH24:MI:SS.MS"},
             {"us", ftDateTime, "YYYY-MM-DD HH24:MI:SS.US"},
             {"tz", ftTimeStampOffset, "YYYY-MM-DD HH24:MI:SS.US TZR"},
             {"auto", ftDateTime, "auto detect"}});
  EXPECT_EQ(c.Value(0, "2024-03-05 14:07:09.003"),
            "to_timestamp('2024-03-05 14:07:09.003','YYYY-MM-DD HH24:MI:SS.MS')");
  // to_timestamp reads six fraction digits; a seventh would make it fail.
  EXPECT_EQ(c.Value(1, "2024-03-05 14:07:09.1234567"),
            "to_timestamp('2024-03-05 14:07:09.123456','YYYY-MM-DD HH24:MI:SS.US')");
  EXPECT_EQ(c.Value(2, "2024-03-05 14:07:09.1234567 -05:30"),
            "to_timestamp('2024-03-05 14:07:09.123456 -05:30','YYYY-MM-DD HH24:MI:SS.US "
            "TZH:TZM')");
  // Without a sampled format the server reads the ISO text itself, fraction and offset
  // included (cut to microseconds, never rounded into the next day); another shape is decoded
  // by the format detected from the value.
  EXPECT_EQ(c.Value(3, "2024-03-05 14:07:09"), "'2024-03-05 14:07:09'");
  EXPECT_EQ(c.Value(3, "2024-03-05 23:59:59.9999999 -05:30"),
            "'2024-03-05 23:59:59.999999 -05:30'");
  EXPECT_EQ(c.Value(3, "20240305"), "'2024-03-05 00:00:00.000'");
  EXPECT_THROW(c.Value(3, "no date"), EConvertError);
  Creator none({{"tm", ftTime}});
  EXPECT_EQ(none.Value(0, "23:59:59.9999999"), "'23:59:59.999999'");
}

TEST(SqlCreator, ValuesWrittenInline) {
  Creator c({{"flag", ftBoolean},
             {"amount", ftBCD},
             {"day", ftDate, "YYYY-MM-DD"},
             {"name", ftWideString},
             {"bytes", ftBlob},
             {"code", ftWideString, "", "NONE"}});
  struct Case {
    int index;
    TValueText value;
    std::string sql;
  };
  const Case cases[] = {
      {0, "yes", "True"},
      {0, "0", "False"},
      {0, "", "null"},
      {1, "(12)", "12"},
      {1, "n/a", "null"},
      {1, "-12.50", "-12.50"},
      {1, std::nullopt, "null"},
      // Anything but a plain number goes quoted: the server refuses it instead of running it.
      {1, "1); drop table t; --", "'1); drop table t; --'"},
      {2, "1900-01-01", "to_timestamp('1900-01-01','YYYY-MM-DD')"},  // the null rules are off
      {2, "", "null"},
      {2, std::nullopt, "null"},
      {2, "0001-01-01", "to_timestamp('0001-01-01','YYYY-MM-DD')"},
      {3, "O'Brien", "'O''Brien'"},
      {3, "x'&y", "'x''&y'"},
      {3, "", "''"},
      {3, std::nullopt, "null"},
      {3, "null", "'null'"},
      {3, "(null)", "'(null)'"},
      {3, "NULL", "'NULL'"},
      {3, "a\\b :p_code_0", "'a\\b :p_code_0'"},
      {4, "0AFF00", "E'\\\\x0AFF00'"},
      {5, "none", "null"},
      {5, "nothing", "'nothing'"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(c.Value(k.index, k.value), k.sql) << k.index << ": " << k.value.value_or("NULL");
  // A text with U+0000 is refused, never cut; bytes are bytes.
  EXPECT_THROW(c.Value(3, std::string("ab\0cd", 5)), EConvertError);
  EXPECT_EQ(c.Value(4, std::string("a\0", 2)), "E'\\\\x6100'");
}

TEST(SqlCreator, FirstValueOfAColumnDecidesItsNumberKind) {
  Creator c({{"n", ftFloat}});
  EXPECT_EQ(c.Value(0, "1,5"), "1.5");
  EXPECT_EQ(c.Value(0, "1.234,5"), "1234.5");
  Creator plain({{"n", ftFloat}});
  EXPECT_EQ(plain.Value(0, "1.5"), "1.5");
  EXPECT_EQ(plain.Value(0, "1,234"), "1234");
}

TEST(SqlCreator, ReplacingAParameterTouchesOnlyThatParameter) {
  Creator c({{"Order Date", ftWideString},
             {"Order-Date", ftWideString},
             {"d", ftDateTime, "YYYY-MM-DD"}});
  std::string sql = c.Sql.WriteSql();
  // The first value holds the second parameter's marker; the marker of the first is the start
  // of the second's name.
  sql = c.Sql.ReplaceParamWithValue(sql, 0, ":p_Order_Date_0_001");
  sql = c.Sql.ReplaceParamWithValue(sql, 1, "second");
  sql = c.Sql.ReplaceParamWithValue(sql, 2, "-");
  EXPECT_EQ(sql,
            "insert into \"public\".\"t\" (\"Order Date\",\"Order-Date\",\"d\") \r\n"
            "  values (':p_Order_Date_0_001','second',null) ");
}

TEST(SqlCreator, NullTextsAndNullDates) {
  struct Case {
    std::string text;
    bool nullByDefault, nullWithRules;
  };
  const Case cases[] = {
      // Texts that are no date at all.
      {"", true, true},
      {"n/a", true, true},
      {"NULL", true, true},
      {"(null)", true, true},
      // The null dates, in the shapes of every date type, only with the rules.
      {"1899-12-31", false, true},
      {"1900-01-01", false, true},
      {"1899-12-31 00:00:00", false, true},
      {"1899-12-31 00:00", false, true},
      {"1900-01-01 00:00:00.000", false, true},
      {"1900-01-01 00:00:00.0000000", false, true},
      {"1900-01-01T00:00:00", false, true},
      {"1900-01-01 00:00:00.0000000 +00:00", false, true},
      {"1900-01-01 00:00:00Z", false, true},
      // Not midnight, not at offset zero, another day.
      {"1900-01-01 00:00:00.0000001", false, false},
      {"1900-01-01 00:00:01", false, false},
      {"1900-01-01 00:00:00.0000000 -05:00", false, false},
      {"1900-01-02", false, false},
      {"2024-01-01", false, false},
  };
  for (bool rulesOn : {false, true}) {
    TNullRulesSetting::Override(rulesOn);
    for (const Case& c : cases)
      EXPECT_EQ(TSqlCreator::IsNullDateText(c.text), rulesOn ? c.nullWithRules : c.nullByDefault)
          << c.text << (rulesOn ? " with the rules on" : " by default");
  }
  TNullRulesSetting::Override(true);
  Creator rules({{"d", ftDate, "YYYY-MM-DD"}, {"t", ftWideString}});
  EXPECT_EQ(rules.Value(0, "1900-01-01"), "null");
  EXPECT_EQ(rules.Value(1, "(null)"), "null");
  EXPECT_EQ(rules.Value(1, "NULL"), "'NULL'");
  TNullRulesSetting::Override(std::nullopt);
  Creator c({{"a", ftWideString, "", "N/A"}});
  EXPECT_TRUE(c.Sql.IsNullMarker("A", std::string("n/a")));
  EXPECT_FALSE(c.Sql.IsNullMarker("a", std::nullopt));
  EXPECT_FALSE(c.Sql.IsNullMarker("a", std::string("x")));
}

TEST(SqlCreator, ClassifiesFieldsByType) {
  Creator c({{"t", ftMemo}, {"b", ftBlob}, {"n", ftLargeint}, {"d", ftTime}, {"g", ftGuid}});
  EXPECT_TRUE(c.Sql.IsLobField("t"));
  EXPECT_TRUE(c.Sql.IsLobField("b"));
  EXPECT_TRUE(c.Sql.HasBinaryLob());
  EXPECT_TRUE(c.Sql.IsNumericField("n"));
  EXPECT_TRUE(c.Sql.IsDateField("D"));
  EXPECT_FALSE(c.Sql.IsNumericField("g"));
  Creator text({{"t", ftMemo}});
  EXPECT_FALSE(text.Sql.HasBinaryLob());
}

TEST(SqlCreator, DecodesDatesByTheFieldsFormatOrTheFirstValuesFormat) {
  Creator c({{"configured", ftDateTime, "DD/MM/YYYY"}, {"detected", ftDateTime}});
  TDateTimeParts day = c.Sql.DecodeDate(0, "05/03/2024");
  EXPECT_EQ(day.Year, 2024);
  EXPECT_EQ(day.Month, 3);
  EXPECT_EQ(day.Day, 5);
  TDateTimeParts first = c.Sql.DecodeDate(1, "2024-03-05 10:20:30.5");
  EXPECT_EQ(first.Hour, 10);
  EXPECT_EQ(first.Nanosecond, 500000000);
  // The first value's format stays the column's: a later text of another shape does not fit.
  EXPECT_THROW(c.Sql.DecodeDate(1, "03/05/2024"), EConvertError);
}
