// The native table style and "migrate=" run headless against the TDS test server and PostgreSQL:
// the demo database migrated in one command (names, types, NOT NULL, identities that go on,
// foreign keys, every value), a foreign key refused by orphan rows, what if_exists does with the
// tables the target has, dry runs that write nothing, and the classic style left as it was.
#include <filesystem>
#include <fstream>

#include "E2eSupport.h"
#include "database/UDBObjectFactory.h"
#include "database/USqlExecutor.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

class NativeMigrationTest : public E2eTest {
 protected:
  // The demo database (scripts/demo/sample-sqlserver.sql) in the test's source database.
  void LoadDemoDatabase() {
    // Everything before the USE line is cut off and the demo database name is replaced by
    // SourceDB, so the script fills the test's own source database; the ASSERT leaves only this
    // helper.
    std::string script =
        ReadTextFile(std::string(QM_SOURCE_DIR) + "/scripts/demo/sample-sqlserver.sql");
    size_t use = script.find("USE [QuillmoorDemo]");
    ASSERT_NE(use, std::string::npos);
    script = ReplaceAll(script.substr(use), "QuillmoorDemo", SourceDB);
    TDBObjectFactory::NewSqlExecutor(Source.get())->Execute(script);
  }

  // Logon parameters come first, then the test's own arguments such as migrate= or if_exists=.
  TQuillmoorRun Migrate(const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = LogonParams();
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return Run(arguments);
  }

  // "schema.table" of every table of the target's user schemas, in order.
  std::vector<std::string> TargetTables() {
    // The query's order by 1 sorts the names, so the expected lists are alphabetical by schema,
    // then table.
    std::vector<std::string> tables;
    for (const auto& row :
         TargetRows("select table_schema || '.' || table_name from information_schema.tables where "
                    "table_schema not in ('pg_catalog', 'information_schema') order by 1"))
      tables.push_back(row[0]);
    return tables;
  }

  // "column type null|not null" of a target table, in column order.
  std::vector<std::string> TargetColumns(const std::string& table) {
    // The name goes through ::regclass, so a schema-less name resolves by the search path; attnum
    // > 0 and attisdropped leave out system and dropped columns, and format_type gives the full
    // type, e.g. numeric(10,4).
    std::vector<std::string> columns;
    for (const auto& row : TargetRows(
             "select attname || ' ' || format_type(atttypid, atttypmod) || case when attnotnull "
             "then ' not null' else '' end from pg_attribute where attrelid = '" +
             table + "'::regclass and attnum > 0 and not attisdropped order by attnum"))
      columns.push_back(row[0]);
    return columns;
  }

  // Every constraint and index definition of the target's user schemas, sorted.
  std::vector<std::string> TargetKeysAndIndexes() {
    // Primary and foreign keys come from pg_constraint and the other indexes from pg_indexes,
    // leaving out names ending in pkey because their primary key constraint already stands for
    // them. Sorted as text, the CREATE lines come first, and regclass prints tables on the search
    // path without a schema, hence customers customers_pkey but sales.events events_pkey.
    std::vector<std::string> lines;
    for (const auto& row : TargetRows(
             "select c.conrelid::regclass || ' ' || c.conname || ' ' || "
             "pg_get_constraintdef(c.oid) "
             "from pg_constraint c join pg_namespace n on n.oid = c.connamespace where n.nspname "
             "not in ('pg_catalog', 'information_schema') and c.contype in ('p', 'f') union all "
             "select indexdef from pg_indexes where schemaname not in ('pg_catalog', "
             "'information_schema') and indexname not like '%pkey' order by 1"))
      lines.push_back(row[0]);
    return lines;
  }

  long long TargetRelations() {
    // Counts every relation outside the system schemas, indexes and sequences included, so a dry
    // run that made anything would change the number.
    return std::stoll(TargetRows("select count(*) from pg_class c join pg_namespace n on n.oid = "
                                 "c.relnamespace where n.nspname not in ('pg_catalog', "
                                 "'information_schema', 'pg_toast')")
                          .at(0)
                          .at(0));
  }
};

// Source=target pairs for CopyMatches; the targets are the lowercased names, and the space in
// Order Lines becomes an underscore.
const char* const kDemoPairs[] = {
    "dbo.Customers=public.customers",        "dbo.TypeShowcase=public.typeshowcase",
    "inventory.Products=inventory.products", "sales.Orders=sales.orders",
    "sales.Order Lines=sales.order_lines",   "sales.Events=sales.events"};

}  // namespace

TEST_F(NativeMigrationTest, TheDemoDatabaseMigratesInOneCommand) {
  LoadDemoDatabase();
  std::string saved = Folder + "/sessions";
  // migrate=* takes every source schema; save_sessions also writes the session files and the
  // workspace that are rerun below.
  TQuillmoorRun run = Migrate({"migrate=*", "save_sessions=" + saved});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;

  // Each source schema becomes a target schema of its own, with dbo becoming public.
  EXPECT_EQ(TargetTables(), (std::vector<std::string>{"inventory.products", "public.customers",
                                                      "public.typeshowcase", "sales.events",
                                                      "sales.order_lines", "sales.orders"}));
  // Names arrive lowercased and NOT NULL stays, so only shippedat and shipnote may hold nulls.
  EXPECT_EQ(TargetColumns("sales.orders"),
            (std::vector<std::string>{"orderid integer not null", "customerid integer not null",
                                      "orderdate timestamp(6) without time zone not null",
                                      "shippedat timestamp(6) with time zone",
                                      "freight numeric(10,4) not null", "status smallint not null",
                                      "shipnote text"}));
  EXPECT_EQ(TargetColumns("public.customers"),
            (std::vector<std::string>{"customerid integer not null", "code character(5) not null",
                                      "name character varying(100) not null",
                                      "city character varying(60)", "country character varying(40)",
                                      "creditlimit numeric(12,2) not null",
                                      "createdat timestamp(3) without time zone not null",
                                      "isactive boolean not null", "notes text"}));
  // Five indexes plus nine primary or foreign key lines make 14 entries; the same count is checked
  // again after the rerun.
  EXPECT_EQ(TargetKeysAndIndexes(),
            (std::vector<std::string>{
                "CREATE INDEX customers_country_city_idx ON public.customers USING btree "
                "(country, city)",
                "CREATE INDEX events_kind_idx ON sales.events USING btree (kind) INCLUDE (amount)",
                "CREATE INDEX orders_customerid_orderdate_idx ON sales.orders USING btree "
                "(customerid, orderdate DESC)",
                "CREATE UNIQUE INDEX customers_code_key ON public.customers USING btree (code)",
                "CREATE UNIQUE INDEX products_sku_key ON inventory.products USING btree (sku)",
                "customers customers_pkey PRIMARY KEY (customerid)",
                "inventory.products products_pkey PRIMARY KEY (productid)",
                "sales.events events_pkey PRIMARY KEY (eventid)",
                "sales.order_lines order_lines_orderid_fkey FOREIGN KEY (orderid) REFERENCES "
                "sales.orders(orderid)",
                "sales.order_lines order_lines_pkey PRIMARY KEY (orderid, lineno)",
                "sales.order_lines order_lines_productid_fkey FOREIGN KEY (productid) REFERENCES "
                "inventory.products(productid)",
                "sales.orders orders_customerid_fkey FOREIGN KEY (customerid) REFERENCES "
                "customers(customerid)",
                "sales.orders orders_pkey PRIMARY KEY (orderid)",
                "typeshowcase typeshowcase_pkey PRIMARY KEY (caseid)"}));

  std::string report;
  EXPECT_TRUE(CopyMatches({std::begin(kDemoPairs), std::end(kDemoPairs)}, &report)) << report;

  // Identities go on after the largest loaded value; the defaults fill the rest.
  EXPECT_EQ(TargetRows("insert into sales.orders (customerid, orderdate) values (1, "
                       "'2025-01-01') returning orderid, freight, status"),
            (TTextRows{{"1004", "0.0000", "0"}}));
  // Each identity goes on from its own table's largest loaded value, and the columns not given are
  // filled by the migrated defaults; createdat is not null reads back as 1.
  EXPECT_EQ(
      TargetRows("insert into public.customers (code, name) values ('NEW01', 'New') "
                 "returning customerid, country, creditlimit, isactive, createdat is not null"),
      (TTextRows{{"6", "Nederland", "0.00", "1", "1"}}));
  EXPECT_EQ(TargetRows("insert into sales.events (orderid, kind, at) values (1000, 'x', now()) "
                       "returning eventid"),
            (TTextRows{{"100001"}}));
  EXPECT_NE(TargetRows("select rowguid from inventory.products where sku is null").size(), 1u);
  // Product 5 gets a rowguid from its migrated default and discontinued false, which reads back as
  // 0.
  EXPECT_EQ(TargetRows("insert into inventory.products (sku, name, unitprice) values ('N', 'n', 1) "
                       "returning productid, rowguid is not null, discontinued"),
            (TTextRows{{"5", "1", "0"}}));
  // The keys hold.
  EXPECT_THROW(TargetExec("insert into sales.orders (customerid, orderdate) values (99, now())"),
               std::exception);

  // The counts agree with the lists above: 5 indexes and 3 foreign keys, with 100024 rows summed
  // over the six tables.
  EXPECT_NE(
      run.Log.find("Migration summary: 6 tables (6 created, 0 failed or partly), 100024 "
                   "rows, 5 indexes, 3 foreign keys, 0 CHECK constraints, 0 warnings, 0 errors"),
      std::string::npos)
      << run.Log;
  // The saved sessions and their workspace run the same migration again.
  std::string workspace = ReadTextFile(saved + "/migration.workspace");
  // One session file per source schema, listed in the order dbo, sales, inventory, each line
  // ending in a newline.
  EXPECT_EQ(workspace, saved + "/dbo.ula\n" + saved + "/sales.ula\n" + saved + "/inventory.ula\n");
  std::string sales = ReadTextFile(saved + "/sales.ula");
  // TableMaps holds the three sales tables under their source names, each To Be Created, with the
  // native style and Replace.
  for (const char* key : {"ConvertType=TableSetToTableSet", "SourceSchema=sales",
                          "DestSchema=sales", "LoadType=Replace", "TableStyle=native",
                          "TableMaps=-1;Events;To Be Created|-1;Order Lines;To Be Created|"
                          "-1;Orders;To Be Created"})
    EXPECT_NE(sales.find(key), std::string::npos) << key << "\n" << sales;
  // Emptying events means the rerun must load it again.
  TargetExec("delete from sales.events");
  // The lambda is called at once to build the logon parameters plus workspace=.
  TQuillmoorRun again = Run([&] {
    std::vector<std::string> arguments = LogonParams();
    arguments.push_back("workspace=" + saved + "/migration.workspace");
    return arguments;
  }());
  ASSERT_EQ(again.ExitCode, 0) << again.Log;
  // Passing again shows that Replace also emptied the rows the identity checks inserted, and that
  // events was refilled.
  EXPECT_TRUE(CopyMatches({std::begin(kDemoPairs), std::end(kDemoPairs)}, &report)) << report;
  EXPECT_EQ(TargetKeysAndIndexes().size(), 14u) << "the keys taken off for the load are back";
}

TEST_F(NativeMigrationTest, OrphanRowsKeepTheirForeignKeyOutAndAreReported) {
  SourceExec("CREATE TABLE dbo.Parent (ID int NOT NULL PRIMARY KEY, Name varchar(10) NULL)");
  SourceExec(
      "CREATE TABLE dbo.Child (ID int NOT NULL PRIMARY KEY, ParentID int NULL, "
      "OtherID int NULL)");
  SourceExec("INSERT INTO dbo.Parent VALUES (1, 'a'), (2, 'b')");
  // Children 11 and 13 point to parents 7 and 8, which do not exist; child 12 has a NULL parent
  // and needs no match.
  SourceExec("INSERT INTO dbo.Child VALUES (10, 1, 1), (11, 7, 2), (12, NULL, 2), (13, 8, 1)");
  // Checked when made, so the rows of 7 and 8 stay orphans.
  SourceExec(
      "ALTER TABLE dbo.Child WITH NOCHECK ADD CONSTRAINT FK_Child_Parent FOREIGN KEY "
      "(ParentID) REFERENCES dbo.Parent (ID)");
  // The second key holds for every row and has ON DELETE CASCADE, which must carry over.
  SourceExec(
      "ALTER TABLE dbo.Child ADD CONSTRAINT FK_Child_Other FOREIGN KEY (OtherID) "
      "REFERENCES dbo.Parent (ID) ON DELETE CASCADE");

  TQuillmoorRun run = Migrate({"migrate=dbo"});
  // Exit code 5 for a run with a failed part; the rows still load, and only the key is left out.
  EXPECT_EQ(run.ExitCode, 5) << run.Log;
  EXPECT_NE(run.Log.find("Error: foreign key child_parentid_fkey of table public.child "
                         "(FK_Child_Parent in the source) was not created: 2 rows of "
                         "public.child have no matching row in public.parent"),
            std::string::npos)
      << run.Log;
  // The 6 rows are 2 parents plus 4 children, and one of the two foreign keys is made.
  EXPECT_NE(run.Log.find("2 tables (2 created, 1 failed or partly), 6 rows, 0 indexes, 1 "
                         "foreign keys, 0 CHECK constraints, 0 warnings, 1 errors"),
            std::string::npos)
      << run.Log;
  EXPECT_EQ(TargetCount("public.child"), 4) << "the rows are loaded all the same";
  // confdeltype 'c' is PostgreSQL's mark for ON DELETE CASCADE, and only the key that holds is
  // present.
  EXPECT_EQ(TargetRows("select conname, confdeltype from pg_constraint where conrelid = "
                       "'public.child'::regclass and contype = 'f'"),
            (TTextRows{{"child_otherid_fkey", "c"}}));
}

TEST_F(NativeMigrationTest, IfExistsDecidesWhatHappensToTablesTheTargetHas) {
  SourceExec(
      "CREATE TABLE dbo.Items (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, Name "
      "nvarchar(20) NOT NULL)");
  SourceExec("INSERT INTO dbo.Items (Name) VALUES ('one'), ('two')");
  struct TCase {
    std::string IfExists;
    int ExitCode;
    TTextRows Rows;       // public.items afterwards
    std::string Columns;  // its columns afterwards
  };
  // An empty IfExists passes no if_exists=, which acts like fail: exit 5, with the target's row 7
  // and extra column kept. replace keeps the target table and its extra column but swaps the rows;
  // recreate drops the table too, so extra is gone.
  const TCase cases[] = {
      {"", 5, {{"7", "old"}}, "id,name,extra"},
      {"fail", 5, {{"7", "old"}}, "id,name,extra"},
      {"replace", 0, {{"1", "one"}, {"2", "two"}}, "id,name,extra"},
      {"recreate", 0, {{"1", "one"}, {"2", "two"}}, "id,name"},
  };
  for (const TCase& c : cases) {
    // Each case starts from the same target table, holding one row 7 and a column the source
    // lacks.
    TargetExec("drop table if exists public.items");
    TargetExec(
        "create table public.items (id integer primary key, name varchar(20), extra "
        "integer)");
    TargetExec("insert into public.items values (7, 'old', 1)");
    std::vector<std::string> extra = {"migrate=dbo"};
    if (!c.IfExists.empty()) extra.push_back("if_exists=" + c.IfExists);
    TQuillmoorRun run = Migrate(extra);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.IfExists << "\n" << run.Log;
    EXPECT_EQ(TargetRows("select id, name from public.items order by id"), c.Rows) << c.IfExists;
    // string_agg lists the column names in column order, e.g. id,name,extra.
    EXPECT_EQ(TargetRows("select string_agg(attname, ',' order by attnum) from pg_attribute where "
                         "attrelid = 'public.items'::regclass and attnum > 0")
                  .at(0)
                  .at(0),
              c.Columns)
        << c.IfExists;
    if (c.ExitCode == 5) {
      EXPECT_NE(run.Log.find("nothing was written: the target has these tables already: "
                             "public.items"),
                std::string::npos)
          << run.Log;
    }
  }
  // An unknown if_exists value and an unknown schema both end with exit code 64.
  TQuillmoorRun bad = Migrate({"migrate=dbo", "if_exists=merge"});
  EXPECT_EQ(bad.ExitCode, 64) << bad.Log;
  TQuillmoorRun missing = Migrate({"migrate=nosuchschema"});
  EXPECT_EQ(missing.ExitCode, 64) << missing.Log;
  EXPECT_NE(missing.Log.find("the source database has no schema \"nosuchschema\""),
            std::string::npos)
      << missing.Log;
}

TEST_F(NativeMigrationTest, DryRunsWriteNothing) {
  SourceExec("CREATE SCHEMA shop");
  SourceExec(
      "CREATE TABLE shop.Orders (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, Total money "
      "NOT NULL DEFAULT 0)");
  SourceExec(
      "CREATE TABLE shop.Lines (OrderID int NOT NULL REFERENCES shop.Orders (ID), "
      "Qty int NOT NULL)");
  SourceExec("CREATE INDEX IX_Lines_Qty ON shop.Lines (Qty DESC)");
  SourceExec("INSERT INTO shop.Orders (Total) VALUES (1), (2), (3)");
  SourceExec("INSERT INTO shop.Lines VALUES (1, 5), (2, 6)");
  // Counted before and after, so the dry run must add no relation to the target.
  long long before = TargetRelations();

  TQuillmoorRun migrate = Migrate({"migrate=shop", "dryrun=1", "save_sessions=" + Folder + "/s"});
  ASSERT_EQ(migrate.ExitCode, 0) << migrate.Log << migrate.Output;
  // Each line must appear in both the output and the log; the money column's default 0 goes with
  // numeric(19,4), and the index keeps DESC.
  for (const char* statement :
       {"CREATE SCHEMA \"shop\";", "CREATE TABLE \"shop\".\"orders\" (",
        "\"total\" numeric(19,4) DEFAULT 0 NOT NULL",
        "CREATE INDEX \"lines_qty_idx\" ON \"shop\".\"lines\" (\"qty\" DESC);",
        "Dry run: 3 rows would be copied from Orders to orders",
        "Dry run: 2 rows would be copied from Lines to lines",
        "ALTER TABLE \"shop\".\"lines\" ADD CONSTRAINT \"lines_orderid_fkey\" FOREIGN KEY "
        "(\"orderid\") REFERENCES \"shop\".\"orders\" (\"id\")",
        "Dry run summary: 2 tables (2 to create, 0 failed or partly), 5 rows to copy"}) {
    EXPECT_NE(migrate.Output.find(statement), std::string::npos) << statement << "\n"
                                                                 << migrate.Output;
    EXPECT_NE(migrate.Log.find(statement), std::string::npos) << statement;
  }
  EXPECT_EQ(TargetRelations(), before);
  EXPECT_EQ(TargetRows("select count(*) from pg_namespace where nspname = 'shop'"),
            (TTextRows{{"0"}}));
  // A dry run also writes no session folder, even with save_sessions given.
  EXPECT_FALSE(std::filesystem::exists(Folder + "/s")) << "no session files in a dry run";

  // A session run: its table exists, so the dry run only counts; nothing is emptied.
  TargetExec("create schema shop");
  // The target now has shop.orders with row 9, and the session loads with Replace, yet a dry run
  // must neither empty nor create anything.
  TargetExec("create table shop.orders (id integer, total numeric(19,4))");
  TargetExec("insert into shop.orders values (9, 9)");
  std::string session = WriteSession(
      "shop.ula",
      "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
      "SourceSchema=shop\nSelectedItems=Orders,Lines\nDestSchema=shop\nLoadType=Replace\n"
      "TableStyle=native\nTableMaps=-1;Orders;To Be Created|-1;Lines;To Be Created\n"
      "ErrorsToAllow=50\n");
  before = TargetRelations();
  TQuillmoorRun dry = Run({"session=" + session, "dryrun=1"});
  ASSERT_EQ(dry.ExitCode, 0) << dry.Log << dry.Output;
  // Only lines, missing on the target, gets a CREATE TABLE; orders is only counted.
  EXPECT_NE(dry.Output.find("CREATE TABLE \"shop\".\"lines\" ("), std::string::npos) << dry.Output;
  EXPECT_EQ(dry.Output.find("CREATE TABLE \"shop\".\"orders\""), std::string::npos)
      << "orders exists: it is loaded, not created\n"
      << dry.Output;
  EXPECT_NE(dry.Output.find("Dry run: 3 rows would be copied from Orders to orders"),
            std::string::npos)
      << dry.Output;
  EXPECT_EQ(TargetRelations(), before);
  // Row 9 remains, read back through numeric(19,4) as 9.0000.
  EXPECT_EQ(TargetRows("select id, total from shop.orders"), (TTextRows{{"9", "9.0000"}}));
}

// Sessions without a style, config.ini's "TableStyle" and table_style= on the command line: the
// classic tables are the ones the program always made.
TEST_F(NativeMigrationTest, TheStyleComesFromTheCommandLineTheSessionOrTheSettings) {
  SourceExec(
      "CREATE TABLE dbo.Mixed (MixedID int NOT NULL PRIMARY KEY, Label nvarchar(20) NOT "
      "NULL, Stamp datetime2(7) NULL)");
  SourceExec("INSERT INTO dbo.Mixed VALUES (1, 'a', '2024-01-02T03:04:05.1234567')");
  TargetExec("create schema out");
  // Writes mixed.ula each time, with a TableStyle line only when a style is given.
  auto session = [&](const std::string& style) {
    return WriteSession(
        "mixed.ula",
        "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
        "SourceSchema=dbo\nSelectedItems=Mixed\nDestSchema=out\nLoadType=Replace\n" +
            (style.empty() ? std::string() : "TableStyle=" + style + "\n") +
            "TableMaps=-1;Mixed;To Be Created\nErrorsToAllow=50\n");
  };
  // classic keeps the source's name case, makes the int key bigint and leaves NOT NULL off Label;
  // native lowercases names and keeps integer and NOT NULL.
  const std::vector<std::string> classic = {"MixedID bigint not null",
                                            "Label character varying(20)",
                                            "Stamp timestamp(6) without time zone"};
  const std::vector<std::string> native = {"mixedid integer not null",
                                           "label character varying(20) not null",
                                           "stamp timestamp(6) without time zone"};
  struct TCase {
    std::string Config, SessionStyle, CommandLine;
    std::vector<std::string> Columns;
  };
  // The cases show the order: the command line wins over the session, the session over config.ini,
  // and classic applies when none names a style; e.g. config native with session classic gives
  // classic.
  const TCase cases[] = {
      {"", "", "", classic},
      {"", "native", "", native},
      {"TableStyle=native", "", "", native},
      {"TableStyle=native", "classic", "", classic},
      {"", "native", "classic", classic},
      {"", "", "native", native},
  };
  for (const TCase& c : cases) {
    std::string where = "config [" + c.Config + "] session [" + c.SessionStyle +
                        "] command line [" + c.CommandLine + "]";
    // The cases without a config setting pass an empty list.
    WriteImportSettings(c.Config.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{c.Config});
    // Both spellings are dropped because classic creates "Mixed" and native creates mixed.
    TargetExec("drop table if exists out.\"Mixed\"");
    TargetExec("drop table if exists out.mixed");
    std::vector<std::string> arguments = LogonParams();
    arguments.push_back("session=" + session(c.SessionStyle));
    if (!c.CommandLine.empty()) arguments.push_back("table_style=" + c.CommandLine);
    TQuillmoorRun run = Run(arguments);
    ASSERT_EQ(run.ExitCode, 0) << where << "\n" << run.Log;
    std::vector<std::string> columns;
    // Reads the columns of whichever ordinary table (relkind r) is in schema out, so one query
    // covers both name spellings.
    for (const auto& row : TargetRows(
             "select attname || ' ' || format_type(atttypid, atttypmod) || case when attnotnull "
             "then ' not null' else '' end from pg_attribute a join pg_class c on c.oid = "
             "a.attrelid join pg_namespace n on n.oid = c.relnamespace where n.nspname = 'out' "
             "and c.relkind = 'r' and attnum > 0 order by attnum"))
      columns.push_back(row[0]);
    EXPECT_EQ(columns, c.Columns) << where;
  }

  // A style the session names but the program does not know is not guessed at: the session is
  // refused when it is loaded, nothing created.
  WriteImportSettings({});
  TargetExec("drop table if exists out.\"Mixed\"");
  TargetExec("drop table if exists out.mixed");
  std::vector<std::string> arguments = LogonParams();
  arguments.push_back("session=" + session("postgres"));
  TQuillmoorRun run = Run(arguments);
  // Exit code 3 for a session refused when loaded; the message lists the known styles, and schema
  // out stays empty.
  EXPECT_EQ(run.ExitCode, 3) << run.Log;
  EXPECT_NE(run.Log.find("TableStyle=postgres: expected one of classic, native"), std::string::npos)
      << run.Log;
  EXPECT_EQ(TargetRows("select count(*) from pg_class where relnamespace = 'out'::regnamespace"),
            (TTextRows{{"0"}}));
}

TEST_F(NativeMigrationTest, ATypeWithoutAFaithfulFormFailsItsTableNamingTheColumn) {
  SourceExec(
      "CREATE TABLE dbo.Settings (Name varchar(20) NOT NULL PRIMARY KEY, Value sql_variant "
      "NULL)");
  SourceExec("INSERT INTO dbo.Settings VALUES ('a', 1)");
  SourceExec("CREATE TABLE dbo.Plain (ID int NOT NULL)");
  SourceExec("INSERT INTO dbo.Plain VALUES (1)");
  TQuillmoorRun run = Migrate({"migrate=dbo"});
  // sql_variant has no native form, so Settings fails with exit 5 and a message naming the column,
  // while Plain is migrated, making the result Partly.
  EXPECT_EQ(run.ExitCode, 5) << run.Log;
  EXPECT_NE(run.Log.find("Table dbo.Settings can not be created in the native style: no "
                         "PostgreSQL type holds the values of column Value (sql_variant)."),
            std::string::npos)
      << run.Log;
  EXPECT_EQ(TargetTables(), std::vector<std::string>{"public.plain"})
      << "never stored as text; the other table is migrated";
  EXPECT_NE(run.Log.find("Migration result: Partly"), std::string::npos) << run.Log;
}

// Identity steps either way, a filtered index on a bit column, a two-column key with its actions
// and a default without translation: alike for a migration (the loader) and for a session run
// (values_array).
TEST_F(NativeMigrationTest, StepsFiltersAndKeyActionsInBothWriteModes) {
  SourceExec("CREATE SCHEMA depot");
  SourceExec(
      "CREATE TABLE depot.Regions (Code char(2) NOT NULL, Country char(2) NOT NULL, CONSTRAINT "
      "PK_Regions PRIMARY KEY (Country, Code))");
  // IDENTITY(100,5) gives the depots 100, 105 and 110, so the next is 115; the two-column key has
  // ON DELETE SET NULL and ON UPDATE CASCADE.
  SourceExec(
      "CREATE TABLE depot.Depots (DepotID int IDENTITY(100,5) NOT NULL PRIMARY KEY, Country "
      "char(2) NULL, Region char(2) NULL, Tag varchar(10) NULL DEFAULT (suser_sname()), "
      "IsOpen bit NOT NULL DEFAULT ((1)), CONSTRAINT FK_Depots_Regions FOREIGN KEY (Country, "
      "Region) REFERENCES depot.Regions (Country, Code) ON DELETE SET NULL ON UPDATE CASCADE)");
  // A filtered index on the bit column, expected in PostgreSQL as WHERE (isopen = true).
  SourceExec("CREATE INDEX IX_Depots_Open ON depot.Depots (Tag DESC) WHERE IsOpen = 1");
  // IDENTITY(-1,-1) counts down through -1, -2 and -3, so the next bin is -4.
  SourceExec(
      "CREATE TABLE depot.Bins (BinID bigint IDENTITY(-1,-1) NOT NULL PRIMARY KEY, DepotID int "
      "NOT NULL REFERENCES depot.Depots (DepotID))");
  SourceExec("INSERT INTO depot.Regions VALUES ('N', 'NL'), ('S', 'NL')");
  SourceExec(
      "INSERT INTO depot.Depots (Country, Region, Tag, IsOpen) VALUES ('NL', 'N', 'a', 1), "
      "('NL', 'S', 'b', 0), (NULL, NULL, 'c', 1)");
  // The bins refer to depots 100, 105 and 110, so the identity values must be copied as they are
  // for the foreign key to hold.
  SourceExec("INSERT INTO depot.Bins (DepotID) VALUES (100), (105), (110)");
  const std::string session = WriteSession(
      "depot.ula",
      "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
      "SourceSchema=depot\nSelectedItems=Regions,Depots,Bins\nDestSchema=depot\n"
      "LoadType=Replace\nTableStyle=native\nTableMaps=-1;Regions;To Be Created|-1;Depots;To Be "
      "Created|-1;Bins;To Be Created\nErrorsToAllow=50\n");
  for (bool migration : {true, false}) {
    const std::string where = migration ? "migrate=" : "session run";
    TargetExec("drop schema if exists depot cascade");
    std::vector<std::string> arguments = LogonParams();
    // The migration creates schema depot itself, while the session run needs it made first.
    if (migration) {
      arguments.push_back("migrate=depot");
    } else {
      TargetExec("create schema depot");
      arguments.push_back("session=" + session);
    }
    TQuillmoorRun run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 0) << where << "\n" << run.Log;
    // suser_sname() has no translation, so the column is created without a default and a warning
    // names it; a row inserted later gets tag NULL.
    EXPECT_NE(run.Log.find("Warning: table depot.depots: column tag is created without its "
                           "default (suser_sname())"),
              std::string::npos)
        << where << "\n"
        << run.Log;
    EXPECT_EQ(TargetRows("select indexdef from pg_indexes where tablename = 'depots' and "
                         "indexname not like '%pkey'"),
              (TTextRows{{"CREATE INDEX depots_tag_idx ON depot.depots USING btree (tag DESC) "
                          "WHERE (isopen = true)"}}))
        << where;
    EXPECT_EQ(
        TargetRows("select conname, pg_get_constraintdef(oid) from pg_constraint where "
                   "contype = 'f' and connamespace = 'depot'::regnamespace order by 1"),
        (TTextRows{{"bins_depotid_fkey", "FOREIGN KEY (depotid) REFERENCES depot.depots(depotid)"},
                   {"depots_country_region_fkey",
                    "FOREIGN KEY (country, region) REFERENCES depot.regions(country, code) "
                    "ON UPDATE CASCADE ON DELETE SET NULL"}}))
        << where;
    std::string report;
    EXPECT_TRUE(CopyMatches({"depot.Regions=depot.regions", "depot.Bins=depot.bins"}, &report))
        << where << "\n"
        << report;
    // Region is NULL, so PostgreSQL does not check the two-column key for this row and country BE
    // needs no region; isopen comes from the translated default 1.
    EXPECT_EQ(TargetRows("insert into depot.depots (country) values ('BE') returning depotid, "
                         "isopen, tag"),
              (TTextRows{{"115", "1", "<NULL>"}}))
        << where;
    EXPECT_EQ(TargetRows("insert into depot.bins (depotid) values (115) returning binid"),
              (TTextRows{{"-4"}}))
        << where;
  }
}

// The indexes, identity restarts and foreign keys of a table come after its rows are committed:
// an index the target refuses costs only itself, the rows stay and the work after it still
// happens, for a migration (the loader) and for a session run (values_array).
TEST_F(NativeMigrationTest, WorkAfterTheLoadFollowsTheCommittedRows) {
  SourceExec(
      "CREATE TABLE dbo.Items (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, Name varchar(10) NOT "
      "NULL)");
  SourceExec("CREATE INDEX IX_Items_Name ON dbo.Items (Name)");
  SourceExec(
      "CREATE TABLE dbo.Tags (ID int NOT NULL PRIMARY KEY, ItemID int NOT NULL REFERENCES "
      "dbo.Items (ID))");
  SourceExec("INSERT INTO dbo.Items (Name) VALUES ('a'), ('b'), ('c')");
  SourceExec("INSERT INTO dbo.Tags VALUES (1, 3), (2, 1)");
  // An event trigger on the target raises on every CREATE INDEX; CREATE TABLE with its primary key
  // is a different command tag, so the tables are still made.
  TargetExec(
      "create function refuse_index() returns event_trigger language plpgsql as $$ begin raise "
      "exception 'indexes are refused here'; end $$");
  TargetExec(
      "create event trigger refuse_index on ddl_command_start when tag in ('CREATE INDEX') "
      "execute function refuse_index()");
  const std::string session = WriteSession(
      "dbo.ula",
      "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
      "SourceSchema=dbo\nSelectedItems=Items,Tags\nDestSchema=public\nLoadType=Replace\n"
      "TableStyle=native\nTableMaps=-1;Items;To Be Created|-1;Tags;To Be Created\n");
  // The trigger stays for both runs, and each run starts by dropping both tables in one statement,
  // so the key of tags on items does not get in the way.
  for (bool migration : {true, false}) {
    const std::string where = migration ? "migrate=" : "session run";
    TargetExec("drop table if exists public.tags, public.items");
    std::vector<std::string> arguments = LogonParams();
    arguments.push_back(migration ? "migrate=dbo" : "session=" + session);
    TQuillmoorRun run = Run(arguments);
    // Exit code 5 comes from the refused index alone; the checks below show what still happened
    // after it.
    EXPECT_EQ(run.ExitCode, 5) << where << "\n" << run.Log;
    size_t refused =
        run.Log.find("Error: index items_name_idx of table public.items was not created: ");
    ASSERT_NE(refused, std::string::npos) << where << "\n" << run.Log;
    // The trigger's message is searched for only from the error line on, so it must follow that
    // error.
    EXPECT_NE(run.Log.find("indexes are refused here", refused), std::string::npos) << where << "\n"
                                                                                    << run.Log;
    EXPECT_EQ(TargetRows("select id, name from public.items order by id"),
              (TTextRows{{"1", "a"}, {"2", "b"}, {"3", "c"}}))
        << where;
    EXPECT_EQ(TargetCount("public.tags"), 2) << where;
    // Id 4 shows the identity restart ran after the refused index.
    EXPECT_EQ(TargetRows("insert into public.items (name) values ('d') returning id"),
              (TTextRows{{"4"}}))
        << where;
    // The foreign key of tags is also made after the failure.
    EXPECT_EQ(TargetRows("select conname from pg_constraint where contype = 'f' and conrelid = "
                         "'public.tags'::regclass"),
              (TTextRows{{"tags_itemid_fkey"}}))
        << where;
  }
}
