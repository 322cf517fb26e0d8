// Every column type of both providers read back exactly as stored, run against the real PostgreSQL
// cluster and the TDS test server: the text and field type the layer gives for values at the
// edges of each type, and typed readings of some of them (exact decimals and money, all fraction
// digits, signed offsets, non-BMP text, binary bytes, NULL).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DacTestSupport.h"
#include "TestServices.h"
#include "dac/UUniError.h"
#include "dac/UUniQuery.h"

namespace {

// One column of the test table. Type goes into the create table statement and Literal into the
// insert. After the select, the field's AsString must equal Expected and GetDataType must equal
// FieldType. Expected is a std::string so binary values keep their embedded zero bytes and their
// length, for example std::string("\x0a\x0b\0\0", 4) for binary(4).
struct TEdgeValue {
  const char* Type;
  const char* Literal;   // SQL text of the stored value
  std::string Expected;  // AsString of the value read back
  TFieldType FieldType;
};

// The table holds one column "c<i>" for each edge value, then the provider's extra columns.
class TEdgeTable {
 public:
  // Only a reference to the vector is kept, so the vector must outlive this object. In the test it
  // refers to provider.Values, which lives in the static kProviders array.
  explicit TEdgeTable(const std::vector<TEdgeValue>& values) : FValues(values) {}
  // The column of the n-th edge value declared with this type.
  std::string Column(const std::string& type, int n = 0) const {
    // Finds the n-th declaration of a type by counting matches down with n--. For kPostgresValues,
    // Column("date", 1) first matches c14, where n drops from 1 to 0 and the test is false. It
    // then matches c15, where n is 0, and returns "c15". Type is a const char*, but comparing it
    // with a std::string compares the text.
    for (size_t i = 0; i < FValues.size(); ++i)
      if (FValues[i].Type == type && n-- == 0) return "c" + std::to_string(i);
    // When no value has the type, the test gets a non-fatal failure and "" is returned.
    // FieldByName then receives the empty name.
    ADD_FAILURE() << "no edge value of type " << type;
    return "";
  }

 private:
  const std::vector<TEdgeValue>& FValues;
};

// One parameter of the suite. ExtraColumns and ExtraValues start with ", " because they are
// appended straight after the last edge column and value. They must hold the same number of
// entries, in the same order. Each provider must declare a column "n" holding NULL, because the
// test reads FieldByName("n").IsNull().
struct TProviderTypes {
  std::string Provider;
  std::vector<TEdgeValue> Values;
  std::string ExtraColumns;  // declarations after the edge columns
  std::string ExtraValues;   // their values
  // Typed readings of the row, columns looked up by name.
  std::function<void(TUniQuery&, const TEdgeTable&)> CheckTypedReadings;
};

// Test names and failure messages name the provider.
void PrintTo(const TProviderTypes& provider, std::ostream* out) { *out << provider.Provider; }

// Values at the edges of each type, and the text the layer gives for them.
const std::vector<TEdgeValue> kPostgresValues = {
    {"smallint", "-32768", "-32768", ftSmallint},
    {"integer", "2147483647", "2147483647", ftInteger},
    {"bigint", "-9223372036854775808", "-9223372036854775808", ftLargeint},
    {"numeric(10,2)", "0.10", "0.10", ftBCD},
    {"numeric(38,10)", "-1234567890123456789012345678.0123456789",
     "-1234567890123456789012345678.0123456789", ftFMTBcd},
    {"numeric", "0.00000000000000000001", "0.00000000000000000001", ftFMTBcd},
    {"real", "1.1", "1.1", ftFloat},
    {"double precision", "0.1", "0.1", ftFloat},
    {"double precision", "1.7976931348623157e308", "1.7976931348623157e+308", ftFloat},
    {"boolean", "true", "1", ftBoolean},
    {"boolean", "false", "0", ftBoolean},
    {"text", "E'tab\\there ''q'' \\\\ 😀'", "tab\there 'q' \\ 😀", ftMemo},
    {"varchar(10)", "''", "", ftString},
    {"char(5)", "'ab'", "ab", ftFixedChar},
    {"date", "'0001-01-01'", "0001-01-01", ftDate},
    {"date", "'9999-12-31'", "9999-12-31", ftDate},
    {"time(6)", "'23:59:59.999999'", "23:59:59.999999", ftTime},
    {"timestamp(3)", "'2024-03-05 14:07:09.1'", "2024-03-05 14:07:09.100", ftDateTime},
    {"timestamp", "'2024-03-05 14:07:09'", "2024-03-05 14:07:09.000000", ftDateTime},
    {"timestamptz", "'2024-03-05 14:07:09.5+05:30'", "2024-03-05 08:37:09.500000 +00:00",
     ftTimeStampOffset},
    {"uuid", "'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11",
     ftGuid},
    {"jsonb", "'{\"a\": [1, 2]}'", "{\"a\": [1, 2]}", ftMemo},
    {"interval", "'1 day 02:00:00'", "1 day 02:00:00", ftString},
};

// Differences from PostgreSQL are intended here. char(5) reads back with its padding ("ab   ").
// binary(4) is filled with zero bytes up to the declared length. money 12.34 reads with four
// fraction digits ("12.3400"). Every text type reports a wide field type.
const std::vector<TEdgeValue> kSqlServerValues = {
    {"bit", "1", "1", ftBoolean},
    {"tinyint", "255", "255", ftWord},
    {"smallint", "-32768", "-32768", ftSmallint},
    {"int", "-2147483648", "-2147483648", ftInteger},
    {"bigint", "9223372036854775807", "9223372036854775807", ftLargeint},
    {"decimal(38,10)", "-1234567890123456789012345678.0123456789",
     "-1234567890123456789012345678.0123456789", ftFMTBcd},
    {"numeric(5,2)", "0.10", "0.10", ftBCD},
    {"money", "922337203685477.5807", "922337203685477.5807", ftCurrency},
    {"money", "-922337203685477.5808", "-922337203685477.5808", ftCurrency},
    {"money", "12.34", "12.3400", ftCurrency},
    {"smallmoney", "-0.0001", "-0.0001", ftCurrency},
    {"smallmoney", "214748.3647", "214748.3647", ftCurrency},
    {"float", "0.1", "0.1", ftFloat},
    {"float", "1.7976931348623157E+308", "1.7976931348623157e+308", ftFloat},
    {"real", "1.1", "1.1", ftFloat},
    {"date", "'0001-01-01'", "0001-01-01", ftDate},
    {"time(7)", "'23:59:59.9999999'", "23:59:59.9999999", ftTime},
    {"time(0)", "'12:00:00'", "12:00:00", ftTime},
    {"datetime", "'2024-03-05T14:07:09.997'", "2024-03-05 14:07:09.997", ftDateTime},
    {"datetime", "'1753-01-01T00:00:00'", "1753-01-01 00:00:00.000", ftDateTime},
    {"smalldatetime", "'2079-06-06T23:59:00'", "2079-06-06 23:59:00", ftDateTime},
    {"datetime2(7)", "'9999-12-31T23:59:59.9999999'", "9999-12-31 23:59:59.9999999", ftTimeStamp},
    {"datetime2(3)", "'2024-03-05T14:07:09.120'", "2024-03-05 14:07:09.120", ftTimeStamp},
    {"datetimeoffset(7)", "'2024-03-05T14:07:09.1234567-05:30'",
     "2024-03-05 14:07:09.1234567 -05:30", ftTimeStampOffset},
    {"datetimeoffset(0)", "'2024-01-01T00:30:00+14:00'", "2024-01-01 00:30:00 +14:00",
     ftTimeStampOffset},
    {"char(5)", "'ab'", "ab   ", ftWideString},
    {"nchar(3)", "N'é'", "é  ", ftWideString},
    {"varchar(10)", "''", "", ftWideString},
    {"nvarchar(20)", "N'😀 ü ''q'''", "😀 ü 'q'", ftWideString},
    {"varchar(max)", "'long'", "long", ftWideMemo},
    {"nvarchar(max)", "N'𝄞 clef'", "𝄞 clef", ftWideMemo},
    {"text", "'abc'", "abc", ftWideMemo},
    {"ntext", "N'ü'", "ü", ftWideMemo},
    {"binary(4)", "0x0A0B", std::string("\x0a\x0b\0\0", 4), ftVarBytes},
    {"varbinary(10)", "0x00FF", std::string("\x00\xff", 2), ftVarBytes},
    {"varbinary(max)", "0x01", "\x01", ftBlob},
    {"image", "0x02", "\x02", ftBlob},
    {"uniqueidentifier", "'6F9619FF-8B86-D011-B42D-00C04FC964FF'",
     "6F9619FF-8B86-D011-B42D-00C04FC964FF", ftGuid},
    {"xml", "'<a>1</a>'", "<a>1</a>", ftWideMemo},
};

// Typed readings go past what AsString shows. bytea column b must give exactly 3 bytes, including
// its leading zero byte. bigint must give INT64_MIN. numeric(38,10) must give all 38 digits as
// decimal text, more than a double holds. The session runs in UTC (see SetUp), so
// '14:07:09.5+05:30' reads as hour 8 with 500000000 ns. It has 6 fraction digits and keeps its
// offset.
void CheckPostgresReadings(TUniQuery& query, const TEdgeTable& table) {
  EXPECT_EQ(query.FieldByName("b").AsBytes(), std::string("\x00\xff\x0a", 3));
  EXPECT_EQ(query.FieldByName("b").GetDataType(), ftBlob);
  EXPECT_EQ(query.FieldByName(table.Column("bigint")).AsLargeInt(), INT64_MIN);
  EXPECT_EQ(query.FieldByName(table.Column("double precision")).AsFloat(), 0.1);
  EXPECT_EQ(query.FieldByName(table.Column("numeric(38,10)")).AsDecimalText(),
            "-1234567890123456789012345678.0123456789");
  TDateTimeParts parts = query.FieldByName(table.Column("timestamptz")).AsDateTimeParts();
  EXPECT_EQ(parts.Hour, 8);
  EXPECT_EQ(parts.Nanosecond, 500000000);
  EXPECT_EQ(parts.FractionDigits, 6);
  EXPECT_TRUE(parts.HasOffset);
  // Fixed-width text keeps its padding when asked to.
  query.Close();
  // The option is changed between Close and Open, so the reopened query reads the same row with
  // it. char(5) 'ab' then keeps its three blanks, while the default reading in kPostgresValues
  // gives "ab".
  query.Options.TrimFixedChar = false;
  query.Open();
  EXPECT_EQ(query.FieldByName(table.Column("char(5)")).AsString(), "ab   ");
}

// The largest money value has more significant digits than a double holds, so it is checked as
// decimal text. The datetimeoffset(7) fraction .1234567 is seven digits, so it becomes 123456700
// ns. The offset -05:30 is -5 × 60 - 30 = -330 minutes.
void CheckSqlServerReadings(TUniQuery& query, const TEdgeTable& table) {
  EXPECT_EQ(query.FieldByName(table.Column("money")).AsDecimalText(), "922337203685477.5807");
  TDateTimeParts parts = query.FieldByName(table.Column("datetimeoffset(7)")).AsDateTimeParts();
  EXPECT_EQ(parts.Nanosecond, 123456700);
  EXPECT_EQ(parts.FractionDigits, 7);
  EXPECT_EQ(parts.OffsetMinutes, -330);
}

// The PostgreSQL hex literal '\x00ff0a' stores the three bytes 00 ff 0a that CheckPostgresReadings
// expects in b. Each provider fills its extra column "n" with NULL.
const TProviderTypes kProviders[] = {
    {"PostgreSQL", kPostgresValues, ", b bytea, n text", ", '\\x00ff0a'::bytea, NULL",
     CheckPostgresReadings},
    {"SQL Server", kSqlServerValues, ", n nvarchar(5)", ", NULL", CheckSqlServerReadings},
};

class ProviderTypesTest : public ::testing::TestWithParam<TProviderTypes> {
 protected:
  void SetUp() override {
    Connection = OpenTestConnection(GetParam().Provider);
    // A provider whose connection cannot be opened is skipped rather than failed. TearDown then
    // finds Connection null and does nothing.
    if (!Connection) GTEST_SKIP_("no connection");
    if (GetParam().Provider == "PostgreSQL") {
      // The session's time zone decides how timestamptz values read back.
      Connection->Close();
      // The option is set while the connection is closed, so the reopened session starts in UTC.
      // The timestamptz literal then reads back as "2024-03-05 08:37:09.500000 +00:00".
      Connection->SpecificOptions().SetValue("TimeZone", "UTC");
      Connection->Open();
    }
    Table = UniqueTestName("dac_types");
  }
  void TearDown() override {
    // The drop runs only on a live connection. EUniError is swallowed so that a test that failed
    // before creating its table does not also fail in TearDown.
    if (Connection && Connection->Connected()) try {
        Connection->ExecSQL("drop table " + Table);
      } catch (const EUniError&) {
      }
  }
  std::unique_ptr<TUniConnection> Connection;
  std::string Table;
};

// Builds one table with a column for each edge value and inserts a single row holding every
// literal. Each column is then checked by name for its text and field type, followed by the
// provider's typed readings.
TEST_P(ProviderTypesTest, EveryTypeReadsBackExactlyAsStored) {
  const TProviderTypes& provider = GetParam();
  std::string columns, values;
  for (size_t i = 0; i < provider.Values.size(); ++i) {
    // Column i is named "c<i>", which is what FieldByName and TEdgeTable::Column look up. For i =
    // 0 this gives "c0 smallint", and for i = 1 it gives ", c1 integer".
    columns += (i ? ", c" : "c") + std::to_string(i) + " " + provider.Values[i].Type;
    values += std::string(i ? ", " : "") + provider.Values[i].Literal;
  }
  RunSql(*Connection, "create table " + Table + " (" + columns + provider.ExtraColumns + ")");
  RunSql(*Connection, "insert into " + Table + " values (" + values + provider.ExtraValues + ")");
  TUniQuery query(Connection.get());
  query.SetSQL("select * from " + Table);
  query.Open();
  // Without a row, every later field read would be meaningless, so the test stops here.
  ASSERT_FALSE(query.Eof());
  for (size_t i = 0; i < provider.Values.size(); ++i) {
    const TEdgeValue& edge = provider.Values[i];
    TUniField& field = query.FieldByName("c" + std::to_string(i));
    // The failure message names the declared type and the literal, because many types appear more
    // than once.
    EXPECT_EQ(field.AsString(), edge.Expected) << edge.Type << " " << edge.Literal;
    EXPECT_EQ(field.GetDataType(), edge.FieldType) << edge.Type;
  }
  EXPECT_TRUE(query.FieldByName("n").IsNull());
  // The TEdgeTable refers to provider.Values from kProviders, which outlives this call.
  provider.CheckTypedReadings(query, TEdgeTable(provider.Values));
}

INSTANTIATE_TEST_SUITE_P(Providers, ProviderTypesTest, ::testing::ValuesIn(kProviders),
                         [](const auto& info) {
                           // Parameter names must be plain identifiers, and "SQL Server" contains
                           // a space, so it becomes "SQLServer".
                           return info.param.Provider == "PostgreSQL" ? std::string("PostgreSQL")
                                                                      : std::string("SQLServer");
                         });

}  // namespace
