// A database installed by a classic script as SQL Server's own tools write them
// (tests/integration/tds_server/data/classic-install.sql: alias types, CHECK constraints, image and
// ntext columns, identities, foreign keys, views, procedures, functions and a trigger) read by the
// product's dictionary and migrated natively with verification: alias types arrive as their base
// types, the CHECK constraints and keys hold in PostgreSQL, a CHECK the rows break is reported,
// and the summary names the code that was not copied, whose source texts are saved beside the
// session files. The views stay the source of query conversions.
#include <filesystem>

#include "E2eSupport.h"
#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "database/USqlExecutor.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

// Fixture that installs the classic script into the test's source database before each test. Every
// test therefore starts from the same six tables, their constraints and the eight code objects.
class ClassicDatabase : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    // The script from its "use" on, in the test's database; it ends by going back to master.
    std::string script = ReadTextFile(std::string(QM_SOURCE_DIR) +
                                      "/tests/integration/tds_server/data/classic-install.sql");
    // The script creates its own database, switches to it with "use larkspur" and ends with "use
    // master". Only the text between the two markers is kept. For example, with "use larkspur" at
    // offset 100 and "use master" at 5000, substr(100, 4900) keeps the first marker and stops just
    // before the second.
    size_t use = script.find("use larkspur");
    size_t back = script.rfind("use master");
    // Without either marker, substr would take a wrong slice or run to the end of the text, so
    // SetUp stops here instead.
    ASSERT_NE(use, std::string::npos);
    ASSERT_NE(back, std::string::npos);
    // "set dateformat mdy" makes SQL Server read the script's date literals month first. "go"
    // closes that first batch before the script's own batches follow. Every "larkspur" is renamed,
    // so the "use" at the start switches to SourceDB.
    script = "set nocount on\nset dateformat mdy\ngo\n" +
             ReplaceAll(script.substr(use, back - use), "larkspur", SourceDB);
    // The whole script, GO separators included, goes to a single Execute call on an executor made
    // for the source connection.
    TDBObjectFactory::NewSqlExecutor(Source.get())->Execute(script);
    // Switches the source connection to the test database, so later statements can use plain names
    // such as customers and orders.
    SourceExec("use [" + SourceDB + "]");
  }

  TQuillmoorRun Migrate(const std::vector<std::string>& extra) {
    // The logon parameters come first; the test's own arguments, such as migrate= or verify=, are
    // appended after them.
    std::vector<std::string> arguments = LogonParams();
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return Run(arguments);
  }

  // "column type [not null]" of a target table, in column order.
  std::vector<std::string> TargetColumns(const std::string& table) {
    std::vector<std::string> columns;
    // format_type prints types as PostgreSQL names them, for example "character varying(9)".
    // attnum > 0 leaves out system columns, "not attisdropped" leaves out dropped ones, and the
    // ::regclass cast accepts a schema-qualified name such as public.order_lines.
    for (const auto& row : TargetRows(
             "select attname || ' ' || format_type(atttypid, atttypmod) || case when attnotnull "
             "then ' not null' else '' end from pg_attribute where attrelid = '" +
             table + "'::regclass and attnum > 0 and not attisdropped order by attnum"))
      columns.push_back(row[0]);
    return columns;
  }

  // "table name definition" of every constraint of a kind ('c' CHECK, 'f' foreign key, 'p'
  // primary key) in a target schema, sorted.
  std::vector<std::string> TargetConstraints(const std::string& schema, const std::string& kind) {
    std::vector<std::string> lines;
    // pg_get_constraintdef gives each definition as PostgreSQL prints it. "order by 1" sorts on
    // the whole line, so lines group by table first and then by constraint name.
    for (const auto& row : TargetRows("select c.conrelid::regclass || ' ' || c.conname || ' ' || "
                                      "pg_get_constraintdef(c.oid) "
                                      "from pg_constraint c join pg_namespace n on n.oid = "
                                      "c.connamespace where n.nspname = '" +
                                      schema + "' and c.contype = '" + kind + "' order by 1"))
      lines.push_back(row[0]);
    return lines;
  }

  // The message of a target statement that fails, empty when it runs.
  std::string TargetRefusal(const std::string& sql) {
    // The statement runs inside a transaction that is always rolled back, so an accepted insert or
    // update never changes the rows seen by later cases. After a failure the rollback is still
    // issued before the message is returned. An empty result means the statement was accepted.
    try {
      TargetExec("begin");
      TargetExec(sql);
      TargetExec("rollback");
      return {};
    } catch (const std::exception& e) {
      TargetExec("rollback");
      return e.what();
    }
  }
};

// Source-to-target table pairs that CopyMatches compares after the native migration, one for each
// of the six tables.
const char* const kLarkspurPairs[] = {
    "dbo.suppliers=public.suppliers", "dbo.plants=public.plants",
    "dbo.customers=public.customers", "dbo.plant_sheets=public.plant_sheets",
    "dbo.orders=public.orders",       "dbo.order_lines=public.order_lines"};

}  // namespace

TEST_F(ClassicDatabase, TheDictionaryDescribesAliasTypesChecksAndCode) {
  std::unique_ptr<TDBDictionary> dictionary = TDBObjectFactory::NewDBDictionary(Source.get());
  struct TColumnCase {
    std::string Table, Column, Type;
    bool NotNull;
  };
  const TColumnCase columns[] = {
      {"plants", "sku", "varchar(9)", true},  // sku: 'varchar(9)', 'NOT NULL'
      {"plant_sheets", "sku", "varchar(9)", true},
      {"suppliers", "phone", "char(12)", false},             // phone_no: 'char(12)', 'NULL'
      {"customers", "phone", "char(12)", true},              // NOT NULL on the column wins
      {"suppliers", "state", "char(2)", false},              // region: 'char(2)'
      {"order_lines", "unit_price", "decimal(10,2)", true},  // CREATE TYPE money_amt FROM ...
      {"plants", "notes", "ntext", false},
  };
  // Each column is checked two ways, which must agree on the type: through GetTableInfo's
  // FieldTypes and NotNull, and through GetDBFieldTypes.
  for (const TColumnCase& c : columns) {
    // SCOPED_TRACE adds "table.column" to any failure inside this iteration.
    SCOPED_TRACE(c.Table + "." + c.Column);
    std::unique_ptr<TTableInfo> info = dictionary->GetTableInfo("dbo", c.Table);
    EXPECT_EQ(info->FieldTypes.Value(c.Column), c.Type);
    EXPECT_EQ(info->NotNull.BoolValue(c.Column), c.NotNull);
    EXPECT_EQ(dictionary->GetDBFieldTypes("dbo", c.Table).Value(c.Column), c.Type);
  }

  std::unique_ptr<TTableInfo> suppliers = dictionary->GetTableInfo("dbo", "suppliers");
  // suppliers has exactly one CHECK. Its expression is compared as text, in the form SQL Server
  // stores it: bracketed names and one OR term per allowed value, ending in a LIKE pattern.
  ASSERT_EQ(suppliers->CheckConstraints.size(), 1u);
  const TCheckConstraintInfo& check = suppliers->CheckConstraints[0];
  EXPECT_EQ(check.Expression,
            "([supplier_id]='1040' OR [supplier_id]='1030' OR [supplier_id]='1020' OR "
            "[supplier_id]='1010' OR [supplier_id] like '99[0-9][0-9]')");
  EXPECT_EQ(check.Column, "supplier_id");
  // Expected to be system named; the target later gives it the name suppliers_supplier_id_check,
  // built from table and column.
  EXPECT_TRUE(check.SystemNamed);
  EXPECT_FALSE(check.Disabled);
  std::vector<std::string> orderChecks;
  std::unique_ptr<TTableInfo> orders = dictionary->GetTableInfo("dbo", "orders");
  // Each CHECK is rendered as "Name Column[ system] Expression". Both order checks have an empty
  // Column and are not system named. For example, "CK_orders_shipped" + " " + "" + " " +
  // expression gives the double space in the expected strings.
  for (const TCheckConstraintInfo& c : orders->CheckConstraints)
    orderChecks.push_back(c.Name + " " + c.Column + (c.SystemNamed ? " system " : " ") +
                          c.Expression);
  EXPECT_EQ(orderChecks, (std::vector<std::string>{
                             "CK_orders_shipped  ([ship_date] IS NULL OR [ship_date]>=[ord_date])",
                             "CK_orders_status  ([status]='C' OR [status]='S' OR [status]='N')"}));

  std::vector<std::string> modules;
  // The list is compared in the order GetSqlModules returns it: views, procedures, functions, then
  // the trigger, alphabetical within each kind. Every definition must start with CREATE once
  // blanks are trimmed.
  for (const TSqlModuleInfo& module : dictionary->GetSqlModules("dbo")) {
    modules.push_back(module.Kind + " " + module.Schema + "." + module.Name);
    EXPECT_TRUE(StartsText("CREATE", TrimBlanks(module.Definition))) << module.Name;
  }
  EXPECT_EQ(modules,
            (std::vector<std::string>{
                "view dbo.open_orders", "view dbo.plant_list", "procedure dbo.close_shipped",
                "procedure dbo.customer_orders", "procedure dbo.reprice", "function dbo.line_total",
                "function dbo.plants_of", "trigger dbo.order_lines_price"}));
}

TEST_F(ClassicDatabase, MigratesNativelyWithItsChecksKeysAndVerifiedValues) {
  // One CHECK that PostgreSQL cannot state: it is left out, named.
  SourceExec("ALTER TABLE customers ADD CONSTRAINT CK_cust_name CHECK (len(lname) > 0)");
  std::string saved = Folder + "/sessions";
  // verify=1 makes the log carry one "verified" line per table. save_sessions puts the written
  // sessions and the not-copied folder under saved.
  TQuillmoorRun run = Migrate({"migrate=dbo", "verify=1", "save_sessions=" + saved});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;

  // Row counts as the script loads them: 5+6+3+3+4+5 = 26, the row total in the summary line
  // checked further down.
  for (const auto& [table, rows] : std::vector<std::pair<std::string, int>>{{"suppliers", 5},
                                                                            {"plants", 6},
                                                                            {"customers", 3},
                                                                            {"plant_sheets", 3},
                                                                            {"orders", 4},
                                                                            {"order_lines", 5}})
    EXPECT_NE(run.Log.find("public." + table + " verified: " + std::to_string(rows) +
                           " rows, every value equal"),
              std::string::npos)
        << table << "\n"
        << run.Log;
  std::string report;
  // CopyMatches compares each source table with its target counterpart and writes any differences
  // into report.
  EXPECT_TRUE(CopyMatches({std::begin(kLarkspurPairs), std::end(kLarkspurPairs)}, &report))
      << report;

  // Alias types as their base types, with their nullability.
  EXPECT_EQ(
      TargetColumns("public.order_lines"),
      (std::vector<std::string>{"order_no integer not null", "sku character varying(9) not null",
                                "qty smallint not null", "unit_price numeric(10,2) not null",
                                "discount real not null"}));
  EXPECT_EQ(
      TargetColumns("public.suppliers"),
      (std::vector<std::string>{"supplier_id character(4) not null", "name character varying(40)",
                                "city character varying(20)", "state character(2)",
                                "phone character(12)", "country character varying(30)"}));

  // Eight CHECK constraints arrive, the count in the summary. Named ones keep their name in lower
  // case (CK_orders_status becomes ck_orders_status); system-named ones get the table_column_check
  // form. LIKE patterns become case-insensitive ~* expressions anchored at both ends, with " *$"
  // letting trailing blanks through.
  EXPECT_EQ(
      TargetConstraints("public", "c"),
      (std::vector<std::string>{
          "customers ck_cust_email CHECK (((email IS NULL) OR ((email)::text ~* "
          "'^.*.@..*\\...*$'::text)))",
          "order_lines ck_order_lines_discount CHECK (((discount >= (0)::double precision) AND "
          "(discount < (1)::double precision)))",
          "order_lines ck_order_lines_qty CHECK ((qty > 0))",
          "orders ck_orders_shipped CHECK (((ship_date IS NULL) OR (ship_date >= ord_date)))",
          "orders ck_orders_status CHECK (((status = 'C'::bpchar) OR (status = 'S'::bpchar) OR "
          "(status = 'N'::bpchar)))",
          "plants plants_hardiness_zone_check CHECK (((hardiness_zone >= 1) AND (hardiness_zone "
          "<= 13)))",
          "plants plants_sku_check CHECK (((sku)::text ~* '^[A-Z][A-Z]-[0-9][0-9][0-9][0-9] "
          "*$'::text))",
          "suppliers suppliers_supplier_id_check CHECK (((supplier_id = '1040'::bpchar) OR "
          "(supplier_id = '1030'::bpchar) OR (supplier_id = '1020'::bpchar) OR (supplier_id = "
          "'1010'::bpchar) OR (supplier_id ~* '^99[0-9][0-9] *$'::text)))"}));
  // Five foreign keys, with their ON DELETE and ON UPDATE actions, the count in the summary.
  EXPECT_EQ(TargetConstraints("public", "f"),
            (std::vector<std::string>{
                "order_lines order_lines_order_no_fkey FOREIGN KEY (order_no) REFERENCES "
                "orders(order_no) ON DELETE CASCADE",
                "order_lines order_lines_sku_fkey FOREIGN KEY (sku) REFERENCES plants(sku) ON "
                "UPDATE CASCADE",
                "orders orders_cust_id_fkey FOREIGN KEY (cust_id) REFERENCES customers(cust_id) ON "
                "DELETE CASCADE",
                "plant_sheets plant_sheets_sku_fkey FOREIGN KEY (sku) REFERENCES plants(sku)",
                "plants plants_supplier_id_fkey FOREIGN KEY (supplier_id) REFERENCES "
                "suppliers(supplier_id)"}));
  // Five primary keys. order_lines has the only composite one, (order_no, sku).
  EXPECT_EQ(TargetConstraints("public", "p"),
            (std::vector<std::string>{"customers customers_pkey PRIMARY KEY (cust_id)",
                                      "order_lines order_lines_pkey PRIMARY KEY (order_no, sku)",
                                      "orders orders_pkey PRIMARY KEY (order_no)",
                                      "plants plants_pkey PRIMARY KEY (sku)",
                                      "suppliers suppliers_pkey PRIMARY KEY (supplier_id)"}));

  // The constraints hold as they held in the source (letters compared without case there).
  struct TRowCase {
    std::string Sql;
    std::string Constraint;  // empty: accepted
  };
  // Each case that should be refused names the constraint expected in PostgreSQL's message, in
  // double quotes. '9977' and 'ab-1234' pass because letters compare without case, as in the
  // source. The null email passes because that check allows IS NULL. Deleting RU-0415 is refused
  // by order_lines_sku_fkey.
  const TRowCase rows[] = {
      {"insert into suppliers (supplier_id) values ('1050')", "suppliers_supplier_id_check"},
      {"insert into suppliers (supplier_id) values ('99A1')", "suppliers_supplier_id_check"},
      {"insert into suppliers (supplier_id) values ('9977')", ""},
      {"insert into plants (sku, common_name) values ('P-0001', 'x')", "plants_sku_check"},
      {"insert into plants (sku, common_name) values ('ab-1234', 'x')", ""},
      {"update plants set hardiness_zone = 14 where sku = 'LA-0310'",
       "plants_hardiness_zone_check"},
      {"insert into customers (fname, lname, email) values ('x', 'y', 'no-at-sign')",
       "ck_cust_email"},
      {"insert into customers (fname, lname, email) values ('x', 'y', null)", ""},
      {"update orders set status = 'X' where order_no = 1", "ck_orders_status"},
      {"update orders set ship_date = '2003-01-01' where order_no = 1", "ck_orders_shipped"},
      {"update order_lines set qty = 0 where order_no = 1", "ck_order_lines_qty"},
      {"update order_lines set discount = 1 where order_no = 1", "ck_order_lines_discount"},
      {"delete from plants where sku = 'RU-0415'", "order_lines_sku_fkey"},
  };
  for (const TRowCase& c : rows) {
    std::string refusal = TargetRefusal(c.Sql);
    // An empty Constraint expects no refusal at all. Otherwise only the quoted constraint name is
    // looked for, not the rest of the message.
    if (c.Constraint.empty())
      EXPECT_EQ(refusal, "") << c.Sql;
    else
      EXPECT_NE(refusal.find("\"" + c.Constraint + "\""), std::string::npos)
          << c.Sql << ": " << refusal;
  }

  // The warning names the source constraint and its expression as SQL Server stored it, bracketed
  // and with parenthesised numbers.
  EXPECT_NE(run.Log.find("Warning: table public.customers: CHECK constraint CK_cust_name is left "
                         "out: its expression (len([lname])>(0)) has no PostgreSQL translation"),
            std::string::npos)
      << run.Log;
  // Summary totals: 26 rows from the counts above, 5 foreign keys, 8 CHECK constraints, and 1
  // warning for the left-out CK_cust_name.
  EXPECT_NE(run.Log.find("6 tables (6 created, 0 failed or partly), 26 rows, 4 indexes, 5 foreign "
                         "keys, 8 CHECK constraints, 1 warnings, 0 errors"),
            std::string::npos)
      << run.Log;

  // What was not copied: named in the summary, its source text beside the sessions.
  std::string folder = saved + "/not-copied";
  // The list names each object as "kind schema.name", in the order the dictionary test expects,
  // followed by the folder path.
  EXPECT_NE(run.Output.find("Not copied (views, procedures, functions and triggers are not "
                            "migrated; port them by hand): 8 objects\n"
                            "  view dbo.open_orders\n  view dbo.plant_list\n"
                            "  procedure dbo.close_shipped\n  procedure dbo.customer_orders\n"
                            "  procedure dbo.reprice\n  function dbo.line_total\n"
                            "  function dbo.plants_of\n  trigger dbo.order_lines_price\n"
                            "Their source texts: " +
                            folder + "\n"),
            std::string::npos)
      << run.Output;
  std::vector<std::string> files;
  // directory_iterator gives no fixed order, hence the sort before comparing.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  // One file per object, named schema.name.kind.sql.
  EXPECT_EQ(files, (std::vector<std::string>{
                       "dbo.close_shipped.procedure.sql", "dbo.customer_orders.procedure.sql",
                       "dbo.line_total.function.sql", "dbo.open_orders.view.sql",
                       "dbo.order_lines_price.trigger.sql", "dbo.plant_list.view.sql",
                       "dbo.plants_of.function.sql", "dbo.reprice.procedure.sql"}));
  // The saved text is the module's definition followed by one newline.
  EXPECT_EQ(ReadTextFile(folder + "/dbo.reprice.procedure.sql"),
            "CREATE PROCEDURE reprice @percent int\nAS\nupdate plants\n"
            "   set price = price * (100 + @percent) / 100\n");
  std::string trigger = ReadTextFile(folder + "/dbo.order_lines_price.trigger.sql");
  // The trigger's file must equal its definition in sys.sql_modules plus one newline, so nothing
  // of the source text is changed.
  EXPECT_EQ(trigger, SourceRows("select definition from sys.sql_modules where object_id = "
                                "object_id('order_lines_price')")
                             .at(0)
                             .at(0) +
                         "\n");
}

TEST_F(ClassicDatabase, ACheckTheLoadedRowsBreakIsReportedAndTheTableEndsPartly) {
  // Added without checking the rows there: two orders are older.
  SourceExec(
      "ALTER TABLE orders WITH NOCHECK ADD CONSTRAINT CK_orders_recent CHECK (ord_date >= "
      "'20040101')");
  TQuillmoorRun run = Migrate({"migrate=dbo"});
  // Exit code 5 goes with a migration that ended partly.
  EXPECT_EQ(run.ExitCode, 5) << run.Log;
  // The error gives the target name (lower case), the source name, how many rows break it, and the
  // translated expression with the column in double quotes.
  EXPECT_NE(run.Log.find("Error: CHECK constraint ck_orders_recent of table public.orders "
                         "(CK_orders_recent in the source) was not created: 2 rows of "
                         "public.orders do not satisfy (\"ord_date\" >= '20040101')"),
            std::string::npos)
      << run.Log;
  EXPECT_NE(run.Log.find("6 tables (6 created, 1 failed or partly)"), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find("Migration result: Partly"), std::string::npos) << run.Log;
  // All four rows are still loaded; only the CHECK is missing.
  EXPECT_EQ(TargetCount("public.orders"), 4) << "the rows are loaded all the same";
  // orders keeps its other two CHECK constraints, ck_orders_shipped and ck_orders_status, hence 2.
  EXPECT_EQ(TargetRows("select count(*) from pg_constraint where conrelid = "
                       "'public.orders'::regclass and contype = 'c'"),
            (TTextRows{{"2"}}));
}

TEST_F(ClassicDatabase, AViewIsTheSourceOfAQueryConversion) {
  // The destination table is created beforehand; the session loads into it by name.
  TargetExec(
      "create table plant_list (sku varchar(9), common_name varchar(60), price numeric(19,4), "
      "supplier varchar(40))");
  // A query session whose Sql reads the view dbo.plant_list, with one DestFields entry per
  // selected column.
  std::string session =
      WriteSession("view.ulq",
                   "ConvertType=QueryToTable\nSourceType=Query\nDestType=Table\nSourceStoreType=\n"
                   "Columns=\nSelectedColumnNames=\nMapColumns=0\n"
                   "Sql=select sku, common_name, price, supplier from dbo.plant_list\n"
                   "DestSchema=public\nDestTable=plant_list\nLoadType=1\n"
                   "DestFields=sku;;;|common_name;;;|price;;;|supplier;;;\nErrorsToAllow=50\n");
  TQuillmoorRun run = Run({"session=" + session, "verify=1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  // verify=1 also applies to a single session: all 6 view rows are compared with what arrived.
  EXPECT_NE(run.Log.find("verified: 6 rows, every value equal"), std::string::npos) << run.Log;
  // Text survives unchanged, including non-ASCII letters, a quote and a symbol. The price keeps
  // four decimals, and a null price reads back as "<NULL>", the way TargetRows renders it.
  EXPECT_EQ(TargetRows("select sku, common_name, price, supplier from plant_list where sku in "
                       "('BE-0522', 'SA-0630') order by sku"),
            (TTextRows{{"BE-0522", "Bergenie 'Ölberg' ☼", "12.0000", "Nordic Seeds"},
                       {"SA-0630", "Sage", "<NULL>", "Coastal Perennials"}}));
}

// Names that a file system cannot hold, or that meet once made safe, still give one file each.
TEST_F(ClassicDatabase, EverySavedSourceTextGetsAFileOfItsOwn) {
  // '/' cannot stand in a file name, and both views come out as price_list once made safe. The
  // test expects price/list in dbo.price_list.view.sql and price:list in
  // dbo.price_list.view_2.sql.
  SourceExec("CREATE VIEW [dbo].[price/list] AS SELECT sku, price FROM plants");
  SourceExec("CREATE VIEW [dbo].[price:list] AS SELECT sku FROM plants WHERE price > 10");
  std::string saved = Folder + "/sessions";
  TQuillmoorRun run = Migrate({"migrate=dbo", "save_sessions=" + saved});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  // The summary keeps the name as SQL Server has it, slash included.
  EXPECT_NE(run.Output.find("\n  view dbo.price/list\n"), std::string::npos) << run.Output;
  std::string folder = saved + "/not-copied";
  EXPECT_EQ(ReadTextFile(folder + "/dbo.price_list.view.sql"),
            "CREATE VIEW [dbo].[price/list] AS SELECT sku, price FROM plants\n");
  EXPECT_EQ(ReadTextFile(folder + "/dbo.price_list.view_2.sql"),
            "CREATE VIEW [dbo].[price:list] AS SELECT sku FROM plants WHERE price > 10\n");
  // is_regular_file counts files only. 10 = the script's eight modules plus the two views added
  // here.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 10);
}

// A dry run shows the CHECK constraints it would add and the code it would leave, and writes
// nothing: no table, no saved source text.
TEST_F(ClassicDatabase, ADryRunShowsTheChecksAndWritesNothing) {
  std::string saved = Folder + "/sessions";
  // dryrun=1 is given together with save_sessions, to show that even a requested save writes
  // nothing in a dry run.
  TQuillmoorRun run = Migrate({"migrate=dbo", "dryrun=1", "save_sessions=" + saved});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  // The dry run prints the DDL it would run, with quoted identifiers and the translated
  // expression.
  EXPECT_NE(run.Output.find("ALTER TABLE \"public\".\"plants\" ADD CONSTRAINT \"plants_sku_check\" "
                            "CHECK ((\"sku\" ~* '^[A-Z][A-Z]-[0-9][0-9][0-9][0-9] *$'));\n"),
            std::string::npos)
      << run.Output;
  EXPECT_NE(run.Output.find("8 objects\n  view dbo.open_orders\n"), std::string::npos)
      << run.Output;
  // Nothing is saved, so the output has no "Their source texts" line and the folder does not
  // exist.
  EXPECT_EQ(run.Output.find("Their source texts"), std::string::npos) << run.Output;
  EXPECT_FALSE(std::filesystem::exists(saved + "/not-copied"));
  // No table exists in the public schema after the dry run.
  EXPECT_EQ(TargetRows("select count(*) from information_schema.tables where table_schema = "
                       "'public'"),
            (TTextRows{{"0"}}));
}

// The classic style takes the alias types' base types through its type map as well.
TEST_F(ClassicDatabase, TheClassicStyleResolvesAliasTypesToo) {
  // The target schema follows the colon: the queries below look in legacy, not public.
  TQuillmoorRun run = Migrate({"migrate=dbo:legacy", "table_style=classic", "verify=1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  // Each column is formatted as "table.column type" plus a length or a (precision,scale). A
  // coalesce drops whichever part is null. For example, customers.phone has length 12 and no
  // precision, which gives "character(12)".
  EXPECT_EQ(TargetRows("select table_name || '.' || column_name || ' ' || data_type || "
                       "coalesce('(' || character_maximum_length || ')', '') || coalesce('(' || "
                       "numeric_precision || ',' || numeric_scale || ')', '') from "
                       "information_schema.columns where table_schema = 'legacy' and column_name "
                       "in ('sku', 'phone', 'state', 'unit_price') order by 1"),
            (TTextRows{{"customers.phone character(12)"},
                       {"order_lines.sku character varying(9)"},
                       {"order_lines.unit_price numeric(10,2)"},
                       {"plant_sheets.sku character varying(9)"},
                       {"plants.sku character varying(9)"},
                       {"suppliers.phone character(12)"},
                       {"suppliers.state character(2)"}}));
  EXPECT_EQ(TargetRows("select count(*) from pg_constraint c join pg_namespace n on n.oid = "
                       "c.connamespace where n.nspname = 'legacy' and c.contype = 'c'"),
            (TTextRows{{"0"}}))
      << "the classic style carries no CHECK constraints";
}
