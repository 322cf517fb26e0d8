// Tables described the way the SQL Server dictionary describes them, mapped and created in a real
// PostgreSQL through the product's own logon and SQL executor, then compared with what was
// expected through PostgreSQL's own catalog.
#include <gtest/gtest.h>

#include "PgTestDatabase.h"
#include "ServiceFactories.h"
#include "TestDBFactories.h"
#include "platform/UPlatformError.h"
#include "schema/UCreateDestTableCommand.h"
#include "schema/UPostgresTableCreator.h"

namespace {

// One column as a test states it; Default is written in the dictionary's form, empty for none, and
// NotNull is false unless given.
struct TSourceColumn {
  std::string Name, Type, Default;
  bool NotNull = false;
};

// A SQL Server table description in the dictionary's words.
std::unique_ptr<TTableInfo> SqlServerTable(const std::vector<TSourceColumn>& columns) {
  // Fills the ordered FieldNames and the lists keyed by column name; key, identity and indexes are
  // left for the caller to set.
  auto info = std::make_unique<TTableInfo>();
  for (const TSourceColumn& c : columns) {
    info->FieldNames.push_back(c.Name);
    info->FieldTypes.Add(c.Name, c.Type);
    info->NotNull.SetBoolValue(c.Name, c.NotNull);
    info->Defaults.Add(c.Name, c.Default);
  }
  return info;
}

std::unique_ptr<TTableInfo> OrderLines() {
  // Defaults carry the parentheses SQL Server's catalog wraps them in, e.g. ((0)) for a number and
  // (N'O''Brien') for a Unicode string, so the creator has to unwrap them.
  auto info = SqlServerTable({
      {"OrderID", "int", "", true},
      {"Customer Name", "nvarchar(50)", "(N'O''Brien')", true},
      {"Email", "varchar(80)", "", true},
      {"Phone", "varchar(20)", ""},
      {"Qty", "smallint", "((0))"},
      {"Price", "decimal(10,2)", "((1.5))"},
      {"Whole", "decimal(18,0)", "((0.0))"},
      {"Ratio", "float", "((0.25))"},
      {"Flag", "bit", "((1))"},
      {"Created", "datetime", "(getdate())", true},
      {"RowGuid", "uniqueidentifier", "(newid())", true},
      {"Notes", "nvarchar(MAX)", ""},
      {"Data", "varbinary(MAX)", "(0x0102)"},
      {"Code.Part", "char(5)", "('ab')"},
      {"Doc", "xml", ""},
      {"Day", "date", "('2000-01-01')"},
  });
  info->PrimaryKey.SetBoolValue("OrderID", true);
  info->Identity.SetBoolValue("OrderID", true);
  // Each index is stored by its name with its columns comma-separated and its kind; the expected
  // names below show how these names are changed.
  auto index = [&](const std::string& name, const std::string& columns, const std::string& kind) {
    info->IndexColumns.SetValue(name, columns);
    info->IndexKinds.SetValue(name, kind);
  };
  index("UX_Email", "Email", "UNIQUE");
  index("UX_Phone", "Phone", "UNIQUE");
  index("IX_Name_Qty", "Customer Name,Qty", "NON_UNIQUE");
  // A name with a space and a dot: the expected "ixcreated_date_..." shows the space dropped, the
  // dot turned into an underscore, the name lower-cased and the table's cleaned name appended.
  index("IX Created.Date", "Created", "NON_UNIQUE");
  index("IX_Order_Qty", "OrderID,Qty", "NON_UNIQUE");  // holds a key column: not created
  return info;
}

// Columns as "name type nullable" lines in catalog order.
std::vector<std::string> CatalogColumns(TPgTestDatabase& db, const std::string& schema,
                                        const std::string& table) {
  std::vector<std::string> lines;
  // pg_attribute is joined in for format_type with the type modifier, which gives e.g. "character
  // varying(50)"; quote_ident lets the regclass cast find tables whose names hold spaces or dots;
  // is_nullable reads YES or NO.
  for (const auto& row : db.Query(
           "select column_name, format_type(atttypid, atttypmod), is_nullable "
           "from information_schema.columns c join pg_attribute a on a.attname = c.column_name "
           "and a.attrelid = (quote_ident(c.table_schema) || '.' || "
           "quote_ident(c.table_name))::regclass "
           "where table_schema = '" +
           schema + "' and table_name = '" + table + "' order by ordinal_position"))
    lines.push_back(row[0] + " " + row[1] + " " + row[2]);
  return lines;
}

// Indexes as "name unique primary columns" lines, by name.
std::vector<std::string> CatalogIndexes(TPgTestDatabase& db, const std::string& schema,
                                        const std::string& table) {
  std::vector<std::string> lines;
  // indkey is unnested with ordinality so columns come out in the index's order; the two flags
  // print as t or f.
  for (const auto& row : db.Query(
           "select i.relname, ix.indisunique, ix.indisprimary, "
           "array_to_string(array(select a.attname from unnest(ix.indkey::int2[]) with ordinality "
           "k(attnum, ord) join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum "
           "order by k.ord), ',') "
           "from pg_index ix join pg_class t on t.oid = ix.indrelid "
           "join pg_class i on i.oid = ix.indexrelid join pg_namespace n on n.oid = t.relnamespace "
           "where n.nspname = '" +
           schema + "' and t.relname = '" + table + "' order by i.relname"))
    lines.push_back(row[0] + " " + row[1] + " " + row[2] + " " + row[3]);
  return lines;
}

}  // namespace

TEST(PostgresTableCreation, SqlServerTableWithKeysIndexesAndDefaults) {
  TPgTestDatabase db;
  if (!db.Connected()) return;
  std::string schema = db.CreateSchema("schema_create");
  auto target = LoggedOnFactory("Postgres");
  if (!target) return;
  TStandInDBFactory source("MsSql");
  // Describe gives OrderLines for any schema and table, so the source side needs no SQL Server.
  source.Dictionary.Describe = [](const std::string&, const std::string&) { return OrderLines(); };
  TCreateDestTableCommand command(*target, &source);
  const std::string table = "Order Lines.2024";
  // CreateFromSource returns the name the table was created under; here it must come back
  // unchanged.
  EXPECT_EQ(
      command.CreateFromSource("SQL Server", "dbo", "OrderLines", "PostgreSQL", schema, table),
      table);

  // NOT NULL survives only for the key and for Email, a NOT NULL column with a unique index of its
  // own; Created and RowGuid lose it, and int, smallint and decimal(18,0) all become bigint.
  EXPECT_EQ(CatalogColumns(db, schema, table), (std::vector<std::string>{
                                                   "OrderID bigint NO",
                                                   "Customer Name character varying(50) YES",
                                                   "Email character varying(80) NO",
                                                   "Phone character varying(20) YES",
                                                   "Qty bigint YES",
                                                   "Price numeric(10,2) YES",
                                                   "Whole bigint YES",
                                                   "Ratio double precision YES",
                                                   "Flag boolean YES",
                                                   "Created timestamp without time zone YES",
                                                   "RowGuid character varying(255) YES",
                                                   "Notes text YES",
                                                   "Data bytea YES",
                                                   "Code.Part character(5) YES",
                                                   "Doc xml YES",
                                                   "Day date YES",
                                               }));
  // Before CreateIndexes only the primary key's own index exists.
  EXPECT_EQ(CatalogIndexes(db, schema, table),
            (std::vector<std::string>{"pk_orderlines_2024 t t OrderID"}));

  // Indexes are made in a second step, after the table exists.
  command.CreateIndexes();
  // IX_Order_Qty is missing because it holds the key column OrderID.
  EXPECT_EQ(CatalogIndexes(db, schema, table),
            (std::vector<std::string>{
                "ix_name_qty_orderlines_2024 f f Customer Name,Qty",
                "ixcreated_date_orderlines_2024 f f Created",
                "pk_orderlines_2024 t t OrderID",
                "ux_email_orderlines_2024 t f Email",
                "ux_phone_orderlines_2024 t f Phone",
            }));

  // The defaults as a new row gets them: bare values of the source's, now() for dates, nothing
  // for what PostgreSQL would refuse (0.0 for a bigint) or what named a SQL Server function.
  std::string qualified = "\"" + schema + "\".\"" + table + "\"";
  // Only the key and the NOT NULL Email are given; every other column takes its default or NULL.
  db.Exec("insert into " + qualified + " (\"OrderID\", \"Email\") values (1, 'a@b')");
  auto rows = db.Query(
      "select \"Customer Name\", \"Qty\", \"Price\", \"Whole\" is null, \"Ratio\", \"Flag\", "
      "\"Created\" is not null, \"RowGuid\" is null, encode(\"Data\", 'hex'), \"Code.Part\", "
      "\"Day\" = current_date from " +
      qualified);
  ASSERT_EQ(rows.size(), 1u);
  // Traced: 1.5 shows as 1.50 in numeric(10,2); Whole is NULL because 0.0 is refused for bigint;
  // (1) becomes true; 0x0102 is stored as the two bytes 01 02; char(5) pads 'ab' to five
  // characters; the date literal became the current date.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"O'Brien", "0", "1.50", "t", "0.25", "t", "t", "t",
                                               "0102", "ab   ", "t"}));
  // A unique column that accepts NULL in the source accepts it here too.
  db.Exec("insert into " + qualified + " (\"OrderID\", \"Email\") values (2, 'c@d')");
  // The insert before it left Phone NULL just as the first row did and still ran, so UX_Phone
  // allows repeated NULLs; this one repeats Email and must be refused by UX_Email.
  EXPECT_NE(db.ErrorOf("insert into " + qualified + " (\"OrderID\", \"Email\") values (3, 'a@b')"),
            "");
}

TEST(PostgresTableCreation, IdentityOutsideThePrimaryKeyJoinsIt) {
  TPgTestDatabase db;
  if (!db.Connected()) return;
  std::string schema = db.CreateSchema("schema_identity");
  auto target = LoggedOnFactory("Postgres");
  if (!target) return;
  TStandInDBFactory source("MsSql");
  source.Dictionary.Describe = [](const std::string&, const std::string&) {
    // LogID is identity and NOT NULL but not in the key, which holds only Source.
    auto info = SqlServerTable({{"LogID", "int", "", true},
                                {"Source", "varchar(10)", "", true},
                                {"Message", "varchar(MAX)", ""}});
    info->Identity.SetBoolValue("LogID", true);
    info->PrimaryKey.SetBoolValue("Source", true);
    return info;
  };
  TCreateDestTableCommand command(*target, &source);
  command.CreateFromSource("SQL Server", "dbo", "Audit Log", "PostgreSQL", schema, "Audit Log");
  EXPECT_EQ(CatalogColumns(db, schema, "Audit Log"),
            (std::vector<std::string>{"LogID bigint NO", "Source character varying(10) NO",
                                      "Message text YES"}));
  // The identity column joins the key in front of it, and "Audit Log" gives pk_auditlog with the
  // space dropped.
  EXPECT_EQ(CatalogIndexes(db, schema, "Audit Log"),
            (std::vector<std::string>{"pk_auditlog t t LogID,Source"}));
}

TEST(PostgresTableCreation, FromColumnsAndFailures) {
  TPgTestDatabase db;
  if (!db.Connected()) return;
  std::string schema = db.CreateSchema("schema_columns");
  auto target = LoggedOnFactory("Postgres");
  if (!target) return;
  // No source factory is needed when the columns are given directly.
  TCreateDestTableCommand command(*target);
  TNameValueList columns =
      TNameValueList::FromLines({"Name=varchar(255)", "Qty=integer", "At=timestamp"});
  // Table and column names are lower-cased and a space becomes an underscore: "Daily Sales" gives
  // daily_sales.
  EXPECT_EQ(command.CreateFromColumns(schema, "Daily Sales", columns), "daily_sales");
  EXPECT_EQ(CatalogColumns(db, schema, "daily_sales"),
            (std::vector<std::string>{"name character varying(255) YES", "qty integer YES",
                                      "at timestamp without time zone YES"}));
  try {
    command.CreateFromColumns(schema, "Daily Sales", columns);
    ADD_FAILURE() << "creating the table twice did not fail";
  } catch (const EQuillmoorError& e) {
    // Depends on the server's own wording, passed on in the EQuillmoorError text.
    EXPECT_NE(std::string(e.what()).find("already exists"), std::string::npos) << e.what();
  }
}

TEST(PostgresTableCreation, FailingIndexLeavesTheTable) {
  TPgTestDatabase db;
  if (!db.Connected()) return;
  std::string schema = db.CreateSchema("schema_failindex");
  db.Exec("create table \"" + schema + "\".other (x int)");
  // Makes the name ix_u already taken in the schema before the creator runs.
  db.Exec("create index ix_u on \"" + schema + "\".other (x)");
  auto target = LoggedOnFactory("Postgres");
  if (!target) return;
  TPostgresTableCreator creator;
  // The creator is driven on its own, through the target's SQL executor, without
  // TCreateDestTableCommand.
  creator.SetSqlExecutor(&target->GetSqlExecutor());
  TTableInfo info;
  info.Schema = schema;
  info.TableName = "u";
  info.FieldNames = {"a"};
  info.FieldTypes.Add("a", "bigint");
  info.IndexColumns.Add("ix_u", "a");  // ends with the table name, and is taken in the schema
  creator.SetTableInfo(&info);
  try {
    creator.Execute();
    ADD_FAILURE() << "the index statement did not fail";
  } catch (const EQuillmoorError& e) {
    EXPECT_NE(std::string(e.what()).find("already exists"), std::string::npos) << e.what();
  }
  // The created table stays after the index statement fails, and it has no index.
  EXPECT_EQ(CatalogColumns(db, schema, "u"), (std::vector<std::string>{"a bigint YES"}));
  EXPECT_EQ(CatalogIndexes(db, schema, "u"), std::vector<std::string>{});
  // The index that was already there is left as it was.
  EXPECT_EQ(CatalogIndexes(db, schema, "other"), std::vector<std::string>{"ix_u f f x"});
}

// A source name holding a quote character keeps it and stays one identifier: the rest of it never
// runs as SQL.
TEST(PostgresTableCreation, NamesHoldingQuoteCharacters) {
  TPgTestDatabase db;
  if (!db.Connected()) return;
  std::string schema = db.CreateSchema("schema_quotes");
  db.Exec("create table \"" + schema + "\".victim (x int)");
  auto target = LoggedOnFactory("Postgres");
  if (!target) return;
  // If this column name were pasted into the statement unquoted, it would close the column list
  // and drop victim.
  const std::string hostile = "x int); drop table " + schema + ".victim; --";
  TStandInDBFactory source("MsSql");
  source.Dictionary.Describe = [&](const std::string&, const std::string&) {
    // Adds a trailing double quote to hostile, a closing bracket to the second name, and a double
    // quote inside the default's string literal.
    return SqlServerTable({{hostile + "\"", "int", ""}, {"b]", "varchar(5)", "('a\"b')"}});
  };
  TCreateDestTableCommand command(*target, &source);
  EXPECT_EQ(command.CreateFromSource("SQL Server", "dbo", "T", "PostgreSQL", schema, "Log\"s"),
            "Log\"s");
  EXPECT_EQ(CatalogColumns(db, schema, "Log\"s"),
            (std::vector<std::string>{hostile + "\" bigint YES", "b] character varying(5) YES"}));
  // victim must still exist, or this query would throw, and it must still be empty.
  EXPECT_EQ(db.QueryValue("select count(*) from \"" + schema + "\".victim"), "0");
  // Inside a quoted identifier each double quote is doubled, so Log"s is written "Log""s" and the
  // trailing quote of the column name becomes "".
  db.Exec("insert into \"" + schema + "\".\"Log\"\"s\" (\"" + hostile + "\"\"\") values (1)");
  // The default kept its double quote as text.
  EXPECT_EQ(db.QueryValue("select \"b]\" from \"" + schema + "\".\"Log\"\"s\""), "a\"b");
}
