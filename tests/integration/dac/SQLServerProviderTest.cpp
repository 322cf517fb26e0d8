// The SQL Server provider against the TDS test server: every type read back exactly as stored
// (exact decimals and money, all fraction digits, signed offsets, non-BMP text, binary bytes),
// 10 MB MAX values read whole, and errors with the server's number and message.
#include <gtest/gtest.h>

#include <thread>

#include "DacTestSupport.h"
#include "TestServices.h"
#include "dac/UUniError.h"
#include "dac/UUniMetaData.h"
#include "dac/UUniQuery.h"

namespace {

struct TEdgeValue {
  const char* Type;
  const char* Literal;
  std::string Expected;
  TFieldType FieldType;
};

const TEdgeValue kEdgeValues[] = {
    {"bit", "1", "1", ftBoolean},
    {"tinyint", "255", "255", ftWord},
    {"smallint", "-32768", "-32768", ftSmallint},
    {"int", "-2147483648", "-2147483648", ftInteger},
    {"bigint", "9223372036854775807", "9223372036854775807", ftLargeint},
    {"decimal(38,10)", "-1234567890123456789012345678.0123456789",
     "-1234567890123456789012345678.0123456789", ftFMTBcd},
    {"numeric(5,2)", "0.10", "0.10", ftBCD},
    {"money", "922337203685477.5807", "922337203685477.5807", ftCurrency},
    {"money", "-922337203685477.5808", "-922337203685477.5808", ftCurrency},
    {"money", "12.34", "12.3400", ftCurrency},
    {"smallmoney", "-0.0001", "-0.0001", ftCurrency},
    {"smallmoney", "214748.3647", "214748.3647", ftCurrency},
    {"float", "0.1", "0.1", ftFloat},
    {"float", "1.7976931348623157E+308", "1.7976931348623157e+308", ftFloat},
    {"real", "1.1", "1.1", ftFloat},
    {"date", "'0001-01-01'", "0001-01-01", ftDate},
    {"time(7)", "'23:59:59.9999999'", "23:59:59.9999999", ftTime},
    {"time(0)", "'12:00:00'", "12:00:00", ftTime},
    {"datetime", "'2024-03-05T14:07:09.997'", "2024-03-05 14:07:09.997", ftDateTime},
    {"datetime", "'1753-01-01T00:00:00'", "1753-01-01 00:00:00.000", ftDateTime},
    {"smalldatetime", "'2079-06-06T23:59:00'", "2079-06-06 23:59:00", ftDateTime},
    {"datetime2(7)", "'9999-12-31T23:59:59.9999999'", "9999-12-31 23:59:59.9999999", ftTimeStamp},
    {"datetime2(3)", "'2024-03-05T14:07:09.120'", "2024-03-05 14:07:09.120", ftTimeStamp},
    {"datetimeoffset(7)", "'2024-03-05T14:07:09.1234567-05:30'",
     "2024-03-05 14:07:09.1234567 -05:30", ftTimeStampOffset},
    {"datetimeoffset(0)", "'2024-01-01T00:30:00+14:00'", "2024-01-01 00:30:00 +14:00",
     ftTimeStampOffset},
    {"char(5)", "'ab'", "ab   ", ftWideString},
    {"nchar(3)", "N'é'", "é  ", ftWideString},
    {"varchar(10)", "''", "", ftWideString},
    {"nvarchar(20)", "N'😀 ü ''q'''", "😀 ü 'q'", ftWideString},
    {"varchar(max)", "'long'", "long", ftWideMemo},
    {"nvarchar(max)", "N'𝄞 clef'", "𝄞 clef", ftWideMemo},
    {"text", "'abc'", "abc", ftWideMemo},
    {"ntext", "N'ü'", "ü", ftWideMemo},
    {"binary(4)", "0x0A0B", std::string("\x0a\x0b\0\0", 4), ftVarBytes},
    {"varbinary(10)", "0x00FF", std::string("\x00\xff", 2), ftVarBytes},
    {"varbinary(max)", "0x01", "\x01", ftBlob},
    {"image", "0x02", "\x02", ftBlob},
    {"uniqueidentifier", "'6F9619FF-8B86-D011-B42D-00C04FC964FF'",
     "6F9619FF-8B86-D011-B42D-00C04FC964FF", ftGuid},
    {"xml", "'<a>1</a>'", "<a>1</a>", ftWideMemo},
};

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

TEST_F(SQLServerProviderTest, EveryTypeReadsBackExactlyAsStored) {
  std::string columns, values;
  int i = 0;
  for (const auto& edge : kEdgeValues) {
    columns += std::string(i ? ", " : "") + "c" + std::to_string(i) + " " + edge.Type;
    values += std::string(i ? ", " : "") + edge.Literal;
    ++i;
  }
  RunSql(*Connection, "create table " + Table + " (" + columns + ", n nvarchar(5))");
  RunSql(*Connection, "insert into " + Table + " values (" + values + ", NULL)");
  TUniQuery query(Connection.get());
  query.SetSQL("select * from " + Table);
  query.Open();
  ASSERT_FALSE(query.Eof());
  i = 0;
  for (const auto& edge : kEdgeValues) {
    TUniField& field = query.Fields(i++);
    EXPECT_EQ(field.AsString(), edge.Expected) << edge.Type << " " << edge.Literal;
    EXPECT_EQ(field.GetDataType(), edge.FieldType) << edge.Type;
  }
  EXPECT_TRUE(query.FieldByName("n").IsNull());
  EXPECT_EQ(query.Fields(7).AsDecimalText(), "922337203685477.5807");
  TDateTimeParts parts = query.Fields(23).AsDateTimeParts();
  EXPECT_EQ(parts.Nanosecond, 123456700);
  EXPECT_EQ(parts.FractionDigits, 7);
  EXPECT_EQ(parts.OffsetMinutes, -330);
}

TEST_F(SQLServerProviderTest, TenMegabyteMaxValuesReadBackWhole) {
  std::string text;
  text.reserve(5 * 1024 * 1024 + 8);
  for (int i = 0; text.size() < 5u * 1024 * 1024; ++i)
    text += i % 997 == 0 ? "😀" : std::string(1, 'a' + i % 26);
  std::string bytes(10 * 1024 * 1024, '\0');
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
  EXPECT_EQ(query.Fields(0).AsString().size(), text.size());
  EXPECT_TRUE(query.Fields(0).AsString() == text) << "the nvarchar(max) value came back changed";
  EXPECT_EQ(query.Fields(1).AsBytes().size(), bytes.size());
  EXPECT_TRUE(query.Fields(1).AsBytes() == bytes) << "the varbinary(max) value came back changed";
  query.Close();
  query.SetSQL("select @@TEXTSIZE");
  query.Open();
  EXPECT_EQ(query.Fields(0).AsLargeInt(), 2147483647)
      << "the session's TEXTSIZE would cut long values";
}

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
  std::thread a(work, "missing_left", std::ref(first));
  std::thread b(work, "missing_right", std::ref(second));
  a.join();
  b.join();
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "");
}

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
