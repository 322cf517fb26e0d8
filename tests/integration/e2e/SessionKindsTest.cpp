// The four session kinds run from session files through the command line, against the TDS test
// server and PostgreSQL, with the copies checked value by value.
#include "E2eSupport.h"

namespace {

// Source table with one column of each kind the copy must carry: an int key, Unicode text, an
// exact decimal, a datetime2 with milliseconds, a bit and a varbinary; ItemsTarget gives each a
// PostgreSQL counterpart of the same name.
const char* const ItemsTable =
    "CREATE TABLE dbo.Items (id int NOT NULL PRIMARY KEY, name nvarchar(50) NULL, "
    "price decimal(12,4) NULL, made datetime2(3) NULL, flag bit NULL, data varbinary(20) NULL)";

// Four edge rows: row 1 has a character outside the Basic Multilingual Plane and a doubled quote
// that T-SQL stores as one; row 2 an empty text and an empty binary 0x; row 3 a NULL text, the
// smallest negative step of decimal(12,4) and the earliest datetime2; row 4 the text null, the
// largest decimal(12,4) value (8 integer and 4 fraction digits) and the latest datetime2(3).
const char* const ItemsRows =
    "INSERT INTO dbo.Items VALUES "
    "(1, N'Anchor ⚓ 𝄞 ''quoted''', 12.3400, '2024-02-29T12:34:56.789', 1, 0xCAFE), "
    "(2, N'', NULL, NULL, 0, 0x), "
    "(3, NULL, -0.0001, '0001-01-01T00:00:00', NULL, NULL), "
    "(4, N'null', 99999999.9999, '9999-12-31T23:59:59.999', 1, 0x00FF)";

// The id primary key means a second load of the same rows needs the constraint dropped, as the
// first test does before appending.
const char* const ItemsTarget =
    "create table public.items (id integer primary key, name varchar(50), price numeric(12,4), "
    "made timestamp(3), flag boolean, data bytea)";

// Builds a table-to-table session file as key=value lines; the schemas are fixed to dbo and
// public, loadType is the numeric code ("1" empties the table first, "0" appends, as the first
// test checks), made is the one column marked auto detect, and extra goes after ErrorsToAllow, so
// its own lines must end in a newline.
std::string TableSession(const std::string& sourceTable, const std::string& destTable,
                         const std::string& loadType, const std::string& extra = "") {
  return "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceStoreType=\n"
         "Columns=\nSelectedColumnNames=\nMapColumns=0\nSourceSchema=dbo\nShowViews=0\n"
         "SourceTable=" +
         sourceTable + "\nDestSchema=public\nDestTable=" + destTable + "\nLoadType=" + loadType +
         "\nDestFields=id;;;|name;;;|price;;;|made;;auto detect;|flag;;;|data;;;\n"
         "ErrorsToAllow=50\n" +
         extra;
}

}  // namespace

TEST_F(E2eTest, TableToTableCopiesEveryValueAndReplaceEmptiesFirst) {
  SourceExec(ItemsTable);
  SourceExec(ItemsRows);
  TargetExec(ItemsTarget);
  // A row the source lacks: a final count of 4 rather than 5 shows Replace removed it.
  TargetExec("insert into items (id, name) values (99, 'left over')");
  std::string session = WriteSession("items.uld", TableSession("Items", "items", "1"));

  TQuillmoorRun run = Run({"session=" + session});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  EXPECT_NE(run.Log.find("Start Convert"), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find("Total Convert Records: 4"), std::string::npos) << run.Log;
  std::string report;
  // CopyMatches compares each source=target pair value by value and fills report with what
  // differs.
  EXPECT_TRUE(CopyMatches({"dbo.Items=public.items"}, &report)) << report;
  // TargetRows renders NULL as <NULL>, so row 2 must come back as a non-null empty string and row
  // 3 as a real NULL.
  EXPECT_EQ(TargetRows("select name is null, name from items where id in (2, 3) order by id"),
            (TTextRows{{"0", ""}, {"1", "<NULL>"}}))
      << "an empty text stays empty and NULL stays NULL";
  EXPECT_EQ(TargetRows("select name from items where id = 1").at(0).at(0), "Anchor ⚓ 𝄞 'quoted'");
  EXPECT_EQ(TargetCount("items"), 4) << "Replace emptied the table first";

  // Append adds the rows again next to the existing ones (another key range).
  TargetExec("alter table items drop constraint items_pkey");
  // With the key dropped the same four ids can be loaded twice, so Append gives 4 + 4 = 8 rows.
  std::string append = WriteSession("append.uld", TableSession("Items", "items", "0"));
  run = Run({"session=" + append});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_EQ(TargetCount("items"), 8);
}

// The where clause keeps ids 2, 3 and 4 only, and load type 1 replaces what the target held.
TEST_F(E2eTest, QueryToTableRunsTheQueryText) {
  SourceExec(ItemsTable);
  SourceExec(ItemsRows);
  TargetExec(ItemsTarget);
  // A multi-line statement ending in a semicolon, stored with "{<br>}" markers.
  std::string session = WriteSession(
      "query.ulq",
      "ConvertType=QueryToTable\nSourceType=Query\nDestType=Table\nSourceStoreType=\n"
      "Columns=\nSelectedColumnNames=\nMapColumns=0\n"
      "Sql=select id, name, price, made, flag, data{<br>}from dbo.Items{<br>}where id >= 2;\n"
      "DestSchema=public\nDestTable=items\nLoadType=1\n"
      "DestFields=id;;;|name;;;|price;;;|made;;auto detect;|flag;;;|data;;;\nErrorsToAllow=50\n");
  TQuillmoorRun run = Run({"session=" + session});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_EQ(TargetRows("select id from items order by id"), (TTextRows{{"2"}, {"3"}, {"4"}}));
  // Deleting id 1 makes the source table equal to the query's result, so CopyMatches can compare
  // whole tables.
  SourceExec("DELETE FROM dbo.Items WHERE id = 1");
  std::string report;
  EXPECT_TRUE(CopyMatches({"dbo.Items=public.items"}, &report)) << report;
}

// Three tables of one shape, each with one row whose note names its month with an accented letter
// and one row with NULL amount and note; nine rows in total.
TEST_F(E2eTest, SimilarTablesGoIntoOneTable) {
  for (const char* month : {"Jan", "Feb", "Mar"}) {
    SourceExec(std::string("CREATE TABLE dbo.Sales") + month +
               " (id int NOT NULL, amount decimal(10,2) NULL, note nvarchar(20) NULL)");
    SourceExec(std::string("INSERT INTO dbo.Sales") + month + " VALUES (1, 10.50, N'" + month +
               " é'), (2, NULL, NULL)");
  }
  TargetExec("create table public.sales (id integer, amount numeric(10,2), note varchar(20))");
  // If the shared table were emptied before every source table, only the March rows would stay;
  // the expected groups hold all three months and no old row.
  TargetExec("insert into sales values (0, 0, 'old')");
  // SelectedItems lists the tables to merge; SourceTable names the first of them.
  std::string session = WriteSession(
      "months.uls",
      "ConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\nSourceStoreType=\n"
      "SourceSchema=dbo\nShowViews=0\nSelectedItems=SalesJan,SalesFeb,SalesMar\n"
      "Columns=\nSelectedColumnNames=\nMapColumns=0\nSourceTable=SalesJan\n"
      "DestSchema=public\nDestTable=sales\nLoadType=1\nDestFields=id;;;|amount;;;|note;;;\n"
      "ErrorsToAllow=50\n");
  TQuillmoorRun run = Run({"session=" + session});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  // The shared table is emptied once, before the first table, and receives all three.
  EXPECT_EQ(TargetRows("select note, count(*) from sales group by note order by note"),
            (TTextRows{{"Feb é", "1"}, {"Jan é", "1"}, {"Mar é", "1"}, {"<NULL>", "3"}}));
  EXPECT_NE(run.Log.find("Total 3 tables"), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find("Succeeded 3 tables"), std::string::npos) << run.Log;
}

// A table name with a space, a composite key and a secondary index, next to a table the map marks
// Ignored; the second map entry writes the to-be-created marker in lower case and is still
// expected to be created.
TEST_F(E2eTest, TablesToTablesCreatesMissingTablesAndRunsAgain) {
  SourceExec(ItemsTable);
  SourceExec(ItemsRows);
  SourceExec(
      "CREATE TABLE dbo.[Order Lines] (OrderID int NOT NULL, [LineNo] smallint NOT NULL, "
      "Qty decimal(9,3) NULL, CONSTRAINT PK_OL PRIMARY KEY (OrderID, [LineNo]))");
  SourceExec("CREATE INDEX IX_OL_Qty ON dbo.[Order Lines] (Qty)");
  SourceExec("INSERT INTO dbo.[Order Lines] VALUES (1, 1, 2.5), (1, 2, NULL), (2, 1, 0.001)");
  SourceExec("CREATE TABLE dbo.Ignored (id int NULL)");
  // The run writes into the copy schema, which must exist beforehand.
  TargetExec("create schema copy");
  std::string session = WriteSession(
      "all.ula",
      "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceStoreType=\n"
      "SourceSchema=dbo\nShowViews=0\nSelectedItems=Items,\"Order Lines\",Ignored\n"
      "DestSchema=copy\nLoadType=Replace\n"
      "TableMaps=-1;Items;To Be Created|-1;Order Lines;to be created|0;Ignored;Ignored\n"
      "FieldsMaps=\nErrorsToAllow=50\n");
  TQuillmoorRun run = Run({"session=" + session});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  std::string report;
  EXPECT_TRUE(CopyMatches({"dbo.Items=copy.Items", "dbo.Order Lines=copy.Order Lines"}, &report))
      << report << run.Log;
  // Three indexes: the primary keys of Items and Order Lines plus IX_OL_Qty.
  EXPECT_EQ(TargetRows("select count(*) from pg_indexes where schemaname = 'copy'").at(0).at(0),
            "3")
      << "both primary keys and the secondary index, built after the load";
  // lower() makes the check hold whatever case the created name would take.
  EXPECT_EQ(TargetRows("select count(*) from information_schema.tables where table_schema = "
                       "'copy' and lower(table_name) = 'ignored'")
                .at(0)
                .at(0),
            "0");

  // The tables exist now and the session file has no field maps: the columns are matched by name
  // and Replace loads the same rows again.
  SourceExec("INSERT INTO dbo.Items VALUES (5, N'new', 1, NULL, 0, NULL)");
  // The second run reuses the same session file; the new id 5 must reach copy.Items for
  // CopyMatches to pass.
  run = Run({"session=" + session});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_TRUE(CopyMatches({"dbo.Items=copy.Items", "dbo.Order Lines=copy.Order Lines"}, &report))
      << report << run.Log;
}
