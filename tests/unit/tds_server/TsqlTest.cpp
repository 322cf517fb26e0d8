// Parsing and splitting T-SQL as scripting tools write it, SQL Server's stored form of defaults,
// CHECK constraints and index filters, and LIKE patterns.
#include <gtest/gtest.h>

#include "DefinitionText.h"
#include "LikePattern.h"
#include "Server.h"
#include "SqlError.h"
#include "TsqlParser.h"

namespace tds {
namespace {

// A GO inside a block comment or a string does not split; "go 2" in lower case repeats the batch
// before it twice; GO with spaces around it and a trailing comment still splits, giving four
// batches in all.
TEST(Tsql, SplitsScriptsAtGoLines) {
  auto batches = SplitScript(
      "CREATE TABLE t (a int)\nGO\n/* GO\n*/ SELECT 1\ngo 2\nSELECT 'GO'\n  GO  -- done\n");
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_EQ(batches[0], "CREATE TABLE t (a int)\n");
  // The batch before "go 2" appears twice, so the two copies are equal.
  EXPECT_EQ(batches[1], batches[2]);
  EXPECT_EQ(batches[3], "SELECT 'GO'\n");
}

TEST(Tsql, ScriptBatchesKeepTheScriptsCharacters) {
  struct Case {
    std::string script;
    std::vector<std::string> batches;
  };
  // Batches keep CRLF and a lone CR as written; a script with no GO is one batch; "go 2" with
  // spaces around it still repeats.
  const Case cases[] = {
      {"SELECT N'line1\r\nline2'\r\nGO\r\nSELECT 2\r\n",
       {"SELECT N'line1\r\nline2'\r\n", "SELECT 2\r\n"}},
      {"SELECT 'a\rb'\nGO\n", {"SELECT 'a\rb'\n"}},
      {"SELECT 1", {"SELECT 1"}},
      {"SELECT 1\r\n  go 2  \r\n", {"SELECT 1\r\n", "SELECT 1\r\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitScript(c.script), c.batches) << c.script;
}

TEST(Tsql, ParsesStatementsWithoutSeparators) {
  // ParseBatch sets line to the batch line it reached, which the error test below reads.
  int line = 0;
  auto s = ParseBatch(
      "IF EXISTS (SELECT name FROM sys.databases WHERE name = N'x') DROP DATABASE [x]\n"
      "SET NOCOUNT ON SELECT TOP (5) [a] FROM [dbo].[t] WITH (NOLOCK) ORDER BY 1\n"
      "INSERT INTO t (a) SELECT a FROM u UNION ALL SELECT 1\n"
      "UPDATE t SET a = a + 1 FROM t JOIN u ON u.a = t.a WHERE t.a > 0\n"
      "ALTER TABLE [dbo].[t] WITH CHECK ADD CONSTRAINT [FK_t_u] FOREIGN KEY([a]) REFERENCES "
      "[dbo].[u] ([a]) ON DELETE CASCADE\n"
      "ALTER TABLE [dbo].[t] CHECK CONSTRAINT [FK_t_u]\n",
      line);
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[0]->K, Statement::Kind::If);
  EXPECT_EQ(s[2]->K, Statement::Kind::Select);
  // Lines count from 1, so the SELECT on the second line reports 2.
  EXPECT_EQ(s[2]->Line, 2);
  EXPECT_EQ(s[3]->K, Statement::Kind::Insert);
  EXPECT_EQ(s[5]->K, Statement::Kind::AlterTable);
  EXPECT_EQ(s[6]->K, Statement::Kind::AlterTable);
}

TEST(Tsql, SyntaxErrorsNameTheLine) {
  int line = 0;
  try {
    ParseBatch("SELECT 1\nSELECT FROM WHERE\n", line);
    FAIL() << "no error";
  } catch (const SqlError& e) {
    EXPECT_EQ(e.Number, 102);
    // The faulty statement is on the second line, and the line counter is left there.
    EXPECT_EQ(line, 2);
  }
  // A string left open to the end of the batch is a syntax error as well.
  EXPECT_THROW(ParseBatch("SELECT 'unclosed", line), SqlError);
  // Deep nesting is an error, not a stack overflow.
  for (const char* unit : {"(", "- ", "NOT ", "1 + "}) {
    std::string deep = "SELECT ";
    // 100000 repetitions of each nesting unit must end in error 191 rather than in recursion too
    // deep for the stack.
    for (int k = 0; k < 100000; ++k) deep += unit;
    deep += "1";
    try {
      ParseBatch(deep, line);
      FAIL() << "no error for " << unit;
    } catch (const SqlError& e) {
      EXPECT_EQ(e.Number, 191) << unit;
    }
  }
}

TEST(Tsql, DefaultsTakeSqlServersStoredForm) {
  // Numeric literals are wrapped twice and everything else once; function names come out in lower
  // case, CURRENT_TIMESTAMP becomes getdate(), and text already in stored form stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"0", "((0))"},
      {"((0))", "((0))"},
      {"-1", "((-1))"},
      {"getdate()", "(getdate())"},
      {"GETDATE()", "(getdate())"},
      {"CURRENT_TIMESTAMP", "(getdate())"},
      {"N'none'", "(N'none')"},
      {"'O''Brien'", "('O''Brien')"},
      {"NULL", "(NULL)"},
      {"1.5", "((1.5))"},
      {"newid()", "(newid())"},
  };
  for (const auto& [written, stored] : cases)
    EXPECT_EQ(DefaultDefinitionText(*ParseExpression(written)), stored) << written;
}

TEST(Tsql, ChecksAndFiltersTakeSqlServersStoredForm) {
  // IN lists turn into OR chains in reverse order and NOT IN into AND chains of <>; a single-item
  // IN becomes =; BETWEEN splits into >= and <=; LIKE is lower-cased; parentheses around an AND
  // inside an OR are dropped; qualified names shrink to the bracketed column; != becomes <>.
  const std::pair<const char*, const char*> cases[] = {
      {"qty > 0", "([qty]>(0))"},
      {"[qty]>=0 AND qty <= 100", "([qty]>=(0) AND [qty]<=(100))"},
      {"status IN ('A', 'B', 'C')", "([status]='C' OR [status]='B' OR [status]='A')"},
      {"status NOT IN (1, 2)", "([status]<>(2) AND [status]<>(1))"},
      {"id IN (7)", "([id]=(7))"},
      {"zone BETWEEN 1 AND 13", "([zone]>=(1) AND [zone]<=(13))"},
      {"zone NOT BETWEEN -1 AND 1.5", "([zone]<(-1) OR [zone]>(1.5))"},
      {"code LIKE '[0-9][0-9]%'", "([code] like '[0-9][0-9]%')"},
      {"code NOT LIKE 'x!%' ESCAPE '!'", "(NOT [code] like 'x!%' escape '!')"},
      {"email IS NULL OR email LIKE '%@%'", "([email] IS NULL OR [email] like '%@%')"},
      {"(a = 1 OR b = 2) AND c = 3", "(([a]=(1) OR [b]=(2)) AND [c]=(3))"},
      {"a = 1 OR (b = 2 AND c = 3)", "([a]=(1) OR [b]=(2) AND [c]=(3))"},
      {"state IN ('WA', 'OR') AND active = 1", "(([state]='OR' OR [state]='WA') AND [active]=(1))"},
      {"NOT (a = 1 OR b = 2)", "(NOT ([a]=(1) OR [b]=(2)))"},
      {"a + b > 10 * c", "(([a]+[b])>((10)*[c]))"},
      {"len(name) > 0 AND name <> N'x''y'", "(len([name])>(0) AND [name]<>N'x''y')"},
      {"ship_date >= ord_date", "([ship_date]>=[ord_date])"},
      {"dbo.t.a != 0", "([a]<>(0))"},
      {"CONVERT(int, code) > 5", "(CONVERT([int],[code])>(5))"},
  };
  for (const auto& [written, stored] : cases) {
    EXPECT_EQ(CheckDefinitionText(*ParseExpression(written)), stored) << written;
    // The stored form reads back to itself, as the server re-reads it to enforce the constraint.
    EXPECT_EQ(CheckDefinitionText(*ParseExpression(stored)), stored) << written;
  }
  auto columns = ReferencedColumns(*ParseExpression("a > b AND A < 3 OR len(c) = 0"));
  // Each column is listed once in first-seen order, with A counted as a, and columns inside
  // function calls are included.
  EXPECT_EQ(columns, (std::vector<std::string>{"a", "b", "c"}));
  // A subquery and a variable both make a condition that cannot be a constraint, so both throw.
  EXPECT_THROW(RequireScalarCondition(*ParseExpression("a IN (SELECT 1)")), SqlError);
  EXPECT_THROW(RequireScalarCondition(*ParseExpression("a > @limit")), SqlError);
}

TEST(Tsql, LikeMatchesAsSqlServer) {
  struct Case {
    const char* Value;
    const char* Pattern;
    bool Matches;
  };
  // LIKE ignores case and trailing spaces in the value but not in the pattern; brackets make ], %
  // and [ literal; an unclosed [ is literal; _ matches one character even when it is multibyte
  // UTF-8; % backtracks as needed.
  const Case cases[] = {
      {"123-45-6789", "[0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]", true},
      {"123-45-678", "[0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]", false},
      {"ABC", "abc", true},
      {"abc", "a%", true},
      {"abc", "%c", true},
      {"abc", "%b%", true},
      {"abc", "a_c", true},
      {"ac", "a_c", false},
      {"abc", "[^a]bc", false},
      {"xbc", "[^a]bc", true},
      {"b", "[a-c]", true},
      {"B", "[a-c]", true},
      {"d", "[a-c]", false},
      {"]", "[]]", true},
      {"a%", "a[%]", true},
      {"ab", "a[%]", false},
      {"a[", "a[[]", true},
      {"a[b", "a[b", true},
      {"", "%", true},
      {"", "_", false},
      {"abc   ", "abc", true},
      {"abc", "abc ", false},
      {"\xc3\x96l", "_l", true},
      {"aXbXc", "a%b%c", true},
      {"abcbd", "a%bd", true},
      {"mississippi", "%iss%ipp%", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LikeMatch(c.Value, c.Pattern), c.Matches) << c.Value << " LIKE " << c.Pattern;
  // The third argument is the ESCAPE character, which makes the following % or _ literal.
  EXPECT_TRUE(LikeMatch("10%", "10!%", "!"));
  EXPECT_FALSE(LikeMatch("100", "10!%", "!"));
  EXPECT_TRUE(LikeMatch("a_b", "a\\_b", "\\"));
}

}  // namespace
}  // namespace tds
