// The native style's type table and default translation, held against PostgreSQL itself: each
// SQL Server type's PostgreSQL type is the one the server creates, and it stores the source
// type's extreme values unchanged; each translated default is taken by the server and gives a new
// row the source's value, while defaults without translation are left out.
#include <gtest/gtest.h>

#include "PgTestDatabase.h"
#include "platform/UStrings.h"
#include "schema/UNativeDefault.h"
#include "schema/UNativeTypeMap.h"

namespace {

// An empty Created marks a type with no PostgreSQL form: NativePostgresType must give "" and no
// values are tried.
struct TTypeCase {
  std::string SqlServer;  // the type as the SQL Server dictionary describes it
  std::string Created;    // format_type of the created column ("" when refused)
  // The source's extreme values as the writer sends them, each with the text PostgreSQL gives
  // back (empty: the same text).
  std::vector<std::pair<std::string, std::string>> Values;
};

// Doubles each single quote, so O'Brien becomes 'O''Brien'.
std::string Quoted(const std::string& value) { return "'" + ReplaceAll(value, "'", "''") + "'"; }

const std::vector<TTypeCase>& TypeCases() {
  // The list is built once, on the first call, and its values are the ends of each source range.
  // tinyint needs smallint for 255, since PostgreSQL has no one-byte integer, and time(7) and
  // datetime2(7) map to precision 6, so their values carry six digits. In UTC, 0001-01-01
  // 00:00:00+14:00 is 0000-12-31 10:00, which PostgreSQL shows as 0001-12-31 10:00:00+00 BC
  // because it has no year 0. Likewise 9999-12-31 23:59:59.999999-14:00 runs into year 10000.
  static const std::vector<TTypeCase> cases = {
      {"bit", "boolean", {{"1", "t"}, {"0", "f"}}},
      {"tinyint", "smallint", {{"0", ""}, {"255", ""}}},
      {"smallint", "smallint", {{"-32768", ""}, {"32767", ""}}},
      {"int", "integer", {{"-2147483648", ""}, {"2147483647", ""}}},
      {"bigint", "bigint", {{"-9223372036854775808", ""}, {"9223372036854775807", ""}}},
      {"decimal(38,10)",
       "numeric(38,10)",
       {{"-9999999999999999999999999999.9999999999", ""}, {"0.0000000001", ""}}},
      {"numeric(5,4)", "numeric(5,4)", {{"0.9999", ""}, {"-0.0001", ""}}},
      {"decimal(38,0)", "numeric(38,0)", {{"99999999999999999999999999999999999999", ""}}},
      {"money", "numeric(19,4)", {{"-922337203685477.5808", ""}, {"922337203685477.5807", ""}}},
      {"smallmoney", "numeric(10,4)", {{"-214748.3648", ""}, {"214748.3647", ""}}},
      {"float",
       "double precision",
       {{"1.7976931348623157e+308", ""}, {"2.2250738585072014e-308", ""}, {"0.1", ""}}},
      {"real", "real", {{"3.4028235e+38", ""}, {"1.1754944e-38", ""}}},
      {"date", "date", {{"0001-01-01", ""}, {"9999-12-31", ""}}},
      {"time(7)", "time(6) without time zone", {{"23:59:59.999999", ""}, {"00:00:00", ""}}},
      {"time(0)", "time(0) without time zone", {{"12:34:56", ""}}},
      {"datetime",
       "timestamp(3) without time zone",
       {{"1753-01-01 00:00:00", ""}, {"9999-12-31 23:59:59.997", ""}}},
      {"datetime2(7)",
       "timestamp(6) without time zone",
       {{"0001-01-01 00:00:00", ""}, {"9999-12-31 23:59:59.999999", ""}}},
      {"datetime2(3)", "timestamp(3) without time zone", {{"2024-02-29 12:34:56.123", ""}}},
      {"datetime2", "timestamp(6) without time zone", {{"2024-02-29 12:34:56.123456", ""}}},
      {"smalldatetime",
       "timestamp(0) without time zone",
       {{"1900-01-01 00:00:00", ""}, {"2079-06-06 23:59:00", ""}}},
      {"datetimeoffset(7)",
       "timestamp(6) with time zone",
       {{"0001-01-01 00:00:00+14:00", "0001-12-31 10:00:00+00 BC"},
        {"9999-12-31 23:59:59.999999-14:00", "10000-01-01 13:59:59.999999+00"}}},
      {"datetimeoffset(0)",
       "timestamp(0) with time zone",
       {{"2024-03-01 00:00:00-05:30", "2024-03-01 05:30:00+00"}}},
      {"char(10)", "character(10)", {{"ZZZZZZZZZZ", ""}, {"a         ", ""}}},
      {"nchar(3)", "character(3)", {{"日本語", ""}}},
      {"varchar(100)", "character varying(100)", {{std::string(100, 'z'), ""}}},
      {"nvarchar(4000)", "character varying(4000)", {{"Ελληνικά 𝄞 😀", ""}}},
      {"varchar(MAX)", "text", {{std::string(100000, 'x'), ""}}},
      {"nvarchar(MAX)", "text", {{"Ω and more", ""}}},
      {"text", "text", {{"line1\r\nline2", ""}}},
      {"ntext", "text", {{"многострочный", ""}}},
      {"binary", "bytea", {{"\\xffffffff", ""}}},
      {"varbinary(50)", "bytea", {{"\\x00", ""}}},
      {"varbinary(MAX)", "bytea", {{"\\x89504e470d0a1a0a", ""}}},
      {"image", "bytea", {{"\\x01", ""}}},
      {"timestamp", "bytea", {{"\\x00000000000007d1", ""}}},
      {"uniqueidentifier",
       "uuid",
       {{"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "ffffffff-ffff-ffff-ffff-ffffffffffff"},
        {"A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"}}},
      {"xml", "xml", {{"<note lang=\"ja\">こんにちは</note>", ""}}},
      // No PostgreSQL type holds these values as they are.
      {"sql_variant", "", {}},
      {"geography", "", {}},
      {"geometry", "", {}},
      {"hierarchyid", "", {}},
  };
  return cases;
}

}  // namespace

TEST(NativeTypes, EveryTypeHoldsTheSourceValuesUnchanged) {
  TPgTestDatabase db;
  // Without a server the test returns early and counts as passed.
  if (!db.Connected()) return;
  std::string schema = db.CreateSchema("native_types");
  // UTC fixes the offset that timestamptz values are shown with, so the expected texts end in +00.
  db.Exec("set timezone = 'UTC'");
  // With extra_float_digits at 3, float and real values print enough digits to read back as the
  // same number, so 0.1 and the range limits can be compared as text.
  db.Exec("set extra_float_digits = 3");
  // n numbers the created tables only, and refused types take no table.
  int n = 0;
  for (const TTypeCase& c : TypeCases()) {
    std::string type = NativePostgresType(c.SqlServer);
    if (c.Created.empty()) {
      EXPECT_EQ(type, "") << c.SqlServer << " has no faithful form and is refused";
      continue;
    }
    ASSERT_NE(type, "") << c.SqlServer;
    // Each type gets its own table t0, t1 and so on in the test schema, with column n keying each
    // value's row.
    std::string table = "\"" + schema + "\".t" + std::to_string(n++);
    ASSERT_EQ(db.ErrorOf("create table " + table + " (n int, c " + type + ")"), "")
        << c.SqlServer << " -> " << type;
    // format_type with the column's modifier gives the full declared type, such as timestamp(3)
    // without time zone, so a lost precision shows.
    EXPECT_EQ(db.QueryValue("select format_type(atttypid, atttypmod) from pg_attribute where "
                            "attrelid = '" +
                            table + "'::regclass and attname = 'c'"),
              c.Created)
        << c.SqlServer;
    for (size_t i = 0; i < c.Values.size(); ++i) {
      const auto& [value, shown] = c.Values[i];
      std::string where = c.SqlServer + " value " + value.substr(0, 40);
      // Each value goes in as a quoted literal, so the type's own input routine must accept the
      // source's extreme form.
      ASSERT_EQ(db.ErrorOf("insert into " + table + " values (" + std::to_string(i) + ", " +
                           Quoted(value) + ")"),
                "")
          << where;
      // The type's own output, which keeps the blanks that pad a char(n).
      EXPECT_EQ(db.QueryValue("select c from " + table + " where n = " + std::to_string(i)),
                shown.empty() ? value : shown)
          << where;
    }
  }
}

namespace {

// Each case ties one catalog default to one column type, since the same default may be kept on one
// type and left out on another, as with (getdate()) on timestamp(3) versus varchar(30).
struct TDefaultCase {
  std::string Catalog;     // the default as SQL Server's catalog gives it
  std::string Type;        // the native column type
  std::string Expression;  // the translation; "" when left out
  std::string Stored;      // what a new row holds as text; "*" for "a value" (a clock, a uuid)
};

const std::vector<TDefaultCase>& DefaultCases() {
  // The list is built once, on the first call. Literals lose the N prefix and the double
  // parentheses, and numerics read back at the column's scale, so 1.5 in numeric(5,2) gives 1.50.
  // Among the cases left out are 100000 for smallint, text too long for varchar(3) and texts a
  // date cannot read.
  static const std::vector<TDefaultCase> cases = {
      {"((0))", "integer", "0", "0"},
      {"((-1))", "smallint", "-1", "-1"},
      {"((1.5))", "numeric(5,2)", "1.5", "1.50"},
      {"((0))", "numeric(19,4)", "0", "0.0000"},
      {"((1))", "boolean", "true", "true"},
      {"((0))", "boolean", "false", "false"},
      {"(N'Nederland')", "varchar(40)", "'Nederland'", "Nederland"},
      {"('O''Brien')", "varchar(20)", "'O''Brien'", "O'Brien"},
      {"('')", "text", "''", ""},
      {"('A')", "char(1)", "'A'", "A"},
      {"(0x0102)", "bytea", "'\\x0102'", "\\x0102"},
      {"('2000-01-01')", "date", "'2000-01-01'", "2000-01-01"},
      {"('2000-01-01T10:20:30.5')", "timestamp(3)", "'2000-01-01T10:20:30.5'",
       "2000-01-01 10:20:30.5"},
      {"('12:30')", "time(6)", "'12:30'", "12:30:00"},
      {"('00000000-0000-0000-0000-00000000ABCD')", "uuid", "'00000000-0000-0000-0000-00000000abcd'",
       "00000000-0000-0000-0000-00000000abcd"},
      {"(getdate())", "timestamp(3)", "CURRENT_TIMESTAMP", "*"},
      {"(sysdatetime())", "timestamp(6)", "CURRENT_TIMESTAMP", "*"},
      {"(sysdatetimeoffset())", "timestamptz(6)", "CURRENT_TIMESTAMP", "*"},
      {"(getutcdate())", "timestamp(3)", "(now() AT TIME ZONE 'utc')", "*"},
      {"(getdate())", "date", "CURRENT_DATE", "*"},
      {"(newid())", "uuid", "gen_random_uuid()", "*"},
      {"(newsequentialid())", "uuid", "gen_random_uuid()", "*"},
      // Left out: no translation, or not a value of the column's type.
      {"(NULL)", "integer", "", ""},
      {"(suser_sname())", "varchar(20)", "", ""},
      {"(CONVERT([bit],(0)))", "boolean", "", ""},
      {"((100000))", "smallint", "", ""},
      {"('too long')", "varchar(3)", "", ""},
      {"('abc')", "date", "", ""},
      {"('01/02/2000')", "date", "", ""},  // read differently under each DateStyle
      {"(getdate())", "varchar(30)", "", ""},
      {"(newid())", "char(36)", "", ""},
      {"('maybe')", "boolean", "", ""},
  };
  return cases;
}

}  // namespace

TEST(NativeTypes, DefaultsAreTranslatedOrLeftOut) {
  TPgTestDatabase db;
  if (!db.Connected()) return;
  std::string schema = db.CreateSchema("native_defaults");
  int n = 0;
  for (const TDefaultCase& c : DefaultCases()) {
    std::string where = c.Catalog + " on " + c.Type;
    // NativeDefault returns the expression, whether it was translated and, when it was not, a
    // reason.
    TNativeDefault value = NativeDefault(c.Catalog, c.Type);
    EXPECT_EQ(value.Expression, c.Expression) << where;
    EXPECT_EQ(value.Translated, !c.Expression.empty()) << where;
    if (!value.Translated) {
      // Only (NULL) may be left out with no reason, since a column without a default gets NULL
      // anyway.
      if (c.Catalog != "(NULL)") {
        EXPECT_NE(value.Reason, "") << where << " is left out silently";
      }
      continue;
    }
    std::string table = "\"" + schema + "\".d" + std::to_string(n++);
    // The server must accept the translated expression as a default for the column's type.
    ASSERT_EQ(db.ErrorOf("create table " + table + " (n int, c " + c.Type + " default " +
                         value.Expression + ")"),
              "")
        << where;
    // Inserting only n lets the default fill c.
    ASSERT_EQ(db.ErrorOf("insert into " + table + " (n) values (1)"), "") << where;
    std::string stored = db.QueryValue("select c::text from " + table);
    // Clock and uuid defaults differ on every insert, so only that c is not the "<null>" text is
    // checked.
    if (c.Stored == "*")
      EXPECT_NE(stored, "<null>") << where;
    else
      EXPECT_EQ(stored, c.Stored) << where;
  }
}
