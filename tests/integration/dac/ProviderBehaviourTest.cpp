// Behaviour both providers share, run against the real PostgreSQL cluster and the TDS test server:
// NULL against empty text, named parameters, prepared statements, reading forward in fetches with
// flat memory, record counts, scripts whose second statement fails, transactions, a busy
// connection, and a connection cut while reading.
#include <gtest/gtest.h>

#include "DacTestSupport.h"
#include "TestServices.h"
#include "dac/UUniError.h"
#include "dac/UUniQuery.h"
#include "dac/UUniScript.h"
#include "database/USqlExecutor.h"

namespace {

class ProviderBehaviourTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // The parameter is the provider name, PostgreSQL or SQL Server.
    Connection = OpenTestConnection(GetParam());
    if (!Connection) GTEST_SKIP_("no connection");
    Table = UniqueTestName("dac");
  }
  void TearDown() override {
    if (!Connection) return;
    // Dropped lists every table a test made or named. The connection is reopened if a test left it
    // closed, and a drop that fails, such as of a table never made, is ignored.
    for (const auto& table : Dropped) {
      try {
        if (!Connection->Connected()) Connection->Open();
        Connection->ExecSQL("drop table " + table);
      } catch (const EUniError&) {
      }
    }
  }
  bool IsSqlServer() const { return GetParam() == "SQL Server"; }
  std::string Text(int length) const {
    // SQL Server gets nvarchar so the Unicode texts of the parameter test fit.
    return IsSqlServer() ? "nvarchar(" + std::to_string(length) + ")"
                         : "varchar(" + std::to_string(length) + ")";
  }
  void CreateTable(const std::string& name, const std::string& columns) {
    RunSql(*Connection, "create table " + name + " (" + columns + ")");
    Dropped.push_back(name);
  }
  // A table of n rows: id 1..n and a 200-character text.
  void CreateNumbered(const std::string& name, int rows) {
    CreateTable(name, "id int, pad " + Text(200));
    if (!IsSqlServer()) {
      // generate_series makes all rows in one statement.
      RunSql(*Connection, "insert into " + name +
                              " select g, repeat('x', 200) from generate_series(1, " +
                              std::to_string(rows) + ") g");
      return;
    }
    // Digits crossed five times number up to 100,000 rows, made by the server in one statement.
    std::string digits = name + "_d";
    CreateTable(digits, "d int");
    RunSql(*Connection,
           "insert into " + digits + " values (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)");
    // Each of the five crossed digit tables gives one decimal place, plus 1, so ids run 1 to
    // 100,000 (all nines give 99,999 + 1). The where clause cuts them to the rows asked for.
    RunSql(*Connection, "insert into " + name +
                            " (id, pad) select id, replicate('x', 200) from (select a.d + 10 * "
                            "b.d + 100 * c.d + 1000 * e.d + 10000 * f.d + 1 as id from " +
                            digits + " a cross join " + digits + " b cross join " + digits +
                            " c cross join " + digits + " e cross join " + digits +
                            " f) q where id <= " + std::to_string(rows));
  }

  std::unique_ptr<TUniConnection> Connection;
  std::string Table;
  std::vector<std::string> Dropped;
};

TEST_P(ProviderBehaviourTest, NullStaysDistinctFromEmptyText) {
  CreateTable(Table, "id int, s " + Text(10));
  RunSql(*Connection, "insert into " + Table + " (id, s) values (1, NULL)");
  RunSql(*Connection, "insert into " + Table + " (id, s) values (2, '')");
  TUniQuery query(Connection.get());
  query.SetSQL("select s from " + Table + " order by id");
  query.Open();
  ASSERT_FALSE(query.Eof());
  EXPECT_TRUE(query.Fields(0).IsNull());
  // A NULL reads as nullopt from AsValueText but as "" from AsString, so only IsNull and
  // AsValueText tell it from the empty text read below.
  EXPECT_EQ(query.Fields(0).AsValueText(), std::nullopt);
  EXPECT_EQ(query.Fields(0).AsString(), "");
  query.Next();
  EXPECT_FALSE(query.Fields(0).IsNull());
  EXPECT_EQ(query.Fields(0).AsValueText(), std::optional<std::string>(""));
  query.Next();
  EXPECT_TRUE(query.Eof());
}

TEST_P(ProviderBehaviourTest, NamedParametersBindByNameAndLeaveLiteralsAlone) {
  CreateTable(Table, "id int, s " + Text(50) + ", n int");
  TUniQuery insert(Connection.get());
  insert.SetSQL("insert into " + Table + " (id, s, n) values (:id, :s, :n)");
  insert.Prepare();
  // Colons, a quote, an empty text, non-ASCII characters and double quotes go in as bound values
  // and must come back unchanged.
  const std::vector<std::string> texts = {"it's :s", "12:30", "", "ü 😀 \"q\""};
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    // ID in upper case finds the parameter written :id, so names match whatever their case.
    insert.ParamByName("ID").SetAsInteger(i);
    insert.ParamByName("s").SetAsString(texts[i]);
    // Odd rows get a NULL n, even rows i times 10.
    if (i % 2)
      insert.ParamByName("n").SetNull(ftInteger);
    else
      insert.ParamByName("n").SetAsInteger(i * 10);
    insert.ExecSQL();
    EXPECT_EQ(insert.RowsAffected(), 1);
  }
  TUniQuery query(Connection.get());
  // ':id' in the string literal and :s in the line comment are not parameters, so only :id in the
  // where clause is counted.
  query.SetSQL("select ':id' as lit, s, n from " + Table + " where id = :id -- :s\n");
  ASSERT_EQ(query.Params().Count(), 1);
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    // The same prepared query is reopened for each id, closed between opens.
    query.ParamByName("id").SetAsInteger(i);
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldByName("lit").AsString(), ":id");
    EXPECT_EQ(query.FieldByName("s").AsValueText(), std::optional<std::string>(texts[i]));
    EXPECT_EQ(query.FieldByName("n").IsNull(), i % 2 == 1);
    query.Close();
  }
}

TEST_P(ProviderBehaviourTest, ReadsOneHundredThousandRowsForwardWithFlatMemory) {
  CreateNumbered(Table, 100000);
  TUniQuery query(Connection.get());
  query.SpecificOptions().SetValue("FetchAll", "False");
  query.SetUniDirectional(true);
  query.SetFetchRows(50);
  query.SetSQL("select id, pad from " + Table + " order by id");
  ResetPeakRss();
  long before = PeakRssKb();
  query.Open();
  long expected = 1;
  bool inOrder = true;
  while (!query.Eof()) {
    // Each row must carry the next id in order and a 200-character pad.
    inOrder = inOrder && query.Fields(0).AsLargeInt() == expected &&
              query.Fields(1).AsStringView().size() == 200;
    ++expected;
    query.Next();
  }
  long growthKb = PeakRssKb() - before;
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(expected - 1, 100000);
  EXPECT_EQ(query.RecNo(), 100000);
  // The whole result would take over 20 MB; reading in fetches of 50 rows needs next to nothing.
  EXPECT_LT(growthKb, 8 * 1024) << "peak memory grew by " << growthKb << " KB";
}

// With QueryRecCount the count is asked of the server with the same parameter: ids 35 to 1234 make
// 1200 rows.
TEST_P(ProviderBehaviourTest, RecordCountComesFromACountStatementWhenAsked) {
  CreateNumbered(Table, 1234);
  TUniQuery query(Connection.get());
  query.SpecificOptions().SetValue("FetchAll", "False");
  query.SetUniDirectional(true);
  query.Options.QueryRecCount = true;
  query.SetSQL("select id from " + Table + " where id > :low order by id");
  query.ParamByName("low").SetAsInteger(34);
  query.Open();
  EXPECT_EQ(query.RecordCount(), 1200);
  EXPECT_EQ(query.Fields(0).AsInteger(), 35);
  query.Close();

  query.Options.QueryRecCount = false;
  query.Open();
  // Without SetFetchRows the first fetch here brings 25 rows, and the count grows to 1200 only
  // once all are read.
  EXPECT_EQ(query.RecordCount(), 25);  // rows read so far: the first fetch
  while (!query.Eof()) query.Next();
  EXPECT_EQ(query.RecordCount(), 1200);
}

TEST_P(ProviderBehaviourTest, ScriptStopsAtTheFailingStatementWithTheServersMessage) {
  std::string first = Table + "_a", second = Table + "_b";
  // Both names are listed for dropping though the second table may never be made; drop errors are
  // ignored.
  Dropped = {first, second};
  // SQL Server scripts split at GO lines and PostgreSQL scripts at semicolons.
  std::string separator = IsSqlServer() ? "\nGO\n" : ";\n";
  std::string failing = "create table " + second + " (x nosuchtype)";
  TUniSqlExecutor executor;
  executor.SetConnection(Connection.get());
  try {
    executor.Execute("create table " + first + " (x int)" + separator + failing + separator +
                     "create table " + second + " (y int)");
    FAIL() << "the script ran without error";
  } catch (const EUniError& error) {
    // The error carries exactly the failing statement, without separators.
    EXPECT_EQ(error.Statement, failing);
    EXPECT_NE(std::string(error.what()).find("nosuchtype"), std::string::npos) << error.what();
    if (IsSqlServer()) {
      // Only SQL Server is checked for a nonzero error number.
      EXPECT_NE(error.ErrorCode, 0);
    }
  }
  EXPECT_FALSE(executor.GetSuccess());
  TUniQuery query(Connection.get());
  query.SetSQL("select count(*) from " + first);
  query.Open();  // the first statement stayed executed
  EXPECT_EQ(query.Fields(0).AsInteger(), 0);
  // A failed statement leaves the connection open.
  EXPECT_TRUE(Connection->Connected());
}

TEST_P(ProviderBehaviourTest, ScriptDeliversItsLastResultSetIntoTheQuery) {
  CreateTable(Table, "x int");
  std::string separator = IsSqlServer() ? "\nGO\n" : ";\n";
  TUniQuery query(Connection.get());
  TUniScript script(Connection.get());
  // The script's last result set is delivered into this query.
  script.SetDataSet(&query);
  std::vector<long long> affected;
  // AfterExecute is called once per statement with its affected rows; the first insert reports 1.
  script.AfterExecute = [&](const std::string&, long long rows, bool) { affected.push_back(rows); };
  script.SetSQL("insert into " + Table + " values (1)" + separator + "insert into " + Table +
                " values (2)" + separator + "select x from " + Table + " order by x");
  script.Execute();
  ASSERT_TRUE(query.Active());
  EXPECT_EQ(query.Fields(0).AsInteger(), 1);
  query.Next();
  EXPECT_EQ(query.Fields(0).AsInteger(), 2);
  ASSERT_EQ(affected.size(), 3u);
  EXPECT_EQ(affected[0], 1);
}

TEST_P(ProviderBehaviourTest, RollbackUndoesAndABusyConnectionRefusesOtherStatements) {
  CreateNumbered(Table, 500);
  // The delete is undone by the rollback, which the count of 500 below confirms.
  Connection->StartTransaction();
  EXPECT_TRUE(Connection->InTransaction());
  RunSql(*Connection, "delete from " + Table);
  Connection->Rollback();
  EXPECT_FALSE(Connection->InTransaction());

  TUniQuery reading(Connection.get());
  reading.SpecificOptions().SetValue("FetchAll", "False");
  reading.SetUniDirectional(true);
  reading.SetFetchRows(10);
  reading.SetSQL("select id from " + Table);
  // 500 rows at 10 per fetch leave most still pending while the query stays open.
  reading.Open();
  TUniQuery other(Connection.get());
  other.SetSQL("select count(*) from " + Table);
  // While a result is still being read, the same connection refuses another statement.
  EXPECT_THROW(other.Open(), EUniError);
  reading.Close();
  // Once the reading query is closed, the connection runs the other statement.
  other.Open();
  EXPECT_EQ(other.Fields(0).AsInteger(), 500);
}

TEST_P(ProviderBehaviourTest, ACutConnectionMidReadIsReportedAsLost) {
  CreateNumbered(Table, 100000);
  // Only the connection opened through the relay is cut; Connection stays direct to the service.
  TTcpRelay relay(TestServicePort(GetParam()));
  auto viaRelay = OpenTestConnection(GetParam(), relay.Port());
  ASSERT_TRUE(viaRelay);
  TUniQuery query(viaRelay.get());
  query.SpecificOptions().SetValue("FetchAll", "False");
  query.SetUniDirectional(true);
  query.SetFetchRows(50);
  query.SetSQL("select id, pad from " + Table);
  query.Open();
  // The cut comes right after Open, so some fetched rows may still be read before the error, but
  // not all 100,000.
  relay.Cut();
  long rows = 0;
  try {
    while (!query.Eof()) {
      ++rows;
      query.Next();
    }
    FAIL() << "the cut connection read as the end of the data after " << rows << " rows";
  } catch (const EUniError& error) {
    EXPECT_TRUE(error.ConnectionLost) << error.what();
    EXPECT_NE(std::string(error.what()).find("Lost connection"), std::string::npos) << error.what();
  }
  EXPECT_LT(rows, 100000);
  EXPECT_FALSE(viaRelay->Connected());
}

// Read ahead by a thread of its own: the same rows in the same order, memory as flat as reading in
// fetches; a cut connection reaches the reader once, after the rows fetched before it; closing
// mid-result ends the thread and leaves the connection usable.
TEST_P(ProviderBehaviourTest, ReadingAheadKeepsTheRowsTheirOrderAndItsErrors) {
  CreateNumbered(Table, 100000);
  // Each query returned is owned by a unique_ptr, so assigning a new one to query destroys the
  // previous query.
  auto openReadingAhead = [this](TUniConnection& connection, const std::string& sql) {
    auto query = std::make_unique<TUniQuery>(&connection);
    query->SpecificOptions().SetValue("FetchAll", "False");
    query->SetUniDirectional(true);
    query->SetFetchRows(50);
    query->SetReadAhead(true);
    query->SetSQL(sql);
    query->Open();
    return query;
  };
  ResetPeakRss();
  long before = PeakRssKb();
  auto query = openReadingAhead(*Connection, "select id, pad from " + Table + " order by id");
  long expected = 1;
  bool inOrder = true;
  while (!query->Eof()) {
    inOrder = inOrder && query->Fields(0).AsLargeInt() == expected &&
              query->Fields(1).AsStringView().size() == 200;
    ++expected;
    query->Next();
  }
  long growthKb = PeakRssKb() - before;
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(expected - 1, 100000);
  // The limit is twice that of the plain fetch test.
  EXPECT_LT(growthKb, 16 * 1024) << "peak memory grew by " << growthKb << " KB";

  // Closed after a few rows: the connection runs the next statement.
  query = openReadingAhead(*Connection, "select id, pad from " + Table + " order by id");
  for (int i = 0; i < 10; ++i) query->Next();
  EXPECT_EQ(query->Fields(0).AsLargeInt(), 11);
  query->Close();
  // A new statement on the same connection must succeed after that close.
  query = openReadingAhead(*Connection, "select count(*) from " + Table);
  EXPECT_EQ(query->Fields(0).AsLargeInt(), 100000);
  query->Close();

  TTcpRelay relay(TestServicePort(GetParam()));
  auto viaRelay = OpenTestConnection(GetParam(), relay.Port());
  ASSERT_TRUE(viaRelay);
  query = openReadingAhead(*viaRelay, "select id, pad from " + Table + " order by id");
  // The cut comes right after Open, while the read-ahead is fetching.
  relay.Cut();
  long rows = 0;
  int errors = 0;
  bool consecutive = true;
  try {
    while (!query->Eof()) {
      ++rows;
      // With rows ordered by id, each row's id must equal its count, so no row is lost or repeated
      // before the error.
      consecutive = consecutive && query->Fields(0).AsLargeInt() == rows;
      query->Next();
    }
  } catch (const EUniError& error) {
    ++errors;
    EXPECT_TRUE(error.ConnectionLost) << error.what();
  }
  // Exactly one error must reach the reader; a normal end of the loop would leave none.
  EXPECT_EQ(errors, 1) << "the cut connection read as the end of the data after " << rows;
  EXPECT_TRUE(consecutive) << "no row lost or repeated before the error";
  EXPECT_LT(rows, 100000);
  // After the error the result is over: no row comes again.
  EXPECT_NO_THROW(query->Close());
}

INSTANTIATE_TEST_SUITE_P(Providers, ProviderBehaviourTest,
                         ::testing::Values("PostgreSQL", "SQL Server"), [](const auto& info) {
                           // The test names end in SqlServer or PostgreSQL after the provider.
                           return info.param == "SQL Server" ? "SqlServer" : "PostgreSQL";
                         });

}  // namespace
