// Parsing and splitting T-SQL as scripting tools write it, and SQL Server's stored form of defaults.
#include <gtest/gtest.h>

#include "Server.h"
#include "SqlError.h"
#include "TsqlParser.h"

namespace tds {
namespace {

TEST(Tsql, SplitsScriptsAtGoLines) {
  auto batches = SplitScript("CREATE TABLE t (a int)\nGO\n/* GO\n*/ SELECT 1\ngo 2\nSELECT 'GO'\n  GO  -- done\n");
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_EQ(batches[0], "CREATE TABLE t (a int)\n");
  EXPECT_EQ(batches[1], batches[2]);
  EXPECT_EQ(batches[3], "SELECT 'GO'\n");
}

TEST(Tsql, ScriptBatchesKeepTheScriptsCharacters) {
  struct Case {
    std::string script;
    std::vector<std::string> batches;
  };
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
  int line = 0;
  auto s = ParseBatch(
      "IF EXISTS (SELECT name FROM sys.databases WHERE name = N'x') DROP DATABASE [x]\n"
      "SET NOCOUNT ON SELECT TOP (5) [a] FROM [dbo].[t] WITH (NOLOCK) ORDER BY 1\n"
      "INSERT INTO t (a) SELECT a FROM u UNION ALL SELECT 1\n"
      "UPDATE t SET a = a + 1 FROM t JOIN u ON u.a = t.a WHERE t.a > 0\n"
      "ALTER TABLE [dbo].[t] WITH CHECK ADD CONSTRAINT [FK_t_u] FOREIGN KEY([a]) REFERENCES [dbo].[u] ([a]) ON DELETE CASCADE\n"
      "ALTER TABLE [dbo].[t] CHECK CONSTRAINT [FK_t_u]\n",
      line);
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(s[0]->K, Statement::Kind::If);
  EXPECT_EQ(s[2]->K, Statement::Kind::Select);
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
    EXPECT_EQ(line, 2);
  }
  EXPECT_THROW(ParseBatch("SELECT 'unclosed", line), SqlError);
  // Deep nesting is an error, not a stack overflow.
  for (const char* unit : {"(", "- ", "NOT ", "1 + "}) {
    std::string deep = "SELECT ";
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
  const std::pair<const char*, const char*> cases[] = {
      {"0", "((0))"},           {"((0))", "((0))"},       {"-1", "((-1))"},
      {"getdate()", "(getdate())"}, {"GETDATE()", "(getdate())"}, {"CURRENT_TIMESTAMP", "(getdate())"},
      {"N'none'", "(N'none')"}, {"'O''Brien'", "('O''Brien')"}, {"NULL", "(NULL)"},
      {"1.5", "((1.5))"},       {"newid()", "(newid())"},
  };
  for (const auto& [written, stored] : cases) EXPECT_EQ(DefaultDefinitionText(*ParseExpression(written)), stored) << written;
}

}  // namespace
}  // namespace tds
