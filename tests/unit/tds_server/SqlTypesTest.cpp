// Value conversion with SQL Server's rules: datetime ticks, rounding, padding, ranges, errors.
#include <gtest/gtest.h>

#include "SqlError.h"
#include "SqlTypes.h"

namespace tds {
namespace {

// Records a failure for type text that does not parse and returns a default SqlType, so the
// calling case keeps running.
SqlType Type(const char* text) {
  auto t = ParseSqlTypeText(text);
  EXPECT_TRUE(t.has_value()) << text;
  return t.value_or(SqlType{});
}

// Converts text as if it were inserted into a column of the given type, then renders the stored
// value back as text: integers in decimal, exact numerics through DecimalText at the type's scale,
// anything else through its string.
std::string Stored(const char* type, const std::string& text) {
  // The last argument names the column, and the conversion errors carry it.
  Value v = ConvertToType(Value::String(text), Type(type), "table 't', column 'c'");
  if (v.K == Value::Kind::Int) return std::to_string(v.I);
  if (v.K == Value::Kind::Real || v.K == Value::Kind::Text) {
    SqlType t = Type(type);
    // money is rendered with four decimal places instead of t.Scale.
    if (t.IsExactNumeric()) return DecimalText(v, t.Id == TypeId::Money ? 4 : t.Scale);
  }
  return v.S;
}

// Returns the SqlError number that the conversion throws, or 0 when it succeeds, so a value that
// is wrongly accepted shows up as 0 in the failure.
int ErrorOf(const char* type, const std::string& text) {
  try {
    ConvertToType(Value::String(text), Type(type), "table 't', column 'c'");
  } catch (const SqlError& e) {
    return e.Number;
  }
  return 0;
}

struct Case {
  const char* Type;
  std::string Input;
  std::string Expected;
};

TEST(SqlTypes, StoresValuesAsSqlServerDoes) {
  // datetime rounds to 1/300-second ticks, for example .001 s is 0.3 ticks and rounds to 0, giving
  // .000; .002 is 0.6 ticks and rounds to 1 tick (.00333), shown as .003; .005 is 1.5 ticks and
  // rounds to 2 (.00667), shown as .007; .999 is 299.7 ticks and rounds to 300, a whole second,
  // which carries into the next year. smalldatetime rounds seconds to the minute, with 29.998
  // staying and 29.999 going up.
  const Case cases[] = {
      // datetime keeps 1/300-second ticks and shows them as .000, .003, .007
      {"datetime", "2024-01-01 10:00:00.003", "2024-01-01 10:00:00.003"},
      {"datetime", "2024-01-01 10:00:00.001", "2024-01-01 10:00:00.000"},
      {"datetime", "2024-01-01 10:00:00.002", "2024-01-01 10:00:00.003"},
      {"datetime", "2024-01-01 10:00:00.005", "2024-01-01 10:00:00.007"},
      {"datetime", "2024-12-31 23:59:59.999", "2025-01-01 00:00:00.000"},
      {"datetime", "20240305", "2024-03-05 00:00:00.000"},
      {"smalldatetime", "2024-03-05 14:07:29.998", "2024-03-05 14:07:00"},
      {"smalldatetime", "2024-03-05 14:07:29.999", "2024-03-05 14:08:00"},
      {"datetime2(3)", "2024-03-05 14:07:09.1234567", "2024-03-05 14:07:09.123"},
      {"datetime2(0)", "2024-03-05 23:59:59.5", "2024-03-06 00:00:00"},
      {"datetime2", "0001-01-01", "0001-01-01 00:00:00.0000000"},
      {"datetime2", "9999-12-31 23:59:59.9999999", "9999-12-31 23:59:59.9999999"},
      {"datetimeoffset(3)", "2024-03-05T14:07:09.1239-05:30", "2024-03-05 14:07:09.124 -05:30"},
      {"date", "9999-12-31", "9999-12-31"},
      {"time(4)", "13:45:30.12345", "13:45:30.1235"},
      {"decimal(10,2)", "12.345", "12.35"},
      {"decimal(10,2)", "-12.345", "-12.35"},
      {"decimal(38,0)", "99999999999999999999999999999999999999",
       "99999999999999999999999999999999999999"},
      {"numeric(38,10)", "1234567890123456789012345678.9012345678",
       "1234567890123456789012345678.9012345678"},
      {"money", "-922337203685477.5808", "-922337203685477.5808"},
      {"int", " -2147483648 ", "-2147483648"},
      {"bit", "true", "1"},
      {"char(5)", "ab", "ab   "},
      {"varchar(3)", "abc   ", "abc"},
      {"varchar(10)", "\xE2\x82\xAC caf\xC3\xA9", "\xE2\x82\xAC caf\xC3\xA9"},
      {"varchar(10)", "\xF0\x9F\x98\x80", "??"},
      {"nvarchar(3)", "a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
      {"uniqueidentifier", "6f9619ff-8b86-d011-b42d-00c04fc964ff",
       "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
  };
  // Each failure names the type and the input.
  for (const auto& c : cases)
    EXPECT_EQ(Stored(c.Type, c.Input), c.Expected) << c.Type << " " << c.Input;
}

TEST(SqlTypes, RefusesValuesOutsideTheType) {
  // Each row holds an input the type cannot hold and the SqlError number that ConvertToType must
  // throw for it.
  struct Refused {
    const char* Type;
    const char* Input;
    int Number;
  };
  // The inputs reach past a range, carry stray characters, use an exponent where a decimal is
  // wanted, name a day that does not exist, or are too long for a declared length.
  const Refused cases[] = {
      {"int", "2147483648", 8115},         {"tinyint", "-1", 8115},
      {"smallint", "32768", 8115},         {"decimal(5,2)", "1234.5", 8115},
      {"smallmoney", "214748.3648", 8115}, {"int", "12x", 245},
      {"decimal(10,2)", "1e5", 8114},      {"float", "abc", 8114},
      {"datetime", "1752-12-31", 242},     {"smalldatetime", "2079-06-07", 242},
      {"date", "2024-02-30", 241},         {"datetime2", "not a date", 241},
      {"varchar(3)", "abcd", 2628},        {"nvarchar(2)", "a\xF0\x9F\x98\x80", 2628},
      {"varbinary(2)", "abc", 2628},       {"uniqueidentifier", "xyz", 8169},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf(c.Type, c.Input), c.Number) << c.Type << " " << c.Input;
}

TEST(SqlTypes, DateFormatOrdersNumericDatesOnly) {
  // The Expected member being empty stands for a refusal, so one table holds both accepted and
  // refused inputs.
  struct DateCase {
    DateOrder Order;
    const char* Input;
    const char* Expected;  // stored datetime, or empty when the text is no date in that order
  };
  // The order decides only all-numeric dates: "06/12/91" is June 12 under MDY and December 6 under
  // DMY, while ISO and month-name forms read the same under any order. Two-digit years 49 and 50
  // fall in 2049 and 1950, and a first field of 13 cannot be a month under MDY.
  const DateCase cases[] = {
      {DateOrder::MDY, "06/12/91", "1991-06-12 00:00:00.000"},
      {DateOrder::DMY, "06/12/91", "1991-12-06 00:00:00.000"},
      {DateOrder::YMD, "91.06.12", "1991-06-12 00:00:00.000"},
      {DateOrder::YDM, "91-12-06", "1991-06-12 00:00:00.000"},
      {DateOrder::MYD, "6/1991/12", "1991-06-12 00:00:00.000"},
      {DateOrder::DYM, "12/91/6", "1991-06-12 00:00:00.000"},
      {DateOrder::MDY, "12/31/49 23:59:59.997", "2049-12-31 23:59:59.997"},
      {DateOrder::MDY, "1/1/50", "1950-01-01 00:00:00.000"},
      {DateOrder::DMY, "2024-03-04", "2024-03-04 00:00:00.000"},  // ISO forms ignore the order
      {DateOrder::DMY, "20240304 10:00", "2024-03-04 10:00:00.000"},
      {DateOrder::MDY, "Jun 12 1991 3:04PM", "1991-06-12 15:04:00.000"},
      {DateOrder::DMY, "12 June, 91", "1991-06-12 00:00:00.000"},
      {DateOrder::MDY, "13/06/91", ""},
      {DateOrder::DMY, "06/13/91", ""},
      {DateOrder::MDY, "02/30/2000", ""},
      {DateOrder::MDY, "06/12/991", ""},
  };
  for (const auto& c : cases) {
    // The order is kept per thread and stays set after the case, so each case sets its own.
    SetThreadDateOrder(c.Order);
    // An empty Expected means the text must be refused with error 241.
    if (*c.Expected)
      EXPECT_EQ(Stored("datetime", c.Input), c.Expected) << c.Input;
    else
      EXPECT_EQ(ErrorOf("datetime", c.Input), 241) << c.Input;
  }
  // Restores MDY so the last case's order does not carry into later tests on this thread.
  SetThreadDateOrder(DateOrder::MDY);
  EXPECT_EQ(ParseDateOrder("DMY"), DateOrder::DMY);
  // An unknown order name gives an empty result instead of falling back to a default.
  EXPECT_FALSE(ParseDateOrder("xyz"));
}

TEST(SqlTypes, ConvertStylesOfDatesAndTimes) {
  struct StyleCase {
    const char* Type;
    const char* Value;
    int Style;
    const char* Expected;
  };
  // Style 126 leaves out a zero fraction for datetime, but datetime2(7) keeps all seven digits;
  // style 127 writes a zero offset as Z; style 114 puts a colon before the milliseconds.
  const StyleCase cases[] = {
      {"datetime", "2024-01-02 03:04:05.123", 126, "2024-01-02T03:04:05.123"},
      {"datetime", "2024-01-02 03:04:05", 126, "2024-01-02T03:04:05"},
      {"datetime2(7)", "2024-01-02 03:04:05.1234567", 126, "2024-01-02T03:04:05.1234567"},
      {"datetime2(0)", "2024-01-02 03:04:05", 126, "2024-01-02T03:04:05"},
      {"date", "2024-02-03", 126, "2024-02-03"},
      {"datetimeoffset(7)", "2024-01-02 03:04:05.123 +05:30", 127,
       "2024-01-02T03:04:05.1230000+05:30"},
      {"datetimeoffset(3)", "2024-01-02 03:04:05.5 -00:00", 127, "2024-01-02T03:04:05.500Z"},
      {"time(7)", "12:34:56.789", 114, "12:34:56:789"},
      {"datetime", "2024-01-02 03:04:05.123", 114, "03:04:05:123"},
      {"datetime", "2024-01-02 03:04:05.123", 120, "2024-01-02 03:04:05"},
      {"datetime", "2024-01-02 03:04:05.123", 112, "20240102"},
  };
  for (const auto& c : cases) {
    // The text is first stored in the source type, so ConvertWithStyle formats a rounded stored
    // value and not the raw input.
    Value stored = ConvertToType(Value::String(c.Value), Type(c.Type));
    EXPECT_EQ(ConvertWithStyle(stored, Type("varchar(40)"), c.Style).S, c.Expected)
        << c.Type << " " << c.Style;
  }
}

TEST(SqlTypes, ParsesDeclarationsWithSqlServerDefaults) {
  // Types written without arguments take their defaults, the type names come back in lower case,
  // float(24) becomes real and rowversion becomes timestamp.
  EXPECT_EQ(TypeDeclaration(Type("varchar")), "varchar(1)");
  EXPECT_EQ(TypeDeclaration(Type("decimal")), "decimal(18,0)");
  EXPECT_EQ(TypeDeclaration(Type("datetime2")), "datetime2(7)");
  EXPECT_EQ(TypeDeclaration(Type("float(24)")), "real");
  EXPECT_EQ(TypeDeclaration(Type("NVARCHAR(MAX)")), "nvarchar(max)");
  EXPECT_EQ(TypeDeclaration(Type("rowversion")), "timestamp");
  // The storage form of a declaration must read back to an equal type, (max) included.
  EXPECT_EQ(ParseStorageDeclaration(StorageDeclaration(Type("varbinary(max)"))),
            Type("varbinary(max)"));
  // An oversized length, a precision past 38 and an unsupported type name all fail to parse
  // instead of being clamped.
  EXPECT_FALSE(ParseSqlTypeText("nvarchar(5000)").has_value());
  EXPECT_FALSE(ParseSqlTypeText("decimal(39,2)").has_value());
  EXPECT_FALSE(ParseSqlTypeText("geography").has_value());
}

TEST(SqlTypes, CatalogFactsMatchSqlServer) {
  TypeFacts n = FactsOf(Type("nvarchar(max)"));
  // A (max) type reports -1 for both its character length and its byte length.
  EXPECT_EQ(n.CharMaxLength, -1);
  EXPECT_EQ(n.MaxLength, -1);
  TypeFacts d = FactsOf(Type("decimal(18,2)"));
  EXPECT_EQ(d.NumericPrecision, 18);
  EXPECT_EQ(d.NumericScale, 2);
  // A precision of 18 needs 9 bytes of storage.
  EXPECT_EQ(d.MaxLength, 9);
  TypeFacts nc = FactsOf(Type("nchar(10)"));
  EXPECT_EQ(nc.CharMaxLength, 10);
  // nchar takes two bytes per character, so 10 characters need 20 bytes.
  EXPECT_EQ(nc.CharOctetLength, 20);
  EXPECT_FALSE(FactsOf(Type("bit")).NumericPrecision.has_value());
  EXPECT_EQ(FactsOf(Type("datetime2(3)")).MaxLength, 7);
}

}  // namespace
}  // namespace tds
