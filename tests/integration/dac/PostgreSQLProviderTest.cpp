// The PostgreSQL provider against the test cluster: catalog metadata, COPY loading in text and
// binary format, and a backend killed while a result is being read.
#include <gtest/gtest.h>

#include "DacTestSupport.h"
#include "TestServices.h"
#include "dac/UUniError.h"
#include "dac/UUniLoader.h"
#include "dac/UUniMetaData.h"
#include "dac/UUniQuery.h"

namespace {

class PostgreSQLProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Connection = OpenTestConnectionWithUtc();
    // Skipping in SetUp also skips the test body when no connection could be opened.
    if (!Connection) GTEST_SKIP_("no connection");
    Table = UniqueTestName("dac_pg");
  }
  void TearDown() override {
    // Tables are dropped only while still connected, so the killed-backend test leaves its table.
    // Drop errors are swallowed so teardown never adds a failure.
    if (Connection && Connection->Connected()) try {
        Connection->ExecSQL("drop table if exists " + Table);
      } catch (const EUniError&) {
      }
  }
  static std::unique_ptr<TUniConnection> OpenTestConnectionWithUtc() {
    auto connection = OpenTestConnection("PostgreSQL");
    if (!connection) return nullptr;
    // The connection is closed, given the UTC time zone option and opened again, so timestamptz
    // values read back in UTC, as the loader test expects.
    connection->Close();
    connection->SpecificOptions().SetValue("TimeZone", "UTC");
    connection->Open();
    return connection;
  }
  std::unique_ptr<TUniConnection> Connection;
  std::string Table;
};

TEST_F(PostgreSQLProviderTest, MetaDataListsTablesIndexesAndTheirColumns) {
  RunSql(*Connection, "create table " + Table + " (id int primary key, a int, b int, c int)");
  RunSql(*Connection, "create unique index " + Table + "_ua on " + Table + " (a)");
  RunSql(*Connection, "create index " + Table + "_bc on " + Table + " (b, c desc)");
  TUniMetaData tables(Connection.get());
  tables.SetMetaDataKind("Tables");
  // The restrictions narrow the tables listed to this one table of the public schema.
  tables.Restrictions().SetValue("TABLE_CATALOG", Connection->GetDatabase());
  tables.Restrictions().SetValue("TABLE_SCHEMA", "public");
  tables.Restrictions().SetValue("TABLE_TYPE", "TABLE");
  tables.Restrictions().SetValue("TABLE_NAME", Table);
  tables.Open();
  ASSERT_FALSE(tables.Eof());
  EXPECT_EQ(tables.FieldByName("TABLE_NAME").AsString(), Table);
  EXPECT_EQ(tables.FieldByName("TABLE_TYPE").AsString(), "TABLE");

  TUniMetaData indexes(Connection.get());
  indexes.SetMetaDataKind("Indexes");
  indexes.Restrictions().SetValue("TABLE_SCHEMA", "public");
  // The table name is given quoted here but raw for the table list and the index columns; both
  // forms must match.
  indexes.Restrictions().SetValue("TABLE_NAME", "\"" + Table + "\"");
  indexes.Open();
  std::string seen;
  for (; !indexes.Eof(); indexes.Next())
    seen += indexes.FieldByName("INDEX_NAME").AsString() + "=" +
            (indexes.FieldByName("UNIQUE").AsBoolean() ? "U" : "N") + ";";
  // The primary key's index has PostgreSQL's default name, table name plus _pkey, and the expected
  // string lists the three indexes in name order.
  EXPECT_EQ(seen, Table + "_bc=N;" + Table + "_pkey=U;" + Table + "_ua=U;");

  TUniMetaData columns(Connection.get());
  columns.SetMetaDataKind("IndexColumns");
  columns.Restrictions().SetValue("TABLE_SCHEMA", "public");
  columns.Restrictions().SetValue("TABLE_NAME", Table);
  columns.Restrictions().SetValue("INDEX_NAME", Table + "_bc");
  columns.Open();
  seen.clear();
  for (; !columns.Eof(); columns.Next())
    seen += columns.FieldByName("COLUMN_NAME").AsString() +
            columns.FieldByName("COLUMN_POSITION").AsString() +
            columns.FieldByName("SORT_ORDER").AsString() + ";";
  // Each column carries its position in the index and its sort order: b first ascending, c second
  // descending, as created.
  EXPECT_EQ(seen, "b1ASC;c2DESC;");

  // A mixed-case name matches whether it comes quoted (as the dictionary's GetMetaName gives it)
  // or raw (as the dictionary passes it for index columns).
  std::string mixed = "Mixed_" + Table;
  // Quoted identifiers keep their case, so this table and column can only be found by their exact
  // mixed-case names.
  RunSql(*Connection, "create table \"" + mixed + "\" (\"Key\" int)");
  RunSql(*Connection, "create unique index \"" + mixed + "_u\" on \"" + mixed + "\" (\"Key\")");
  for (const std::string& name : {"\"" + mixed + "\"", mixed}) {
    TUniMetaData mixedColumns(Connection.get());
    mixedColumns.SetMetaDataKind("IndexColumns");
    mixedColumns.Restrictions().SetValue("TABLE_SCHEMA", "public");
    mixedColumns.Restrictions().SetValue("TABLE_NAME", name);
    mixedColumns.Open();
    ASSERT_FALSE(mixedColumns.Eof()) << name;
    EXPECT_EQ(mixedColumns.FieldByName("COLUMN_NAME").AsString(), "Key");
  }
  RunSql(*Connection, "drop table \"" + mixed + "\"");
}

TEST_F(PostgreSQLProviderTest, ABidirectionalQueryKeepsItsRowsAndAQueryOutlivesItsConnection) {
  TUniQuery query(Connection.get());
  query.SpecificOptions().SetValue("FetchAll", "False");
  // The query reads 3 rows per fetch but keeps what it has read, so First can go back after
  // reading on.
  query.SetUniDirectional(false);
  query.SetFetchRows(3);
  query.SetSQL("select g from generate_series(1, 10) g");
  query.Open();
  for (int i = 0; i < 7; ++i) query.Next();
  // Seven Next calls from row 1 reach row 8, since RecNo counts from 1.
  EXPECT_EQ(query.RecNo(), 8);
  EXPECT_EQ(query.Fields(0).AsInteger(), 8);
  query.First();
  EXPECT_EQ(query.Fields(0).AsInteger(), 1);
  int rows = 0;
  for (; !query.Eof(); query.Next()) ++rows;
  EXPECT_EQ(rows, 10);
  EXPECT_EQ(query.RecordCount(), 10);

  // The query is opened again, then its connection is destroyed under it.
  query.Open();
  Connection.reset();  // the query lets go of the destroyed connection
  EXPECT_FALSE(query.Active());
  EXPECT_EQ(query.GetConnection(), nullptr);
  // With no connection left, opening again raises instead of using the freed one.
  EXPECT_THROW(query.Open(), EUniError);
}

class PostgreSQLLoaderTest : public PostgreSQLProviderTest,
                             public ::testing::WithParamInterface<bool> {};

TEST_P(PostgreSQLLoaderTest, LoadsRowsExactlyInTextAndBinaryFormat) {
  RunSql(*Connection,
         "create table " + Table +
             " (i int, big bigint, d numeric(20,4), f float8, b boolean, t text, v varchar(20), "
             "dt date, ts timestamp(6), tz timestamptz, u uuid, raw bytea)");
  TUniLoader loader(Connection.get());
  loader.SetTableName(Table);
  // false loads in COPY text format, true in binary format.
  loader.SetBinaryFormat(GetParam());
  loader.Open();
  // Without SetColumns, the loader takes all 12 columns of the table.
  ASSERT_EQ(loader.ColumnNames().size(), 12u);
  // The values probe edge cases: the int minimum, the bigint maximum, a numeric of 20 digits, 0.1
  // as float8, "1" for true, tab, newline and backslash that text COPY must escape, an empty
  // varchar that must not turn into NULL, year 1, microseconds and an offset of +05:30.
  const std::vector<TValueText> row1 = {"-2147483648",
                                        "9223372036854775807",
                                        "-12345678901234.5678",
                                        "0.1",
                                        "1",
                                        "tab\there\nnew \\ line",
                                        "",
                                        "0001-01-01",
                                        "2024-03-05 14:07:09.123456",
                                        "2024-03-05 14:07:09.5 +05:30",
                                        "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11",
                                        std::nullopt};
  for (size_t c = 0; c < row1.size(); ++c) loader.PutColumnData(static_cast<int>(c), row1[c]);
  // Column 11, left NULL above, gets bytes with a zero byte, a backslash and 0xff, which neither
  // format may alter.
  loader.PutColumnBytes(11, std::string("\x00\\\xff", 3));
  loader.PostRow();
  loader.PostRow();  // a row of NULLs
  EXPECT_EQ(loader.Finish(), 2);

  TUniQuery query(Connection.get());
  // Nulls last puts the row of NULLs second.
  query.SetSQL("select * from " + Table + " order by i nulls last");
  query.Open();
  // 14:07:09.5 at +05:30 is 08:37:09.5 in UTC, read back in the session's UTC zone with six
  // fraction digits and offset +00:00.
  const std::vector<std::string> expected = {"-2147483648",
                                             "9223372036854775807",
                                             "-12345678901234.5678",
                                             "0.1",
                                             "1",
                                             "tab\there\nnew \\ line",
                                             "",
                                             "0001-01-01",
                                             "2024-03-05 14:07:09.123456",
                                             "2024-03-05 08:37:09.500000 +00:00",
                                             "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"};
  for (size_t c = 0; c < expected.size(); ++c)
    EXPECT_EQ(query.Fields(static_cast<int>(c)).AsString(), expected[c]) << c;
  EXPECT_EQ(query.FieldByName("raw").AsBytes(), std::string("\x00\\\xff", 3));
  query.Next();
  // Every one of the 12 columns of the second row is NULL.
  for (int c = 0; c < 12; ++c) EXPECT_TRUE(query.Fields(c).IsNull()) << c;
}

TEST_P(PostgreSQLLoaderTest, StreamsRowsAndReportsTheServersErrorAtTheEnd) {
  RunSql(*Connection, "create table " + Table + " (id int primary key, pad text)");
  TUniLoader loader(Connection.get());
  loader.SetTableName(Table);
  loader.SetColumns({"id", "pad"});
  loader.SetBinaryFormat(GetParam());
  loader.Open();
  // 100,000 rows of 200 padding bytes come to about 20 MB, far over the 8 MB allowed below, so the
  // loader must pass rows on instead of holding them.
  std::string pad(200, 'y');
  ResetPeakRss();
  long before = PeakRssKb();
  for (int id = 1; id <= 100000; ++id) {
    loader.PutColumnData(0, std::to_string(id));
    loader.PutColumnData(1, pad);
    loader.PostRow();
  }
  EXPECT_EQ(loader.Finish(), 100000);
  EXPECT_LT(PeakRssKb() - before, 8 * 1024) << "the loader held the rows";

  loader.Open();
  // Id 1 is already in the table, so this row breaks the primary key; its pad is not given.
  loader.PutColumnData(0, "1");  // a duplicate key
  loader.PostRow();
  try {
    // The server's refusal surfaces only at Finish, when the COPY ends.
    loader.Finish();
    FAIL() << "the duplicate key was accepted";
  } catch (const EUniError& error) {
    // 23505 is the SQLSTATE of a unique violation.
    EXPECT_EQ(error.SqlState, "23505") << error.what();
  }
  TUniQuery query(Connection.get());
  query.SetSQL("select count(*) from " + Table);
  query.Open();
  // The refused COPY adds no row, so the count stays at the first load's.
  EXPECT_EQ(query.Fields(0).AsInteger(), 100000);
}

INSTANTIATE_TEST_SUITE_P(Formats, PostgreSQLLoaderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Binary" : "Text"; });

TEST_F(PostgreSQLProviderTest, ABackendKilledMidReadIsReportedAsLost) {
  TUniQuery query(Connection.get());
  query.SpecificOptions().SetValue("FetchAll", "False");
  query.SetUniDirectional(true);
  // Five million rows are read in fetches, so the server is still sending when its backend is
  // killed.
  query.SetSQL("select g, repeat('z', 100) from generate_series(1, 5000000) g");
  query.Open();
  // One Next makes sure reading has begun before the kill.
  query.Next();
  auto killer = OpenTestConnection("PostgreSQL");
  ASSERT_TRUE(killer);
  // The filter matches the program's application name and the query's text and excludes the
  // killer's own backend, so only the reading backend is terminated.
  RunSql(
      *killer,
      "select pg_terminate_backend(pid) from pg_stat_activity where application_name = 'Quillmoor' "
      "and pid <> pg_backend_pid() and query like '%generate_series(1, 5000000)%'");
  try {
    while (!query.Eof()) query.Next();
    // Reaching the end without an exception would mean the loss passed for the end of the data.
    FAIL() << "the killed backend read as the end of the data";
  } catch (const EUniError& error) {
    EXPECT_TRUE(error.ConnectionLost);
    // The backend's own farewell ("terminating connection ...") arrives only when it could still
    // send it.
    EXPECT_EQ(std::string(error.what()).rfind("Lost connection to the PostgreSQL server: ", 0), 0u)
        << error.what();
  }
  // The lost connection is left marked as closed.
  EXPECT_FALSE(Connection->Connected());
}

}  // namespace
