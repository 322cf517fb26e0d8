// The SQL Server provider against the TDS test server: 10 MB MAX values read whole, errors with the
// server's number and message, messages kept apart between connections, and catalog metadata.
#include <gtest/gtest.h>

#include <thread>

#include "DacTestSupport.h"
#include "TestServices.h"
#include "dac/UUniError.h"
#include "dac/UUniMetaData.h"
#include "dac/UUniQuery.h"

namespace {

// Fixture with the same life cycle as ProviderTypesTest: skip without a connection, then drop the
// table on a best-effort basis afterwards.
class SQLServerProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Connection = OpenTestConnection("SQL Server");
    if (!Connection) GTEST_SKIP_("no connection");
    Table = UniqueTestName("dac_ms");
  }
  void TearDown() override {
    if (Connection && Connection->Connected()) try {
        Connection->ExecSQL("drop table " + Table);
      } catch (const EUniError&) {
      }
  }
  std::unique_ptr<TUniConnection> Connection;
  std::string Table;
};

// Builds at least 5 MiB of UTF-8 text with a four-byte emoji at every step where i % 997 == 0. The
// loop stops once the size reaches 5 MiB, so it can overshoot by up to 3 bytes; the extra 8 bytes
// of reserve cover that. Both values go in as parameters and must come back byte for byte.
TEST_F(SQLServerProviderTest, TenMegabyteMaxValuesReadBackWhole) {
  std::string text;
  text.reserve(5 * 1024 * 1024 + 8);
  for (int i = 0; text.size() < 5u * 1024 * 1024; ++i)
    text += i % 997 == 0 ? "😀" : std::string(1, 'a' + i % 26);
  std::string bytes(10 * 1024 * 1024, '\0');
  // 7919 % 251 is 138, which is not zero, so the bytes cycle through every value 0 to 250, zero
  // included, with a period of 251.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
  RunSql(*Connection, "create table " + Table + " (t nvarchar(max), b varbinary(max))");
  TUniQuery insert(Connection.get());
  insert.SetSQL("insert into " + Table + " (t, b) values (:t, :b)");
  insert.ParamByName("t").SetAsString(text);
  insert.ParamByName("b").SetAsBytes(bytes);
  insert.ExecSQL();
  TUniQuery query(Connection.get());
  query.SetSQL("select t, b from " + Table);
  query.Open();
  ASSERT_FALSE(query.Eof());
  // The sizes are compared first so that a length mismatch shows numbers. The contents are then
  // compared with EXPECT_TRUE so a mismatch does not print megabytes of data.
  EXPECT_EQ(query.Fields(0).AsString().size(), text.size());
  EXPECT_TRUE(query.Fields(0).AsString() == text) << "the nvarchar(max) value came back changed";
  EXPECT_EQ(query.Fields(1).AsBytes().size(), bytes.size());
  EXPECT_TRUE(query.Fields(1).AsBytes() == bytes) << "the varbinary(max) value came back changed";
  query.Close();
  // A TEXTSIZE of 2147483647 means the session does not cut long text or binary values at a
  // smaller limit.
  query.SetSQL("select @@TEXTSIZE");
  query.Open();
  EXPECT_EQ(query.Fields(0).AsLargeInt(), 2147483647)
      << "the session's TEXTSIZE would cut long values";
}

// A missing table must raise EUniError carrying the server's error number 208 and a message naming
// the table. It must not be marked as a lost connection. The same connection must then still run
// statements and report its server version.
TEST_F(SQLServerProviderTest, ErrorsCarryTheServersNumberAndMessage) {
  TUniQuery query(Connection.get());
  query.SetSQL("select * from " + Table + "_missing");
  try {
    query.Open();
    FAIL() << "a missing table was read";
  } catch (const EUniError& error) {
    EXPECT_EQ(error.ErrorCode, 208);
    EXPECT_NE(std::string(error.what()).find(Table + "_missing"), std::string::npos)
        << error.what();
    EXPECT_FALSE(error.ConnectionLost);
  }
  EXPECT_TRUE(Connection->Connected());
  query.SetSQL("select 1");
  query.Open();
  EXPECT_EQ(query.Fields(0).AsInteger(), 1);
  EXPECT_FALSE(Connection->GetServerVersionFull().empty());
}

// Two threads each open their own connection and run 40 selects from distinct missing tables. An
// error whose message lacks its own table name is appended to that thread's problems string. If a
// thread cannot connect, it returns with an empty string.
TEST_F(SQLServerProviderTest, MessagesReachTheirOwnConnectionWhenSeveralWorkAtOnce) {
  // db-lib's message handlers are process-wide; each error must still land on its own connection.
  auto work = [](std::string name, std::string& problems) {
    auto connection = OpenTestConnection("SQL Server");
    if (!connection) return;
    for (int i = 0; i < 40; ++i) {
      TUniQuery query(connection.get());
      query.SetSQL("select * from " + name + "_" + std::to_string(i));
      try {
        query.Open();
        problems += "no error; ";
      } catch (const EUniError& error) {
        if (std::string(error.what()).find(name + "_" + std::to_string(i)) == std::string::npos)
          problems += std::string(error.what()) + "; ";
      }
    }
  };
  std::string first, second;
  // std::ref passes the string by reference; std::thread would otherwise copy its arguments. Each
  // thread writes only its own string.
  std::thread a(work, "missing_left", std::ref(first));
  std::thread b(work, "missing_right", std::ref(second));
  a.join();
  b.join();
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "");
}

// The primary key's index is filtered out by its "PK" name prefix. The two secondary indexes must
// be listed in the order "bc", then "ua", with their uniqueness. The IndexColumns query for bc
// must give its columns in key order, b then c.
TEST_F(SQLServerProviderTest, MetaDataListsTablesIndexesAndTheirColumns) {
  RunSql(*Connection, "create table " + Table + " (id int primary key, a int, b int, c int)");
  RunSql(*Connection, "create unique index ua on " + Table + " (a)");
  RunSql(*Connection, "create index bc on " + Table + " (b, c)");
  TUniMetaData tables(Connection.get());
  tables.SetMetaDataKind("Tables");
  tables.Restrictions().SetValue("TABLE_SCHEMA", "dbo");
  tables.Restrictions().SetValue("TABLE_TYPE", "TABLE");
  tables.Restrictions().SetValue("TABLE_NAME", Table);
  tables.Open();
  ASSERT_FALSE(tables.Eof());
  EXPECT_EQ(tables.FieldByName("TABLE_NAME").AsString(), Table);

  TUniMetaData indexes(Connection.get());
  indexes.SetMetaDataKind("Indexes");
  indexes.Restrictions().SetValue("TABLE_SCHEMA", "dbo");
  indexes.Restrictions().SetValue("TABLE_NAME", Table);
  indexes.Open();
  std::string seen;
  for (; !indexes.Eof(); indexes.Next())
    if (indexes.FieldByName("INDEX_NAME").AsString().rfind("PK", 0) != 0)
      seen += indexes.FieldByName("INDEX_NAME").AsString() + "=" +
              (indexes.FieldByName("UNIQUE").AsBoolean() ? "U;" : "N;");
  EXPECT_EQ(seen, "bc=N;ua=U;");

  TUniMetaData columns(Connection.get());
  columns.SetMetaDataKind("IndexColumns");
  columns.Restrictions().SetValue("TABLE_SCHEMA", "dbo");
  columns.Restrictions().SetValue("TABLE_NAME", Table);
  columns.Restrictions().SetValue("INDEX_NAME", "bc");
  columns.Open();
  seen.clear();
  for (; !columns.Eof(); columns.Next())
    seen += columns.FieldByName("COLUMN_NAME").AsString() + ";";
  EXPECT_EQ(seen, "b;c;");
}

}  // namespace
