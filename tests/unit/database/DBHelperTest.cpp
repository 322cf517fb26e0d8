// Kind names, the class registry and the two SQL dialects: quoting, qualified names, limited and
// upsert statements, parameter expressions and the string-to-date function. (The statements are
// also run against the servers in the integration tests.)
#include <gtest/gtest.h>

#include <functional>

#include "dac/UUniConnection.h"
#include "dac/UUniProvider.h"
#include "database/UClassRegistry.h"
#include "database/UDBDictionary.h"
#include "database/UDBHelper.h"
#include "database/UDBLogon.h"
#include "database/UDBLogonOption.h"
#include "database/UDBObjectFactory.h"
#include "database/UDBTypeNames.h"
#include "database/mssql/UMsSqlDBHelper.h"
#include "database/postgres/UPostgresDBDictionary.h"
#include "database/postgres/UPostgresDBHelper.h"
#include "platform/UStrings.h"
#include "schema/UPostgresTableCreator.h"

namespace {

// Turns a thrown std::exception into its what() text; "(no failure)" marks an action that
// returned.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no failure)";
}

// A dialect that needs a string-to-date function and does not say which.
class TIncompleteHelper : public TDBHelper {
 public:
  // The upsert override only satisfies the base class; the helper is used to test the base
  // GetStringToDateFunction, whose error names the ClassName below.
  std::string GetUpsertSql(const std::string&, const std::string&, const std::vector<std::string>&,
                           const std::vector<std::string>&, const std::string&) const override {
    return {};
  }
  bool NeedsStringToDateFunction() const override { return true; }

 protected:
  std::string ClassName() const override { return "TIncompleteHelper"; }
};

// Has no relation to TDBHelper; it is registered below under a helper's class name so that the
// cast failure is reached.
class TUnrelated {
 public:
  virtual ~TUnrelated() = default;
};

}  // namespace

TEST(DBKinds, NamesNormaliseToTheKind) {
  struct Case {
    const char *text, *kind;
  };
  // Names are matched in several spellings, and "dbf files" yields "DBF".
  for (const Case& c :
       {Case{"PostgreSQL", "Postgres"}, Case{"postgres", "Postgres"}, Case{"Postgres", "Postgres"},
        Case{"SQL Server", "MsSql"}, Case{"MsSql", "MsSql"}, Case{"mssql", "mssql"},
        Case{"MySQL", "Mysql"}, Case{"SQLite", "Sqlite"}, Case{"dbf files", "DBF"},
        Case{"Oracle", "Oracle"}})
    EXPECT_EQ(NormalizeDBType(c.text), c.kind) << c.text;
  // Maps a kind to its provider name; "Oracle" comes back unchanged.
  EXPECT_EQ(ProviderNameOfKind("MsSql"), "SQL Server");
  EXPECT_EQ(ProviderNameOfKind("Postgres"), "PostgreSQL");
  EXPECT_EQ(ProviderNameOfKind("Oracle"), "Oracle");
  // Accepts a kind or a provider name and gives "<unit>.<class>" of the provider.
  EXPECT_EQ(ProviderQualifiedClassName("MsSql"), "SQLServerUniProvider.TSQLServerUniProvider");
  EXPECT_EQ(ProviderQualifiedClassName("PostgreSQL"),
            "PostgreSQLUniProvider.TPostgreSQLUniProvider");
  EXPECT_EQ(TClassRegistry::QualifiedClassName("SQL Server", "DBHelper"),
            "UMsSqlDBHelper.TMsSqlDBHelper");
}

// Each factory call builds a class by kind, and both kind spellings (MsSql, Postgres) and provider
// names (PostgreSQL) are accepted.
TEST(DBObjectFactory, CreatesEachKindsClassesByName) {
  EXPECT_NE(dynamic_cast<TMsSqlDBHelper*>(TDBObjectFactory::NewDBHelper("MsSql").get()), nullptr);
  EXPECT_NE(dynamic_cast<TPostgresDBHelper*>(TDBObjectFactory::NewDBHelper("PostgreSQL").get()),
            nullptr);
  EXPECT_EQ(TDBObjectFactory::NewDBLogonOption("MsSql")->GetDBType(), "SQL Server");
  EXPECT_EQ(TDBObjectFactory::NewDBLogonOption("Postgres")->GetDBType(), "PostgreSQL");
  EXPECT_NE(
      dynamic_cast<TPostgresTableCreator*>(TDBObjectFactory::NewTableCreator("Postgres").get()),
      nullptr);
  EXPECT_EQ(TDBObjectFactory::NewProvider("MsSql")->GetProviderName(), "SQL Server");

  auto connection = TDBObjectFactory::NewConnection("Postgres");
  EXPECT_EQ(connection->GetProviderName(), "PostgreSQL");
  EXPECT_FALSE(connection->GetLoginPrompt());
  // The dictionary type follows the connection's provider, and the dictionary keeps that
  // connection.
  auto dictionary = TDBObjectFactory::NewDBDictionary(connection.get());
  EXPECT_NE(dynamic_cast<TPostgresDBDictionary*>(dictionary.get()), nullptr);
  EXPECT_EQ(dictionary->GetConnection(), connection.get());
  EXPECT_EQ(dictionary->GetSelectAllSql("dbo", "Orders"), "select * from \"dbo\".\"Orders\"");
  // An empty schema gives an unqualified name.
  EXPECT_EQ(dictionary->GetCountSql("", "t"), "select count(1) from \"t\"");
  EXPECT_EQ(dictionary->GetDropTableSql("s", "t"), "drop table \"s\".\"t\"");
  // Only a name that needs quoting, here one with capitals, is quoted.
  EXPECT_EQ(dictionary->GetMetaName("Sales"), "\"Sales\"");
  EXPECT_EQ(dictionary->GetMetaName("sales"), "sales");
  EXPECT_TRUE(dictionary->IsServerDatabase());
}

TEST(DBObjectFactory, UnknownAndMistypedClassesFailWithTheirTexts) {
  // Each error names the qualified class that was looked up, which shows the registry name built
  // for the kind.
  EXPECT_EQ(FailureOf([] { TDBObjectFactory::NewDBHelper("dbf"); }),
            "Can not find class type: UDBFDBHelper.TDBFDBHelper");
  EXPECT_EQ(FailureOf([] { TDBObjectFactory::NewDBLogon("Oracle"); }),
            "Can not find class type: OracleUniProvider.TOracleUniProvider");
  // Registering TUnrelated under the name looked up for kind "Test" makes the lookup succeed but
  // the cast fail, and the message takes its real type from that name.
  TClassRegistry::RegisterClass<TUnrelated, TUnrelated>("UTestDBHelper.TTestDBHelper");
  EXPECT_EQ(FailureOf([] { TDBObjectFactory::NewDBHelper("Test"); }),
            "Cast Error: TObject to TDBHelper, Real type: TTestDBHelper");
}

TEST(DBHelper, QuotingAndQualifiedNames) {
  TMsSqlDBHelper mssql;
  TPostgresDBHelper pg;
  // Whatever a name holds, it stays one identifier: the dialect's closing quote is doubled.
  struct Case {
    std::string name, mssql, pg;
  };
  // Expected: MS SQL doubles ']' and leaves '[' and '"' alone, while PostgreSQL doubles '"' only,
  // so an injected "; drop table" stays inside one identifier.
  const Case cases[] = {
      {"Order Details", "[Order Details]", "\"Order Details\""},
      {"[a b]", "[[a b]]]", "\"[a b]\""},
      {"x[y", "[x[y]", "\"x[y\""},
      {"a]b", "[a]]b]", "\"a]b\""},
      {"\"Orders\"", "[\"Orders\"]", "\"\"\"Orders\"\"\""},
      {"x]; drop table dbo.y; --", "[x]]; drop table dbo.y; --]", "\"x]; drop table dbo.y; --\""},
      {"t\"; drop table victim; --", "[t\"; drop table victim; --]",
       "\"t\"\"; drop table victim; --\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mssql.QuoteName(c.name), c.mssql) << c.name;
    EXPECT_EQ(pg.QuoteName(c.name), c.pg) << c.name;
  }
  // Parts are trimmed, a blank schema is omitted, and a dot inside a part stays within its
  // brackets.
  EXPECT_EQ(mssql.GetQualifiedTableName(" dbo ", " Orders "), "[dbo].[Orders]");
  EXPECT_EQ(mssql.GetQualifiedTableName("  ", "Orders"), "[Orders]");
  EXPECT_EQ(mssql.GetQualifiedTableName("d]b", "a.b"), "[d]]b].[a.b]");
  EXPECT_EQ(pg.GetQualifiedTableName("dbo", "Orders"), "\"dbo\".\"Orders\"");
  EXPECT_EQ(pg.GetQualifiedTableName("s\"", "t\""), "\"s\"\"\".\"t\"\"\"");
  EXPECT_EQ(pg.GetQuotedNameList({"a", "b c", "d\"e"}), "\"a\",\"b c\",\"d\"\"e\"");
  // Single quotes are doubled; no surrounding quotes are added.
  EXPECT_EQ(mssql.EscapeString("O'Brien's"), "O''Brien''s");
}

TEST(DBHelper, DialectFacts) {
  TMsSqlDBHelper mssql;
  TPostgresDBHelper pg;
  EXPECT_TRUE(mssql.UseTransaction());
  EXPECT_FALSE(pg.UseTransaction());
  // The PostgreSQL helper reports a commit count of 1000.
  EXPECT_EQ(pg.GetCommitCount(), 1000);
  EXPECT_EQ(mssql.GetCurrentTimeQuery(), "select getdate()");
  EXPECT_EQ(pg.GetCurrentTimeQuery(), "select now()");
  // MS SQL wraps a parameter in convert() to the given type, while PostgreSQL leaves the bare
  // marker.
  EXPECT_EQ(mssql.GetParamExpression("p1", "datetime2"), "convert(datetime2,:p1)");
  EXPECT_EQ(mssql.GetBlobParamExpression("p2", "varbinary(max)"), "convert(varbinary(max),:p2)");
  EXPECT_EQ(pg.GetParamExpression("p1", "timestamp"), ":p1");
  EXPECT_EQ(pg.GetStringToDateFunction(ftDateTime), "to_timestamp");
  // MS SQL returns an empty name, while a helper that needs the function but lacks it throws,
  // naming its ClassName.
  EXPECT_EQ(mssql.GetStringToDateFunction(ftDateTime), "");
  EXPECT_EQ(FailureOf([] { TIncompleteHelper().GetStringToDateFunction(ftDate); }),
            "Class: TIncompleteHelper Should implement GetStringToDateFunction");
  EXPECT_EQ(mssql.GetClobTypeNames(), "[N]TEXT, [N]VARCHAR(MAX)");
  EXPECT_EQ(pg.GetBlobTypeNames(), "BYTEA");
}

TEST(DBHelper, LimitedQueries) {
  TMsSqlDBHelper mssql;
  // top N is put after the first select, whose keyword is written in lower case ("SELECT" becomes
  // "select"); a statement not starting with select comes back unchanged, and PostgreSQL appends
  // limit.
  EXPECT_EQ(mssql.GetLimitedQuery("select * from t", 10), "select top 10 * from t");
  EXPECT_EQ(mssql.GetLimitedQuery("SELECT [a],[b] from t", 5), "select top 5 [a],[b] from t");
  EXPECT_EQ(mssql.GetLimitedQuery("exec p", 5), "exec p");
  EXPECT_EQ(TPostgresDBHelper().GetLimitedQuery("select * from t", 10), "select * from t limit 10");
}

TEST(DBHelper, UpsertStatements) {
  // Expected: MS SQL tests for the key with if not exists, then inserts or updates every field,
  // key included, with CRLF and tab layout.
  EXPECT_EQ(TMsSqlDBHelper().GetUpsertSql("dbo", "t", {"1", "'x'"}, {"id", "name"}, "id"),
            "if not exists (select 1 from [dbo].[t] where [id]=1)\r\n"
            "\tinsert into [dbo].[t] ([id],[name]) values (1,'x')\r\n"
            "else\r\n"
            "\tupdate [dbo].[t] set [id]=1,[name]='x' where [id]=1");
  TPostgresDBHelper pg;
  // Expected: PostgreSQL updates in a CTE, leaving the key out of SET, and inserts only when the
  // update returned no row.
  EXPECT_EQ(pg.GetUpsertSql("dbo", "t", {"1", "'x'"}, {"id", "name"}, "id"),
            "WITH upsert AS (UPDATE \"dbo\".\"t\" SET \"name\"='x' WHERE \"id\"=1 RETURNING *)\r\n"
            "INSERT INTO \"dbo\".\"t\" (\"id\",\"name\") SELECT 1,'x' WHERE NOT EXISTS (SELECT * "
            "FROM upsert)");
  // The key in the middle: every other field after SET, separated by commas.
  EXPECT_EQ(TextBefore(pg.GetUpsertSql("", "t", {"'a'", ":k", "3"}, {"a", "k", "c"}, "k"), "\r\n"),
            "WITH upsert AS (UPDATE \"t\" SET \"a\"='a',\"c\"=3 WHERE \"k\"=:k RETURNING *)");
  // The key alone still makes a valid statement.
  EXPECT_EQ(TextBefore(pg.GetUpsertSql("", "t", {"7"}, {"k"}, "k"), "\r\n"),
            "WITH upsert AS (UPDATE \"t\" SET \"k\"=7 WHERE \"k\"=7 RETURNING *)");
  // A key name missing from the field list must throw.
  EXPECT_NE(FailureOf([&] { pg.GetUpsertSql("", "t", {"1"}, {"a"}, "b"); }), "(no failure)");
}
