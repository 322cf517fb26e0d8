// SQL Server LIKE conditions as the native style writes them for PostgreSQL (CHECK constraints,
// index filters), held against both servers: each value matches the translated condition in
// PostgreSQL exactly when it matches the LIKE in the TDS test server, and both give the expected
// answer; padded into a char(20) column the value matches on both sides alike.
#include <gtest/gtest.h>

#include "PgTestDatabase.h"
#include "ServiceFactories.h"
#include "dac/UUniField.h"
#include "dac/UUniQuery.h"
#include "platform/UStrings.h"
#include "schema/USqlServerCondition.h"

namespace {

struct TLikeCase {
  std::string Condition;  // as SQL Server's catalog writes it, over the column [v]
  std::vector<std::pair<std::string, bool>> Values;  // value -> whether it matches
};

std::string Literal(const std::string& text) { return "'" + ReplaceAll(text, "'", "''") + "'"; }

}  // namespace

TEST(LikePatternAgainstServers, BothServersAgreeOnEveryValue) {
  std::unique_ptr<TDBObjectFactory> source = LoggedOnFactory("MsSql");
  TPgTestDatabase pg;
  ASSERT_TRUE(source && pg.Connected());
  const TLikeCase cases[] = {
      {"([v] like '99[0-9][0-9]')",
       {{"9901", true}, {"99A1", false}, {"990", false}, {"99012", false}, {"9901   ", true}}},
      {"([v] like '[A-Z][A-Z]-[0-9][0-9][0-9][0-9]')",
       {{"PE-0101", true}, {"pe-0101", true}, {"P-0101", false}, {"PE-01011", false}}},
      {"([v] like '%_@_%._%')",
       {{"ada@example.com", true}, {"a@b.c", true}, {"no-at-sign", false}, {"@x.y", false}}},
      {"([v] like '[^0-9]%')", {{"x1", true}, {"1x", false}, {"", false}}},
      {"([v] like 'a[%]b[_]')", {{"a%b_", true}, {"axbx", false}}},
      {"([v] like 'a.b(c)+')", {{"a.b(c)+", true}, {"axb(c)+", false}, {"a.bcc", false}}},
      {"([v] like '[[]x]')", {{"[x]", true}, {"x]", false}}},
      {"([v] like 'back\\slash')", {{"back\\slash", true}, {"backslash", false}}},
      {"([v] like 'abc ')", {{"abc ", true}, {"abc", false}}},
      {"([v] like 'a_')", {{"ab", true}, {"a ", true}, {"a  ", false}, {"abc", false}}},
      {"([v] like '')", {{"", true}, {"  ", true}, {"x", false}}},
      {"([v] like 'Straße_')", {{"Straße1", true}, {"Strasse1", false}}},
      {"([v] like '50!%' escape '!')", {{"50%", true}, {"500", false}}},
      {"(NOT [v] like 'x%')", {{"xyz", false}, {"yxz", true}}},
      {"([v] like '1%' OR [v] like '%9')", {{"123", true}, {"789", true}, {"456", false}}},
  };
  TConditionColumns columns;
  columns.Name = [](const std::string& name) { return name == "v" ? name : std::string(); };
  for (const TLikeCase& c : cases) {
    std::optional<std::string> condition = TranslateCondition(c.Condition, columns);
    ASSERT_TRUE(condition.has_value()) << c.Condition;
    for (const auto& [value, expected] : c.Values) {
      SCOPED_TRACE(c.Condition + " with '" + value + "' -> " + *condition);
      auto onSqlServer = [&](const std::string& column) {
        TUniQuery query(&source->GetConnection());
        query.SetParamCheck(false);
        query.SetSQL("select count(*) from (select " + column + " as v) t where " + c.Condition);
        query.Open();
        return query.Fields(0).AsInteger() == 1;
      };
      auto onPostgres = [&](const std::string& column) {
        return pg.QueryValue("select count(*) from (select " + column + " as v) t where " +
                             *condition) == "1";
      };
      EXPECT_EQ(onSqlServer("N" + Literal(value)), expected) << "the TDS test server";
      EXPECT_EQ(onPostgres(Literal(value) + "::text"), expected) << "PostgreSQL";
      // A char column holds the value padded with blanks, on both sides.
      EXPECT_EQ(onPostgres(Literal(value) + "::char(20)"),
                onSqlServer("cast(N" + Literal(value) + " as nchar(20))"))
          << "char(20)";
    }
  }
}
