// The default-value rule of the PostgreSQL table creator, held against PostgreSQL itself: every
// value the rule keeps is taken by the server for that type (and stores the same value as the
// plain literal would), and every value the server refuses is left out by the rule.
#include <gtest/gtest.h>

#include "PgTestDatabase.h"
#include "platform/UStrings.h"
#include "schema/UPostgresDefaultValue.h"

namespace {

enum class TOutcome {
  Kept,           // the rule writes the default and PostgreSQL takes it
  ServerRefuses,  // PostgreSQL refuses the literal (creating the table or using the default);
                  // the rule leaves it out
  LeftOut,        // PostgreSQL would take the literal, but it would not be the source's default
};

struct TCase {
  const char* Type;
  const char* Value;
  TOutcome Outcome;
};

const TCase kCases[] = {
    {"bigint", "0", TOutcome::Kept},
    {"bigint", " -12 ", TOutcome::Kept},
    {"bigint", "+7", TOutcome::Kept},
    {"bigint", "9223372036854775807", TOutcome::Kept},
    {"bigint", "9223372036854775808", TOutcome::ServerRefuses},
    {"bigint", "0.0", TOutcome::ServerRefuses},
    {"bigint", "1e3", TOutcome::ServerRefuses},
    {"bigint", "(1)+(2)", TOutcome::ServerRefuses},
    {"integer", "2147483648", TOutcome::ServerRefuses},
    {"smallint", "-32768", TOutcome::Kept},
    {"smallint", "32768", TOutcome::ServerRefuses},
    {"decimal(18,2)", "1.5", TOutcome::Kept},
    {"decimal(5,2)", "999.994", TOutcome::Kept},
    {"decimal(5,2)", "999.995", TOutcome::ServerRefuses},
    {"numeric(3,1)", "-99.94", TOutcome::Kept},
    {"numeric(3,1)", "-99.95", TOutcome::ServerRefuses},
    {"numeric(5,2)", "1e2", TOutcome::Kept},
    {"numeric(5,2)", "1e3", TOutcome::ServerRefuses},
    {"numeric(5,2)", "NaN", TOutcome::Kept},
    {"numeric(5,2)", "Infinity", TOutcome::ServerRefuses},
    {"numeric", "-Infinity", TOutcome::Kept},
    {"numeric", "1e131072", TOutcome::ServerRefuses},
    {"numeric", ".", TOutcome::ServerRefuses},
    {"decimal", "12.50", TOutcome::Kept},
    {"decimal", "abc", TOutcome::ServerRefuses},
    {"real", "1.5", TOutcome::Kept},
    {"real", "1e-40", TOutcome::Kept},
    {"real", "1e39", TOutcome::ServerRefuses},
    {"real", "1e-50", TOutcome::ServerRefuses},
    {"double precision", "0.1", TOutcome::Kept},
    {"double precision", "-inf", TOutcome::Kept},
    {"double precision", "1e400", TOutcome::ServerRefuses},
    {"double precision", "1.5x", TOutcome::ServerRefuses},
    {"boolean", "1", TOutcome::Kept},
    {"boolean", "0", TOutcome::Kept},
    {"boolean", "TRUE", TOutcome::Kept},
    {"boolean", "tr", TOutcome::Kept},
    {"boolean", " of ", TOutcome::Kept},
    {"boolean", "o", TOutcome::ServerRefuses},
    {"boolean", "maybe", TOutcome::ServerRefuses},
    {"boolean", "10", TOutcome::ServerRefuses},
    {"varchar(3)", "abc", TOutcome::Kept},
    {"varchar(3)", "abc  ", TOutcome::Kept},
    {"varchar(3)", "abcd", TOutcome::ServerRefuses},
    {"varchar(3)", "\xC3\xA4\xC3\xB6\xC3\xBC", TOutcome::Kept},
    {"varchar(3)", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", TOutcome::ServerRefuses},
    {"char(2)", "abc", TOutcome::ServerRefuses},
    {"char(5)", "ab", TOutcome::Kept},
    {"varchar(255)", "it's", TOutcome::Kept},
    {"varchar(255)", "Mr (Smith)", TOutcome::Kept},
    {"varchar(255)", "newid()", TOutcome::LeftOut},
    {"text", "O'Brien", TOutcome::Kept},
    {"bytea", "plain", TOutcome::Kept},
    {"bytea", "\\x01 02", TOutcome::Kept},
    {"bytea", "\\x0 1", TOutcome::ServerRefuses},
    {"bytea", "a\\\\b\\101", TOutcome::Kept},
    {"bytea", "\\q", TOutcome::ServerRefuses},
    {"xml", "plain content", TOutcome::Kept},
    {"xml", "<a>", TOutcome::ServerRefuses},
    {"xml", "<a/>", TOutcome::LeftOut},  // markup is not checked here
    {"bit(3)", "101", TOutcome::Kept},
    {"bit(3)", "10", TOutcome::ServerRefuses},
    {"bit varying(3)", "1011", TOutcome::ServerRefuses},
};

std::string Quoted(const std::string& value) { return "'" + ReplaceAll(value, "'", "''") + "'"; }

}  // namespace

TEST(PostgresDefaultRule, AgreesWithTheServer) {
  TPgTestDatabase db;
  if (!db.Connected()) return;
  std::string schema = db.CreateSchema("default_rule");
  int n = 0;
  for (const TCase& c : kCases) {
    std::string where = std::string(c.Type) + " default [" + c.Value + "]";
    std::string table = "\"" + schema + "\".t" + std::to_string(n++);
    // The server reads the literal when the table is created, and applies the type's length or
    // precision when a row takes the default.
    std::string literalError = db.ErrorOf("create table " + table + "_lit (c " + c.Type +
                                          " default " + Quoted(c.Value) + ")");
    if (literalError.empty())
      literalError = db.ErrorOf("insert into " + table + "_lit default values");
    TPostgresDefault rule = PostgresDefaultFor(c.Type, c.Value);
    switch (c.Outcome) {
      case TOutcome::Kept: {
        EXPECT_EQ(literalError, "") << where;
        ASSERT_TRUE(rule.Accepted) << where << ": " << rule.Reason;
        ASSERT_EQ(db.ErrorOf("create table " + table + " (c " + c.Type + " default " +
                             rule.Expression + ")"),
                  "")
            << where;
        ASSERT_EQ(db.ErrorOf("insert into " + table + " default values"), "") << where;
        EXPECT_EQ(db.QueryValue("select c::text from " + table),
                  db.QueryValue("select (" + Quoted(c.Value) + "::" + c.Type + ")::text"))
            << where;
        break;
      }
      case TOutcome::ServerRefuses:
        EXPECT_NE(literalError, "") << where << " was expected to be refused by the server";
        EXPECT_FALSE(rule.Accepted) << where;
        break;
      case TOutcome::LeftOut:
        EXPECT_EQ(literalError, "") << where;
        EXPECT_FALSE(rule.Accepted) << where;
        break;
    }
  }
}

// Values the rule rewrites: a SQL Server binary constant keeps its bytes, dates get now().
TEST(PostgresDefaultRule, RewrittenValuesStoreTheSourceMeaning) {
  TPgTestDatabase db;
  if (!db.Connected()) return;
  std::string schema = db.CreateSchema("default_rewrite");
  std::string table = "\"" + schema + "\".t";
  TPostgresDefault bytes = PostgresDefaultFor("bytea", "0x0A0B");
  TPostgresDefault odd = PostgresDefaultFor("bytea", "0x1");
  TPostgresDefault stamp = PostgresDefaultFor("timestamp", "getdate()");
  TPostgresDefault day = PostgresDefaultFor("date", "2000-01-01");
  ASSERT_TRUE(bytes.Accepted && odd.Accepted && stamp.Accepted && day.Accepted);
  db.Exec("create table " + table + " (b bytea default " + bytes.Expression + ", o bytea default " +
          odd.Expression + ", s timestamp default " + stamp.Expression + ", d date default " +
          day.Expression + ")");
  db.Exec("insert into " + table + " default values");
  auto rows = db.Query(
      "select encode(b, 'hex'), encode(o, 'hex'), s is not null, d = current_date from " + table);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"0a0b", "01", "t", "t"}));
}
