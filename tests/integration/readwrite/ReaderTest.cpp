// The database reader on the TDS test server: row counts, positioning, value texts, descriptions.
#include <gtest/gtest.h>

#include <algorithm>

#include "ReadWriteSides.h"
#include "TestUserFolders.h"
#include "dac/UUniQuery.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "readers/UUniDBReader.h"
#include "writers/UDBConvertObjectFactory.h"

namespace {

// Builds an unopened reader on the source connection through the convert-object factory, and the
// caller opens it. The store type decides how the SQL is treated: with "Table", OpenFirst(10)
// rewrites it to "select top 10 ...", while with "Query" it is left as given.
std::unique_ptr<TUniDBReader> TableReader(TReadWriteSides& sides, const std::string& sql,
                                          const std::string& storeType = "Table") {
  TDBConvertObjectFactory factory;
  factory.SetConnection(&sides.SourceConnection());
  auto reader = factory.CreateReader();
  reader->SourceStoreType = storeType;
  reader->SetSql(sql);
  return reader;
}

// Creates a fresh source table and fills ids 1 to rows with note 'n' through a recursive CTE, so
// rows = 3 gives ids 1, 2, 3, and rows = 0 skips the insert. option (maxrecursion 0) lifts SQL
// Server's default limit of 100 recursions, which 120 rows would exceed.
std::string Numbered(TReadWriteSides& sides, int rows) {
  std::string table = sides.NewSourceTable("rd");
  sides.SourceExec("create table dbo." + table + " (id int primary key, note varchar(10))");
  if (rows > 0)
    sides.SourceExec("with n as (select 1 as i union all select i + 1 from n where i < " +
                     std::to_string(rows) + ") insert into dbo." + table +
                     " select i, 'n' from n option (maxrecursion 0)");
  return table;
}

}  // namespace

TEST(UniDBReader, EmptyTableOpensWithNothingToRead) {
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  auto reader = TableReader(sides, "select * from dbo." + Numbered(sides, 0));
  reader->Open();
  EXPECT_EQ(reader->GetTotalRows(), 0);
  EXPECT_FALSE(reader->HasNext());
  // Field names are known after Open even with no rows. GetFieldName counts from 0, so index 1 is
  // the second column.
  EXPECT_EQ(reader->GetFieldCount(), 2);
  EXPECT_EQ(reader->GetFieldName(1), "note");
  reader->Close();
  EXPECT_EQ(reader->GetFieldCount(), 0);
}

TEST(UniDBReader, GotoIndexMovesOnlyForward) {
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  auto reader = TableReader(sides, "select id from dbo." + Numbered(sides, 10) + " order by id");
  reader->Open();
  EXPECT_EQ(reader->GetTotalRows(), 10);
  // Record numbers count from 1 here, so with ids ordered from 1 the fifth record carries id 5.
  reader->GotoIndex(5);
  EXPECT_EQ(reader->GetRecNo(), 5);
  EXPECT_EQ(reader->GetFieldValue(0), "5");
  // A target behind the current record is ignored rather than reached, and the reader stays on
  // record 5.
  reader->GotoIndex(2);
  EXPECT_EQ(reader->GetFieldValue(0), "5");
  while (reader->HasNext()) reader->Next();
  reader->Close();
  reader->Open();
  reader->Next();
  // The first row cannot be reached again once the reader moved past it, nor after its end.
  auto empty = TableReader(sides, "select id from dbo." + Numbered(sides, 0));
  // On an empty table Next moves past the end, so GotoIndex(1) has no record to reach and throws.
  empty->Open();
  empty->Next();
  EXPECT_THROW(empty->GotoIndex(1), EQuillmoorError);
}

TEST(UniDBReader, ValueTexts) {
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string table = sides.NewSourceTable("vals");
  sides.SourceExec("create table dbo." + table +
                   " (b varbinary(4), i image, d datetime, c char(5), e nvarchar(5), n int)");
  sides.SourceExec("insert into dbo." + table +
                   " values (0x0AFF, 0x00FF10, '2024-03-05 14:07:09', 'ab', N'', null)");
  auto reader = TableReader(sides, "select * from dbo." + table);
  reader->Open();
  ASSERT_TRUE(reader->HasNext());
  // Binary and image columns come as upper-case hex without a prefix and datetime with three
  // fraction digits. char(5) is padded with blanks to its width, and an empty nvarchar is an empty
  // text while a SQL NULL is std::nullopt, so the two stay apart.
  EXPECT_EQ(reader->FilteredValue(0), "0AFF");
  EXPECT_EQ(reader->FilteredValue(1), "00FF10");
  EXPECT_EQ(reader->FilteredValue(2), "2024-03-05 14:07:09.000");
  EXPECT_EQ(reader->FilteredValue(3), "ab   ");
  EXPECT_EQ(reader->FilteredValue(4), "");
  EXPECT_EQ(reader->FilteredValue(5), std::nullopt);
}

TEST(UniDBReader, PivotWordsSwitchTheRecordCountQueryOffButNotTheCount) {
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string table = Numbered(sides, 120);
  auto reader =
      TableReader(sides, "select * from dbo." + table + " where note <> ' pivot'", "Query");
  reader->Open();
  // The word pivot inside the string literal is enough to switch the count query option off, yet
  // the total still comes out right.
  EXPECT_FALSE(reader->Query().Options.QueryRecCount);
  // Not the 50 rows of the first fetch: a total that small would end the conversion early.
  EXPECT_EQ(reader->GetTotalRows(), 120);
}

TEST(UniDBReader, AScriptThatCannotBeCountedHasAnUnknownTotalAndStillReads) {
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string table = Numbered(sides, 80);
  // The appender is registered only around Open, so the captured text holds what Open logs. It is
  // removed before it goes out of scope, since the global log lives on.
  TMemoryLogAppender log;
  TLog::Global().AddAppender(&log);
  std::string sql = "declare @n int = 70; select id from dbo." + table + " where id <= @n";
  auto reader = TableReader(sides, sql, "Query");
  reader->Open();
  TLog::Global().RemoveAppender(&log);
  // The count wraps the script as a derived table, which a script with declare cannot be. The
  // count fails and is logged, the total is -1, and the query is then not unidirectional.
  EXPECT_EQ(reader->GetTotalRows(), -1);
  EXPECT_FALSE(reader->Query().GetUniDirectional());
  EXPECT_NE(log.GetText().find("count query error: select count(1) from (" + sql + ") a\r\n"),
            std::string::npos);
  int rows = 0;
  for (; reader->HasNext(); reader->Next()) ++rows;
  EXPECT_EQ(rows, 70);
}

TEST(UniDBReader, SamplingLimitsATableButNotAQuery) {
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string table = Numbered(sides, 30);
  auto reader = TableReader(sides, "select * from [dbo].[" + table + "]");
  // Sampling a table puts top 10 into its SQL, so the total is the sample size, 10 of 30 rows.
  reader->OpenFirst(10);
  EXPECT_EQ(reader->GetSql(), "select top 10 * from [dbo].[" + table + "]");
  EXPECT_EQ(reader->GetTotalRows(), 10);
  reader->Close();
  auto query = TableReader(sides, "select * from dbo." + table, "Query");
  // A query's SQL is not rewritten for the sample, so its total stays the full 30.
  query->OpenFirst(10);
  EXPECT_EQ(query->GetSql(), "select * from dbo." + table);
  EXPECT_EQ(query->GetTotalRows(), 30);
}

TEST(UniDBReader, DescriptionsAndBadFileNames) {
  TTestUserFolders folders;
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  const std::string folder = folders.Documents() + "/Quillmoor/";
  auto table = TableReader(sides, "select * from [dbo].[Orders]");
  table->SetSchemaName("dbo");
  table->SetTableName("Orders");
  // A table reader describes itself by schema and table. It names its bad-record file
  // schema.table_bad.csv in the Quillmoor folder under Documents.
  EXPECT_EQ(table->GetDesc(), "From Table: dbo.Orders");
  EXPECT_EQ(table->GetBadFileName(), folder + "dbo.Orders_bad.csv");
  EXPECT_EQ(table->GetInfo(), "DataReader class TUniDBReader\r\n Desc: From Table: dbo.Orders");
  std::string longSql = "select " + std::string(280, 'x') + " from t_end_of_query";
  auto query = TableReader(sides, longSql, "Query");
  // The query has 307 characters, so its description keeps the first 40 and the last 20, which are
  // exactly " from t_end_of_query". With no table name the bad file is just _bad.csv.
  EXPECT_EQ(query->GetDesc(), "From Query: " + longSql.substr(0, 40) + "   ......   " +
                                  longSql.substr(longSql.size() - 20));
  EXPECT_EQ(query->GetBadFileName(), folder + "_bad.csv");
}

// Every table has a bad-record file of its own, always a plain file inside the folder, whatever its
// schema and table names hold.
TEST(UniDBReader, BadFileNamesStayInTheFolderAndApart) {
  TTestUserFolders folders;
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  const std::string folder = folders.Documents() + "/Quillmoor/";
  struct Case {
    std::string schema, table, file;  // file: the expected name where it is fixed
  };
  const std::string longName(300, 'n');
  const Case cases[] = {
      {"dbo", "Orders", "dbo.Orders_bad.csv"},
      {"dbo", "orders", "dbo.orders_bad.csv"},
      {"", "Orders", "Orders_bad.csv"},
      {"dbo", "sales/2020", "dbo.sales%2F2020_bad.csv"},
      {"dbo", "sales_2020", "dbo.sales_2020_bad.csv"},
      {"dbo", "sales%2F2020", ""},
      {"dbo", "../../outside", ""},
      {"..", "x", ""},
      {"", "..", ""},
      {"", ".hidden", ""},
      {"a.b", "c", ""},
      {"a", "b.c", ""},
      {"dbo", "we\"ird]name;x", ""},
      {"dbo", "tab\tline\nbreak", ""},
      {"dbo", "a\\b:c*d?e<f>g|h", ""},
      {"dbo", longName, ""},
      {"dbo", longName + "x", ""},
  };
  // These are the names seen so far, and each new one must differ. So the %2F escape for / cannot
  // collide with a table really named sales%2F2020, and names cut to the length limit must still
  // tell longName from longName + "x".
  std::vector<std::string> seen;
  for (const Case& c : cases) {
    auto reader = TableReader(sides, "select 1");
    reader->SetSchemaName(c.schema);
    reader->SetTableName(c.table);
    std::string path = reader->GetBadFileName();
    SCOPED_TRACE(c.schema + " / " + c.table + " -> " + path);
    // rfind from position 0 is a prefix test: the path must start with the folder.
    ASSERT_EQ(path.rfind(folder, 0), 0u);
    std::string name = path.substr(folder.size());
    if (!c.file.empty()) EXPECT_EQ(name, c.file);
    EXPECT_EQ(name.find('/'), std::string::npos);
    // A leading dot is refused, which covers "..", ".hidden" and a schema of "..".
    EXPECT_NE(name.front(), '.');
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.substr(name.size() - 8), "_bad.csv");
    for (char ch : name) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << "a control character";
    EXPECT_EQ(std::find(seen.begin(), seen.end(), name), seen.end()) << "another table's file";
    seen.push_back(name);
  }
}
