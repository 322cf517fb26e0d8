// Parameter markers, script splitting and the SQL Server count statement: the text rules that
// decide what reaches the server.
#include <gtest/gtest.h>

#include "dac/UParamParser.h"
#include "dac/postgres/UPostgreSQLScriptSplitter.h"
#include "dac/sqlserver/USQLServerScriptSplitter.h"
#include "dac/sqlserver/USQLServerStatements.h"

namespace {

// Comma-joins the items in order; an empty list gives "".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

struct TParamCase {
  TSqlDialect Dialect;
  const char* Sql;
  // An empty Refs means the statement must yield no markers at all.
  const char* Refs;  // marker names in order, comma-joined
};

class ParamParserTest : public ::testing::TestWithParam<TParamCase> {};

TEST_P(ParamParserTest, FindsMarkersOutsideLiteralsAndComments) {
  const TParamCase& c = GetParam();
  // ParamRefs lists every marker in order, repeats included, and TextParts holds the text around
  // them.
  TParsedSql parsed = ParseSqlParams(c.Sql, c.Dialect);
  EXPECT_EQ(Joined(parsed.ParamRefs), c.Refs) << c.Sql;
  // Text parts and markers put back together give the statement again.
  std::string rebuilt = parsed.TextParts[0];
  // TextParts has one more entry than ParamRefs, so part i+1 follows marker i. Rebuilding with ":"
  // + name checks that the parser drops nothing and that a marker is exactly ":" plus its name.
  for (size_t i = 0; i < parsed.ParamRefs.size(); ++i)
    rebuilt += ":" + parsed.ParamRefs[i] + parsed.TextParts[i + 1];
  EXPECT_EQ(rebuilt, c.Sql);
}

// The PostgreSQL cases skip markers in '' strings with doubled quotes, E'' strings with backslash
// escapes, quoted identifiers, $$ and tagged dollar bodies, nested block comments and :: casts,
// "12:30:00" included. The SQL Server cases skip [bracketed] names, N'' literals, geography::Point
// and @local variables, and a repeated :v is listed twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamParserTest,
    ::testing::Values(
        TParamCase{TSqlDialect::PostgreSQL, "select * from t where a = :a and b = :B_2", "a,B_2"},
        TParamCase{TSqlDialect::PostgreSQL, "select ':x', 'it''s :y', a::text, :z from t", "z"},
        TParamCase{TSqlDialect::PostgreSQL, "select E'\\' :no', \"col:x\" from t where c = :c",
                   "c"},
        TParamCase{TSqlDialect::PostgreSQL, "select $$ :inside $$, $body$ a:=:b; $body$, :out",
                   "out"},
        TParamCase{TSqlDialect::PostgreSQL,
                   "select 1 -- :comment\n/* :block /* nested */ :still */, :p", "p"},
        TParamCase{TSqlDialect::PostgreSQL, "select '12:30:00'::time, :t", "t"},
        TParamCase{TSqlDialect::SqlServer, "select [a:b], N'x:y', :v from [t:u] where x = :v",
                   "v,v"},
        TParamCase{TSqlDialect::SqlServer, "select geography::Point(1, 2, 4326), @local, :p",
                   "p"}));

TEST(ParamNamesTest, RepeatedNamesShareOneParameterAndParamCheckOffKeepsText) {
  TParsedSql parsed = ParseSqlParams("select :a, :A, :b", TSqlDialect::PostgreSQL);
  // ParamNames holds each name once, compared case-insensitively, so :a and :A are one parameter.
  EXPECT_EQ(Joined(parsed.ParamNames), "a,b");
  // The second marker (:A) maps to name index 0, the entry it shares with :a.
  EXPECT_EQ(parsed.NameIndexOfRef(1), 0);
  // With the third argument false no markers are taken, and the whole text stays in TextParts[0].
  TParsedSql whole = ParseSqlParams("select :a", TSqlDialect::PostgreSQL, false);
  EXPECT_TRUE(whole.ParamRefs.empty());
  EXPECT_EQ(whole.TextParts[0], "select :a");
}

// Keeps only the statement texts, for count checks that ignore Line and Repeat.
std::vector<std::string> Sqls(const std::vector<TScriptStatement>& statements) {
  std::vector<std::string> sqls;
  for (const auto& s : statements) sqls.push_back(s.Sql);
  return sqls;
}

TEST(ScriptSplitterTest, PostgreSQLSplitsAtSemicolonsOutsideQuotesDollarBodiesAndComments) {
  std::string script =
      "create table a (x text default ';');\n"
      "-- a comment; not a split\n"
      "create function f() returns int as $fn$ begin return 1; end; $fn$ language plpgsql;\n"
      "insert into \"we;ird\" values (E'\\';');  /* ; */ \n"
      ";;\n"
      "select 1";
  auto statements = SplitPostgreSQLScript(script);
  ASSERT_EQ(statements.size(), 4u);
  EXPECT_EQ(statements[0].Sql, "create table a (x text default ';')");
  EXPECT_EQ(statements[1].Sql,
            "-- a comment; not a split\ncreate function f() returns int as $fn$ begin return 1; "
            "end; $fn$ language "
            "plpgsql");
  EXPECT_EQ(statements[1].Line, 2);
  EXPECT_EQ(statements[2].Sql, "insert into \"we;ird\" values (E'\\';')");
  EXPECT_EQ(statements[3].Sql, "select 1");
  EXPECT_EQ(statements[3].Line, 6);
}

// Only a line holding nothing but GO, in any case, ends a batch, so the ";" in the first batch
// keeps both statements together. A "go" inside a string or block comment, and the word "gone",
// stay in the text. "go 3" with a trailing comment sets Repeat to 3.
TEST(ScriptSplitterTest, SqlServerSplitsAtGoLinesOnly) {
  std::string script =
      "create table a (x int); insert into a values (1)\n"
      "GO\n"
      "select 'text\n"
      "go\n"
      "still text'\n"
      "  go 3  -- repeat\n"
      "/* go\n"
      "go */ select 2\n"
      "gone\n"
      "Go";
  auto statements = SplitSQLServerScript(script);
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[0].Sql, "create table a (x int); insert into a values (1)");
  EXPECT_EQ(statements[1].Sql, "select 'text\ngo\nstill text'");
  EXPECT_EQ(statements[1].Repeat, 3);
  EXPECT_EQ(statements[1].Line, 3);
  EXPECT_EQ(statements[2].Sql, "/* go\ngo */ select 2\ngone");
  // A script of only GO lines and blank lines gives no statements.
  EXPECT_EQ(Sqls(SplitSQLServerScript("GO\n\ngo\n")).size(), 0u);
}

// A trailing order by and the ';' before the end are removed before wrapping, leaving the space
// that stood before them. The clause is kept when the select uses top or when it sits inside a
// subquery. A leading with list stays outside the count wrapper.
TEST(SqlServerStatementsTest, CountStatementDropsTrailingOrderByAndKeepsWithList) {
  EXPECT_EQ(MakeSqlServerCountSql("select a from t order by a;"),
            "select count(*) from (select a from t \n) qm_count");
  EXPECT_EQ(MakeSqlServerCountSql("select top 5 a from t order by a"),
            "select count(*) from (select top 5 a from t order by a\n) qm_count");
  EXPECT_EQ(MakeSqlServerCountSql("select a from (select top 1 b from u order by b) x"),
            "select count(*) from (select a from (select top 1 b from u order by b) x\n) qm_count");
  EXPECT_EQ(MakeSqlServerCountSql("with c as (select 1 as n) select n from c order by n"),
            "with c as (select 1 as n) select count(*) from (select n from c \n) qm_count");
}

// One parameter per value kind, each checked as the literal written into the text. A string
// holding a NUL byte tests how the parts are joined.
TEST(SqlServerStatementsTest, ParametersBecomeLiterals) {
  TUniParams params;
  params.Rebuild({"s", "i", "f", "b", "n", "d", "z"});
  params.ParamByName("s").SetAsString("O'Brien ü");
  params.ParamByName("z").SetAsString(std::string("a\0b", 3));
  params.ParamByName("i").SetAsInteger(-42);
  params.ParamByName("f").SetAsFloat(0.1);
  params.ParamByName("b").SetAsBytes(std::string("\x0a\xff", 2));
  params.ParamByName("n").SetNull(ftInteger);
  // -330 offset minutes must print as -05:30, and the 7 fraction digits as .1234567.
  TDateTimeParts when{2024, 3, 5, 14, 7, 9, 123456700, 7, true, -330};
  params.ParamByName("d").SetAsDateTime(when, ftTimeStampOffset);
  TParsedSql parsed =
      ParseSqlParams("values (:s, :i, :f, :b, :n, :d, ':s', :z)", TSqlDialect::SqlServer);
  // Strings become N'' literals with doubled quotes, and a NUL splits them around NCHAR(0). Bytes
  // become upper-case 0x hex, a null becomes NULL, and the offset date/time uses a 'T' separator.
  // The ':s' inside quotes is left alone.
  EXPECT_EQ(
      InlineSqlServerParams(parsed, params),
      "values (N'O''Brien ü', -42, 0.1, 0x0AFF, NULL, '2024-03-05T14:07:09.1234567-05:30', ':s', "
      "N'a'+NCHAR(0)+N'b')");
}

}  // namespace
