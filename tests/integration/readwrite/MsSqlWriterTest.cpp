// The SQL Server writer on the TDS test server: explicit values for an identity column, and the
// refusal of a destination with a timestamp column.
#include <gtest/gtest.h>

#include "ReadWriteSides.h"
#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "database/UDBObjectFactory.h"
#include "platform/UPlatformError.h"
#include "readers/UTableStruct.h"
#include "writers/UDBConvertObjectFactory.h"
#include "writers/UDBWriter.h"
#include "writers/UUniDBWriter.h"

namespace {

// Points a writer at a table on the TDS server, so the SQL Server writer is the one under test.
// Struct is declared before Writer, so Writer, which is handed &Struct, is destroyed first.
struct TSqlServerTarget {
  TReadWriteSides& Sides;
  TDBTableStruct Struct;
  std::unique_ptr<TDBWriter> Writer;

  // The struct is filled from the live table before the writer is created and given it. UpdateKey
  // names id as the key column.
  TSqlServerTarget(TReadWriteSides& sides, const std::string& table, const std::string& loadType)
      : Sides(sides) {
    Struct.SetFactory(&sides.Source());
    Struct.Clear();
    Struct.SchemaName = "dbo";
    Struct.TableName = table;
    Struct.LoadType = loadType;
    Struct.UpdateKey = "id";
    Struct.FillStruct();
    TDBConvertObjectFactory factory;
    factory.SetConnection(&sides.SourceConnection());
    Writer = factory.CreateWriter();
    Writer->SetTableStruct(&Struct);
  }

  // Values go by position: row[i] goes into column i, so each row lists id first. A single
  // BeforeWork/AfterWork pair spans all rows.
  void WriteRows(const std::vector<std::vector<TValueText>>& rows) {
    Writer->BeforeWork();
    for (const auto& row : rows) {
      Writer->BeginRecord();
      for (size_t i = 0; i < row.size(); ++i) Writer->SetValue(static_cast<int>(i), row[i]);
      Writer->Write();
    }
    Writer->AfterWork();
  }
};

// Collects the first field of every row as text, with NULL turned into the text NULL.
std::vector<std::string> Column(TUniConnection& connection, const std::string& sql) {
  TUniQuery query(&connection);
  query.SetParamCheck(false);
  query.SetSQL(sql);
  query.Open();
  std::vector<std::string> values;
  for (; !query.Eof(); query.Next())
    values.push_back(query.Fields(0).AsValueText().value_or("NULL"));
  return values;
}

}  // namespace

TEST(MsSqlWriter, WritesIdentityValuesAsGivenAndReplacesRows) {
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string table = sides.NewSourceTable("ident");
  sides.SourceExec(
      "create table dbo." + table +
      " (id int identity(1,1) primary key, name nvarchar(20) null, at datetime2(3) null)");
  sides.SourceExec("insert into dbo." + table + " (name) values (N'old')");
  // The table starts with one identity-numbered 'old' row. Replace clears it, so only the explicit
  // ids 10 and 20 remain, and the later count of 3 adds just the 'next' row.
  TSqlServerTarget target(sides, table, "Replace");
  // x'&y puts a quote next to an ampersand. The second row is NULL in every column after id.
  target.WriteRows({{"10", "x'&y", "2024-03-05 10:20:30.123"}, {"20", std::nullopt, std::nullopt}});
  EXPECT_EQ(static_cast<TUniDBWriter&>(*target.Writer).WriteMode(), "one_by_one");
  EXPECT_EQ(Column(sides.SourceConnection(),
                   "select cast(id as varchar(10)) + ':' + isnull(name, "
                   "'NULL') from dbo." +
                       table + " order by id"),
            (std::vector<std::string>{"10:x'&y", "20:NULL"}));
  EXPECT_EQ(Column(sides.SourceConnection(), "select at from dbo." + table + " where id = 10"),
            (std::vector<std::string>{"2024-03-05 10:20:30.123"}));
  // Identity insertion is switched off again: the next row without an id is numbered.
  sides.SourceExec("insert into dbo." + table + " (name) values (N'next')");
  EXPECT_EQ(Column(sides.SourceConnection(), "select count(*) from dbo." + table),
            std::vector<std::string>{"3"});
}

TEST(MsSqlWriter, RefusesATimestampColumn) {
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string table = sides.NewSourceTable("stamp");
  sides.SourceExec("create table dbo." + table + " (id int, version timestamp)");
  TSqlServerTarget target(sides, table, "Append");
  try {
    // The refusal must come from BeforeWork itself, before any row, with exactly this message.
    target.Writer->BeforeWork();
    FAIL() << "no error";
  } catch (const EQuillmoorError& e) {
    EXPECT_STREQ(e.what(), "Cannot insert an explicit value into a timestamp column.");
  }
}

// The identity look-up and SET IDENTITY_INSERT name the table as one identifier, whatever the name
// holds.
TEST(MsSqlWriter, IdentityValuesIntoATableNamedLikeAStatement) {
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string victim = sides.NewSourceTable("victim");
  sides.SourceExec("create table dbo." + victim + " (x int null)");
  // The bare name as the writer receives it. quoted is the same name in bracket quoting, with each
  // ] inside doubled, for the test's own statements.
  std::string table = "id]'\"; drop table dbo." + victim + "; --";
  std::string quoted = "[dbo].[id]]'\"; drop table dbo." + victim + "; --]";
  sides.SourceExec("create table " + quoted +
                   " (id int identity(1,1) primary key, [v\"al]]ue] nvarchar(20) null)");
  {
    // The scope ends the writer and its struct before the checks read the table.
    TSqlServerTarget target(sides, table, "Replace");
    target.WriteRows({{"10", "a"}, {"20", "b;c"}});
  }
  // [v"al]]ue] is the column named v"al]ue.
  EXPECT_EQ(
      Column(sides.SourceConnection(),
             "select cast(id as varchar(10)) + ':' + [v\"al]]ue] from " + quoted + " order by id"),
      (std::vector<std::string>{"10:a", "20:b;c"}));
  // The victim table was created empty, so a count of 0 means it exists and no rows were added.
  EXPECT_EQ(Column(sides.SourceConnection(), "select count(*) from dbo." + victim),
            std::vector<std::string>{"0"})
      << "the victim table is still there";
  // This table was not made through NewSourceTable, so the destructor would not drop it.
  sides.SourceExec("drop table " + quoted);
}
