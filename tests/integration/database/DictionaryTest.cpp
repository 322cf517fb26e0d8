// The dictionaries of both kinds against the real servers: table descriptions with identity,
// composite and unique indexes, defaults, nullability and MAX types; unique key columns, field
// names, tables and views, schemas, databases, the server version; names holding quotes and
// statement separators; and the dialect statements (upsert, limited query) run on the servers.
#include <gtest/gtest.h>

#include <algorithm>

#include "DatabaseTestSupport.h"
#include "dac/UUniQuery.h"
#include "database/UDBDictionary.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "platform/UStrings.h"

namespace {

// Takes a copy and sorts it, for comparing lists whose order the dictionary does not fix.
std::vector<std::string> Sorted(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  return items;
}

// Pairs names[i] with values[i]. values must have at least as many entries as names.
TNameValueList Pairs(const std::vector<std::string>& names,
                     const std::vector<std::string>& values) {
  TNameValueList list;
  for (size_t i = 0; i < names.size(); ++i) list.Add(names[i], values[i]);
  return list;
}

// The columns of Orders in the order both kinds declare them.
const std::vector<std::string> OrderColumns = {"id",     "code",    "region", "note", "picture",
                                               "amount", "created", "memo",   "flag", "ratio"};

// Runs each test once per kind ("MsSql", "Postgres") against its own schema. The schema holds an
// Orders table with a unique index and an index with INCLUDE, a Keys table with single- and
// two-column unique indexes, a table named O'Brien, and a view OrderView over Orders.
class DictionaryTest : public ::testing::TestWithParam<std::string> {
 protected:
  bool IsPostgres() const { return GetParam() == "Postgres"; }

  void SetUp() override {
    Admin = OpenAdminConnection(GetParam());
    ASSERT_TRUE(Admin);
    // The schema name is used unquoted in "create schema", and PostgreSQL folds unquoted names to
    // lower case. Lowering it here keeps the stored name equal to the one passed to the
    // dictionary.
    Schema = LowerCase(UniqueTestName("dict"));
    Helper = TDBObjectFactory::NewDBHelper(GetParam());
    if (IsPostgres()) {
      // serial gives the id column a nextval default instead of an identity, which
      // TableInfoDescribesColumnsKeysAndIndexes expects.
      Run({"create schema " + Schema,
           "create table " + T("Orders") +
               " (id serial primary key, code varchar(20) not null, region char(10), note text, "
               "picture bytea, amount numeric(18,2) not null default 0, created timestamp default "
               "now(), memo text, flag boolean not null default true, ratio numeric)",
           "create unique index ux_orders_code on " + T("Orders") + " (code)",
           "create index ix_orders_amount_region on " + T("Orders") +
               " (amount, region) include (flag)",
           "create table " + T("Keys") + " (a int not null, b int not null, c int not null, d int)",
           "create unique index ux_keys_a on " + T("Keys") + " (a)",
           "create unique index ux_keys_bc on " + T("Keys") + " (b, c)",
           "create table " + T("O'Brien") + " (x int primary key, y varchar(5))",
           "create view " + T("OrderView") + " as select id, code from " + T("Orders")});
    } else {
      Run({"create schema " + Schema,
           "create table " + T("Orders") +
               " (id int identity(1,1) not null primary key, code varchar(20) not null, region "
               "char(10) null, note nvarchar(max) null, picture varbinary(max) null, amount "
               "decimal(18,2) not null default 0, created datetime2(7) null default getdate(), "
               "memo text null, flag bit not null default 1, ratio float null)",
           "create unique index ux_orders_code on " + T("Orders") + " (code)",
           "create index ix_orders_amount_region on " + T("Orders") +
               " (amount, region) include (flag)",
           "create table " + T("Keys") +
               " (a int not null, b int not null, c int not null, d int null)",
           "create unique index ux_keys_a on " + T("Keys") + " (a)",
           "create unique index ux_keys_bc on " + T("Keys") + " (b, c)",
           "create table " + T("O'Brien") + " (x int not null primary key, y nvarchar(5) null)",
           "create view " + T("OrderView") + " as select id, code from " + T("Orders")});
    }
    // The dictionary is created only after all objects exist.
    Dictionary = TDBObjectFactory::NewDBDictionary(Admin.get());
  }

  void TearDown() override {
    if (!Admin) return;
    // The view is dropped before the tables it reads. Every table any test may create is dropped,
    // and missing ones are ignored by Try. The schema goes last because it must be empty to drop.
    for (const char* view : {"OrderView"}) Try("drop view " + T(view));
    for (const char* table : {"Orders", "Keys", "O'Brien", "U", "K", "victim"})
      Try("drop table " + T(table));
    Try(std::string("drop schema ") + Schema);
  }

  // The qualified, quoted name of a table of the test schema.
  std::string T(const std::string& table) const {
    // Table names are quoted by the kind's helper, so names with quotes, blanks or separators stay
    // single identifiers.
    return Helper->GetQualifiedTableName(Schema, table);
  }
  void Run(const std::vector<std::string>& statements) {
    for (const auto& sql : statements) Exec(*Admin, sql);
  }
  // Errors are swallowed, which suits clean-up of objects that may not exist.
  void Try(const std::string& sql) {
    try {
      Admin->ExecSQL(sql);
    } catch (const std::exception&) {
    }
  }

  std::unique_ptr<TUniConnection> Admin;
  std::unique_ptr<TDBHelper> Helper;
  std::unique_ptr<TDBDictionary> Dictionary;
  std::string Schema;
};

std::string KindName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace

// Checks every column's type text, nullability ("-1" for NOT NULL, "0" otherwise), primary key,
// defaults and secondary indexes of Orders. Type names are given as each server spells them; for
// example, unconstrained numeric reads as "numeric(,)". Defaults appear exactly as each catalog
// stores them.
TEST_P(DictionaryTest, TableInfoDescribesColumnsKeysAndIndexes) {
  auto info = Dictionary->GetTableInfo(Schema, "Orders");
  EXPECT_EQ(info->Schema, Schema);
  EXPECT_EQ(info->TableName, "Orders");
  EXPECT_EQ(info->FieldNames, OrderColumns);
  std::vector<std::string> types =
      IsPostgres()
          ? std::vector<std::string>{"integer",
                                     "character varying(20)",
                                     "character(10)",
                                     "text",
                                     "bytea",
                                     "numeric(18,2)",
                                     "timestamp without time zone",
                                     "text",
                                     "boolean",
                                     "numeric(,)"}
          : std::vector<std::string>{
                "int",           "varchar(20)",  "char(10)", "nvarchar(MAX)", "varbinary(MAX)",
                "decimal(18,2)", "datetime2(7)", "text",     "bit",           "float"};
  EXPECT_EQ(info->FieldTypes, Pairs(OrderColumns, types));
  EXPECT_EQ(info->NotNull,
            Pairs(OrderColumns, {"-1", "-1", "0", "0", "0", "-1", "0", "0", "-1", "0"}));
  EXPECT_EQ(info->PrimaryKey, Pairs({"id"}, {"-1"}));
  if (IsPostgres()) {
    // A serial column is not an identity, so Identity is empty. Its nextval default names the
    // schema and the quoted sequence.
    EXPECT_TRUE(info->Identity.Empty());
    EXPECT_EQ(info->Defaults, Pairs({"id", "amount", "created", "flag"},
                                    {"nextval('" + Schema + ".\"Orders_id_seq\"'::regclass)", "0",
                                     "now()", "true"}));
  } else {
    EXPECT_EQ(info->Identity, Pairs({"id"}, {"-1"}));
    EXPECT_EQ(info->Defaults,
              Pairs({"amount", "created", "flag"}, {"((0))", "(getdate())", "((1))"}));
  }
  // Key columns in key order, without INCLUDE columns; the primary key is not among them.
  EXPECT_EQ(info->IndexColumns,
            Pairs({"ux_orders_code", "ix_orders_amount_region"}, {"code", "amount,region"}));
  // IndexKinds is keyed by the same index names as IndexColumns.
  EXPECT_EQ(info->IndexKinds,
            Pairs({"ux_orders_code", "ix_orders_amount_region"}, {"UNIQUE", "NON_UNIQUE"}));

  // GetDBFieldTypes must give the same name-to-type pairs as GetTableInfo's FieldTypes.
  EXPECT_EQ(Dictionary->GetDBFieldTypes(Schema, "Orders"), Pairs(OrderColumns, types));
}

// Only unique indexes with one column count as unique keys. For Keys, ux_keys_a gives "a", while
// the two-column ux_keys_bc is left out. For Orders, the primary key id and unique code both
// count.
TEST_P(DictionaryTest, UniqueKeyColumnsAreSingleColumnUniqueIndexes) {
  EXPECT_EQ(Dictionary->GetUniqueKeyColumns(Schema, "Keys"), std::vector<std::string>{"a"});
  EXPECT_EQ(Sorted(Dictionary->GetUniqueKeyColumns(Schema, "Orders")),
            (std::vector<std::string>{"code", "id"}));
}

// Names holding quote characters, brackets and statement separators are one identifier in every
// statement and catalog query: nothing of them runs as SQL.
TEST_P(DictionaryTest, NamesHoldingQuotesAndSeparators) {
  // The column name contains a double quote and a closing bracket, the closing quote characters of
  // both dialects.
  const std::string column = "v\"al]ue";
  Run({"create table " + T("victim") + " (x int null)"});
  // Each table name below tries to close its identifier and run "drop table <schema>.victim; --".
  // If any statement split a name into SQL, the victim table would be gone by the end.
  const std::string victim = Schema + ".victim; --";
  const std::vector<std::string> names = {
      "O'Neil", "we\"ird]name;x",           "t\"; drop table " + victim,
      "[a b]",  "x]; drop table " + victim, "\"quoted\""};
  // For each name, the test creates the table and a unique index, reads the table back through
  // every dictionary call, upserts twice, counts, selects, drops, and checks the table is no
  // longer listed.
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    SCOPED_TRACE(name);
    Run({"create table " + T(name) + " (x int not null primary key, " + Helper->QuoteName(column) +
             " varchar(20) null)",
         "create unique index ux_names_" + std::to_string(i) + " on " + T(name) + " (" +
             Helper->QuoteName(column) + ")"});
    auto info = Dictionary->GetTableInfo(Schema, name);
    EXPECT_EQ(info->FieldNames, (std::vector<std::string>{"x", column}));
    EXPECT_EQ(info->PrimaryKey, Pairs({"x"}, {"-1"}));
    EXPECT_EQ(info->IndexColumns, Pairs({"ux_names_" + std::to_string(i)}, {column}));
    EXPECT_EQ(Dictionary->GetDBFieldTypes(Schema, name).Count(), 2u);
    EXPECT_EQ(Sorted(Dictionary->GetUniqueKeyColumns(Schema, name)),
              (std::vector<std::string>{column, "x"}));
    EXPECT_EQ(Dictionary->GetFieldNames(Schema, name), (std::vector<std::string>{"x", column}));
    auto tables = Dictionary->GetTables(Schema);
    EXPECT_NE(std::find(tables.begin(), tables.end(), name), tables.end());
    for (const char* value : {"'first'", "'second'"})
      Exec(*Admin, Helper->GetUpsertSql(Schema, name, {"1", value}, {"x", column}, "x"));
    EXPECT_EQ(QueryValue(*Admin, Dictionary->GetCountSql(Schema, name)), "1");
    TUniQuery rows(Admin.get());
    rows.SetSQL(Dictionary->GetSelectAllSql(Schema, name));
    rows.Open();
    ASSERT_FALSE(rows.Eof());
    EXPECT_EQ(rows.FieldByName(column).AsString(), "second");
    rows.Close();
    Exec(*Admin, Dictionary->GetDropTableSql(Schema, name));
    tables = Dictionary->GetTables(Schema);
    EXPECT_EQ(std::find(tables.begin(), tables.end(), name), tables.end());
  }
  // This count succeeds only if the victim table still exists; a dropped table makes the select
  // fail.
  EXPECT_EQ(QueryValue(*Admin, "select count(*) from " + T("victim")), "0")
      << "the victim table is still there";
}

TEST_P(DictionaryTest, FieldNamesTablesAndViews) {
  EXPECT_EQ(Dictionary->GetFieldNames(Schema, "Orders"), OrderColumns);
  // A missing table gives an empty list, not an exception.
  EXPECT_TRUE(Dictionary->GetFieldNames(Schema, "NoSuchTable").empty());
  // GetTables lists base tables only, so the view OrderView is absent. The tables of other tests
  // are not created here.
  EXPECT_EQ(Sorted(Dictionary->GetTables(Schema)),
            (std::vector<std::string>{"Keys", "O'Brien", "Orders"}));
  EXPECT_EQ(Dictionary->GetViews(Schema), std::vector<std::string>{"OrderView"});
  // The fixed statements run as they are.
  EXPECT_EQ(QueryValue(*Admin, Dictionary->GetCountSql(Schema, "Orders")), "0");
  // The quote in O'Brien must survive in the generated count statement.
  EXPECT_EQ(QueryValue(*Admin, Dictionary->GetCountSql(Schema, "O'Brien")), "0");
}

TEST_P(DictionaryTest, SchemasDatabasesAndConnection) {
  TServiceAddress address = ServiceOf(GetParam());
  auto schemas = Dictionary->GetSchemas();
  EXPECT_NE(std::find(schemas.begin(), schemas.end(), Schema), schemas.end());
  // GetDatabases and GetServerVersion belong to TUniDBDictionary. The reference cast throws
  // std::bad_cast if the dictionary is not one.
  auto databases = dynamic_cast<TUniDBDictionary&>(*Dictionary).GetDatabases();
  EXPECT_NE(std::find(databases.begin(), databases.end(), address.Database), databases.end());
  // The connection name is user@host:port:database, built from the service address.
  EXPECT_EQ(Dictionary->GetConnectionName(), address.User + "@" + address.Host + ":" +
                                                 std::to_string(address.Port) + ":" +
                                                 address.Database);
  EXPECT_EQ(Dictionary->GetProviderName(), IsPostgres() ? "PostgreSQL" : "SQL Server");
  EXPECT_EQ(Dictionary->GetDatabaseName(), address.Database);
  EXPECT_TRUE(Dictionary->CanCountRecords("Orders"));
}

// The connection is created but never opened. GetTableInfo and GetSchemas must throw, while
// GetFieldNames gives an empty list instead.
TEST_P(DictionaryTest, CatalogFailuresReachTheCaller) {
  auto closed = TDBObjectFactory::NewConnection(GetParam());
  auto dictionary = TDBObjectFactory::NewDBDictionary(closed.get());
  EXPECT_THROW(dictionary->GetTableInfo(Schema, "Orders"), std::exception);
  EXPECT_THROW(dictionary->GetSchemas(), std::exception);
  EXPECT_TRUE(dictionary->GetFieldNames(Schema, "Orders").empty());
}

TEST_P(DictionaryTest, UpsertAndLimitedStatementsRunOnTheServer) {
  Run({"create table " + T("U") + " (id int not null primary key, name varchar(10) null)"});
  for (const char* name : {"'first'", "'second'"})
    Exec(*Admin, Helper->GetUpsertSql(Schema, "U", {"1", name}, {"id", "name"}, "id"));
  // The columns are given in a different order from the table's. Key 2 is new, so a second row is
  // inserted.
  Exec(*Admin, Helper->GetUpsertSql(Schema, "U", {"'third'", "2"}, {"name", "id"}, "id"));
  EXPECT_EQ(QueryValue(*Admin, "select count(*) from " + T("U")), "2");
  EXPECT_EQ(QueryValue(*Admin, "select name from " + T("U") + " where id = 1"), "second");

  TUniQuery limited(Admin.get());
  // The table holds two rows, and the limited query must return only one.
  limited.SetSQL(Helper->GetLimitedQuery("select * from " + T("U"), 1));
  limited.Open();
  int rows = 0;
  for (; !limited.Eof(); limited.Next()) ++rows;
  EXPECT_EQ(rows, 1);
}

TEST_P(DictionaryTest, DefaultSchema) {
  // The TDS test server must report the default schema "dbo" and server version 2019.
  if (!IsPostgres()) {
    EXPECT_EQ(Dictionary->GetDefaultSchema(), "dbo");
    EXPECT_EQ(dynamic_cast<TUniDBDictionary&>(*Dictionary).GetServerVersion(), 2019);
    return;
  }
  EXPECT_EQ(Dictionary->GetDefaultSchema(), "public");
  // PostgreSQL's default schema is the first schema on search_path that exists. A missing first
  // entry is skipped, and a path with no existing schema falls back to "public".
  Exec(*Admin, "set search_path to no_such_schema, " + Schema);
  EXPECT_EQ(Dictionary->GetDefaultSchema(), Schema);
  Exec(*Admin, "set search_path to no_such_schema");
  EXPECT_EQ(Dictionary->GetDefaultSchema(), "public");
  // Restores the path on this connection for the rest of the test.
  Exec(*Admin, "reset search_path");
}

INSTANTIATE_TEST_SUITE_P(BothKinds, DictionaryTest, ::testing::Values("MsSql", "Postgres"),
                         KindName);

// The schema name has upper-case letters and is quoted when created, so the dictionary must quote
// it to find the table K. The upsert sets only the key column; run twice with 7, it leaves one
// row. The cascade drop removes the table with the schema.
TEST(PostgresDictionary, MixedCaseSchemaAndKeyOnlyUpsert) {
  auto admin = OpenAdminConnection("Postgres");
  ASSERT_TRUE(admin);
  std::string schema = "Mixed_" + UniqueTestName("s");
  auto helper = TDBObjectFactory::NewDBHelper("Postgres");
  std::string table = helper->GetQualifiedTableName(schema, "K");
  Exec(*admin, "create schema " + helper->QuoteName(schema));
  Exec(*admin, "create table " + table + " (k int primary key)");
  auto dictionary = TDBObjectFactory::NewDBDictionary(admin.get());
  EXPECT_EQ(dictionary->GetUniqueKeyColumns(schema, "K"), std::vector<std::string>{"k"});
  EXPECT_EQ(dictionary->GetTables(schema), std::vector<std::string>{"K"});
  for (int i = 0; i < 2; ++i) Exec(*admin, helper->GetUpsertSql(schema, "K", {"7"}, {"k"}, "k"));
  EXPECT_EQ(QueryValue(*admin, "select count(*) from " + table), "1");
  Exec(*admin, "drop schema " + helper->QuoteName(schema) + " cascade");
}

// What SQL Server tells beyond the columns: identity seed and step, the sort order, included
// columns and filter of each index, and the foreign keys with their referenced columns and
// actions (also across schemas).
TEST(MsSqlDictionary, IdentityStepsIndexDetailsAndForeignKeys) {
  // Builds Regions with a composite primary key in a new schema, and Depots in dbo. Depots has
  // IDENTITY(100, 5), a foreign key to Regions across schemas, and a filtered descending index
  // with INCLUDE. Bins has IDENTITY(-1, -1) and a foreign key to Depots' primary key.
  auto admin = OpenAdminConnection("MsSql");
  ASSERT_TRUE(admin);
  std::string schema = UniqueTestName("fk");
  auto helper = TDBObjectFactory::NewDBHelper("MsSql");
  auto t = [&](const std::string& s, const std::string& table) {
    return helper->GetQualifiedTableName(s, table);
  };
  Exec(*admin, "create schema [" + schema + "]");
  // The drops run in dependency order: Bins refers to Depots, which refers to Regions. They run
  // only if no ASSERT stopped the test first.
  std::vector<std::string> drops = {t(schema, "Bins"), t("dbo", schema + "Depots"),
                                    t(schema, "Regions")};
  for (const std::string& sql :
       {"create table " + t(schema, "Regions") +
            " (code char(2) NOT NULL, country char(2) NOT NULL, CONSTRAINT PK_" + schema +
            "_regions PRIMARY KEY (country, code))",
        "create table " + t("dbo", schema + "Depots") +
            " (depot_id int IDENTITY(100, 5) NOT NULL PRIMARY KEY, country char(2) NULL, "
            "region char(2) NULL, tag varchar(10) NULL, status char(1) NOT NULL, CONSTRAINT "
            "FK_depots_regions FOREIGN KEY (country, region) REFERENCES " +
            t(schema, "Regions") + " (country, code) ON DELETE SET NULL ON UPDATE CASCADE)",
        "create index IX_depots_status on " + t("dbo", schema + "Depots") +
            " (status DESC, depot_id) INCLUDE (tag) WHERE status = 'A' AND depot_id > 100",
        "create table " + t(schema, "Bins") +
            " (bin_id bigint IDENTITY(-1, -1) NOT NULL PRIMARY KEY, depot_id int NOT NULL, "
            "CONSTRAINT FK_bins_depots FOREIGN KEY (depot_id) REFERENCES " +
            t("dbo", schema + "Depots") + ")"})
    Exec(*admin, sql);
  auto dictionary = TDBObjectFactory::NewDBDictionary(admin.get());

  auto depots = dictionary->GetTableInfo("dbo", schema + "Depots");
  EXPECT_EQ(depots->IdentitySeed, Pairs({"depot_id"}, {"100"}));
  EXPECT_EQ(depots->IdentityIncrement, Pairs({"depot_id"}, {"5"}));
  // Included column tag is not a key column, so it appears only in IndexIncludes.
  EXPECT_EQ(depots->IndexColumns, Pairs({"IX_depots_status"}, {"status,depot_id"}));
  EXPECT_EQ(depots->IndexKeyOrders, Pairs({"IX_depots_status"}, {"DESC,ASC"}));
  EXPECT_EQ(depots->IndexIncludes, Pairs({"IX_depots_status"}, {"tag"}));
  // The filter is compared as the server stores it, with bracketed names and parenthesised
  // numbers.
  EXPECT_EQ(depots->IndexFilters,
            Pairs({"IX_depots_status"}, {"([status]='A' AND [depot_id]>(100))"}));
  // Checked with ASSERT before the list is indexed.
  ASSERT_EQ(depots->ForeignKeys.size(), 1u);
  const TForeignKeyInfo& regions = depots->ForeignKeys[0];
  EXPECT_EQ(regions.Name, "FK_depots_regions");
  EXPECT_EQ(regions.Columns, (std::vector<std::string>{"country", "region"}));
  EXPECT_EQ(regions.RefSchema, schema);
  EXPECT_EQ(regions.RefTable, "Regions");
  // The referenced columns are listed in the foreign key's order, country then code, matching
  // Columns position by position.
  EXPECT_EQ(regions.RefColumns, (std::vector<std::string>{"country", "code"}));
  EXPECT_EQ(regions.OnDelete, "SET NULL");
  EXPECT_EQ(regions.OnUpdate, "CASCADE");
  EXPECT_FALSE(regions.Disabled);

  // Bins' foreign key gives no actions, so OnDelete reads "NO ACTION". Its only index is the
  // primary key, so IndexKeyOrders is empty.
  auto bins = dictionary->GetTableInfo(schema, "Bins");
  EXPECT_EQ(bins->IdentitySeed, Pairs({"bin_id"}, {"-1"}));
  EXPECT_EQ(bins->IdentityIncrement, Pairs({"bin_id"}, {"-1"}));
  ASSERT_EQ(bins->ForeignKeys.size(), 1u);
  EXPECT_EQ(bins->ForeignKeys[0].RefSchema, "dbo");
  EXPECT_EQ(bins->ForeignKeys[0].RefTable, schema + "Depots");
  EXPECT_EQ(bins->ForeignKeys[0].OnDelete, "NO ACTION");
  EXPECT_TRUE(bins->IndexKeyOrders.Empty()) << "the primary key is not a secondary index";

  for (const std::string& table : drops) Exec(*admin, "drop table " + table);
  Exec(*admin, "drop schema [" + schema + "]");
}
