// Destination tables made from real SQL Server tables: created in the TDS test server, described by
// the SQL Server dictionary, mapped and created in PostgreSQL through TCreateDestTableCommand with
// both sides logged on as a headless run logs on, and compared with what was expected through
// PostgreSQL's own catalog.
#include <gtest/gtest.h>

#include "PgTestDatabase.h"
#include "ServiceFactories.h"
#include "TestServices.h"
#include "dac/UUniConnection.h"
#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "platform/UStrings.h"
#include "schema/UCreateDestTableCommand.h"
#include "schema/UDBFieldTypeMap.h"

namespace {

class SqlServerToPostgres : public ::testing::Test {
 protected:
  void SetUp() override {
    Source = LoggedOnFactory("MsSql");
    Target = LoggedOnFactory("Postgres");
    if (!Source || !Target || !Pg.Connected()) return;
    SourceSchema = UniqueTestName("e2e");
    RunOnSource({"create schema [" + SourceSchema + "]"});
    TargetSchema = Pg.CreateSchema("e2e");
  }

  void TearDown() override {
    if (!Source || SourceSchema.empty()) return;
    for (const std::string& table : SourceTables) TryOnSource("drop table " + table);
    TryOnSource("drop schema [" + SourceSchema + "]");
  }

  bool Ready() const { return Source && Target && Pg.Connected() && !TargetSchema.empty(); }

  // A table of the source schema, bracketed; it is dropped after the test.
  std::string SourceTable(const std::string& name) {
    std::string qualified = "[" + SourceSchema + "].[" + name + "]";
    SourceTables.push_back(qualified);
    return qualified;
  }

  void RunOnSource(const std::vector<std::string>& statements) {
    for (const std::string& sql : statements) {
      try {
        Source->GetConnection().ExecSQL(sql);
      } catch (const std::exception& e) {
        FAIL() << sql << "\n" << e.what();
      }
    }
  }

  void TryOnSource(const std::string& sql) {
    try {
      Source->GetConnection().ExecSQL(sql);
    } catch (const std::exception&) {
    }
  }

  // Columns of a created table as "name | type | nullable | default" lines, in column order.
  std::vector<std::string> TargetColumns(const std::string& table) {
    std::vector<std::string> lines;
    for (const auto& row :
         Pg.Query("select a.attname, format_type(a.atttypid, a.atttypmod), "
                  "case when a.attnotnull then 'not null' else 'null' end, "
                  "coalesce(pg_get_expr(d.adbin, d.adrelid), '-') "
                  "from pg_attribute a left join pg_attrdef d on d.adrelid = a.attrelid and "
                  "d.adnum = a.attnum where a.attrelid = " +
                  Regclass(table) + " and a.attnum > 0 and not a.attisdropped order by a.attnum"))
      lines.push_back(row[0] + " | " + row[1] + " | " + row[2] + " | " + row[3]);
    return lines;
  }

  // Indexes of a created table as "name unique|- primary|- columns" lines, by name.
  std::vector<std::string> TargetIndexes(const std::string& table) {
    std::vector<std::string> lines;
    for (const auto& row :
         Pg.Query("select i.relname, case when ix.indisunique then 'unique' else '-' end, "
                  "case when ix.indisprimary then 'primary' else '-' end, "
                  "array_to_string(array(select a.attname from unnest(ix.indkey::int2[]) with "
                  "ordinality k(attnum, ord) join pg_attribute a on a.attrelid = ix.indrelid and "
                  "a.attnum = k.attnum order by k.ord), ',') "
                  "from pg_index ix join pg_class i on i.oid = ix.indexrelid where ix.indrelid = " +
                  Regclass(table) + " order by i.relname"))
      lines.push_back(row[0] + " " + row[1] + " " + row[2] + " " + row[3]);
    return lines;
  }

  std::string Regclass(const std::string& table) const {
    return "'\"" + TargetSchema + "\".\"" + ReplaceAll(table, "'", "''") + "\"'::regclass";
  }

  TPgTestDatabase Pg;
  std::unique_ptr<TDBObjectFactory> Source, Target;
  std::string SourceSchema, TargetSchema;
  std::vector<std::string> SourceTables;
};

}  // namespace

TEST_F(SqlServerToPostgres, KeysIndexesDefaultsAndMaxTypes) {
  if (!Ready()) return;
  std::string orderLines = SourceTable("Order Lines");
  RunOnSource({
      "create table " + orderLines +
          " ([Line ID] int identity(1,1) not null,"
          " [Order.No] int not null,"
          " [Customer Name] nvarchar(50) not null default N'O''Brien',"
          " Email varchar(80) null,"
          " Qty smallint not null default 0,"
          " Price decimal(10,2) null default 1.5,"
          " Whole decimal(18,0) null default 0,"
          " Ratio float null default 0.25,"
          " Flag bit not null default 1,"
          " Created datetime not null default getdate(),"
          " RowGuid uniqueidentifier not null default newid(),"
          " Notes nvarchar(max) null,"
          " Memo varchar(max) null default 'none',"
          " Data varbinary(max) null default 0x0102,"
          " Code char(5) null default 'ab',"
          " constraint [PK Order Lines] primary key ([Line ID]),"
          " constraint UQ_OrderNo unique ([Order.No]),"
          " constraint UQ_Customer_Code unique ([Customer Name], Code))",
      "create unique index UX_Email on " + orderLines + " (Email)",
      "create index [IX_Name.Qty] on " + orderLines + " ([Customer Name], Qty)",
      "create index IX_Line_Qty on " + orderLines + " ([Line ID], Qty)",
  });
  if (HasFailure()) return;

  TCreateDestTableCommand command(*Target, Source.get());
  EXPECT_EQ(command.CreateFromSource("SQL Server", SourceSchema, "Order Lines", "PostgreSQL",
                                     TargetSchema, "Order Lines"),
            "Order Lines");

  // Types by the type map; NOT NULL for the key and for a NOT NULL column with a unique index of
  // its own; the source's defaults as literals of the new type (as PostgreSQL shows them), now()
  // for the date, nothing for newid().
  EXPECT_EQ(TargetColumns("Order Lines"),
            (std::vector<std::string>{
                "Line ID | bigint | not null | -",
                "Order.No | bigint | not null | -",
                "Customer Name | character varying(50) | null | 'O''Brien'::character varying",
                "Email | character varying(80) | null | -",
                "Qty | bigint | null | '0'::bigint",
                "Price | numeric(10,2) | null | 1.5",
                "Whole | bigint | null | '0'::bigint",
                "Ratio | double precision | null | '0.25'::double precision",
                "Flag | boolean | null | true",
                "Created | timestamp without time zone | null | now()",
                "RowGuid | character varying(255) | null | -",
                "Notes | text | null | -",
                "Memo | text | null | 'none'::text",
                "Data | bytea | null | '\\x0102'::bytea",
                "Code | character(5) | null | 'ab'::bpchar",
            }));
  EXPECT_EQ(TargetIndexes("Order Lines"),
            std::vector<std::string>{"pk_orderlines unique primary Line ID"});

  command.CreateIndexes();
  // Index names get the table's name (they are per schema in PostgreSQL); the index over the
  // key column is not made.
  EXPECT_EQ(TargetIndexes("Order Lines"),
            (std::vector<std::string>{
                "ix_name_qty_orderlines - - Customer Name,Qty",
                "pk_orderlines unique primary Line ID",
                "uq_customer_code_orderlines unique - Customer Name,Code",
                "uq_orderno_orderlines unique - Order.No",
                "ux_email_orderlines unique - Email",
            }));
}

TEST_F(SqlServerToPostgres, IdentityOutsideTheKeyAndADottedTableName) {
  if (!Ready()) return;
  std::string auditLog = SourceTable("Audit.Log");
  RunOnSource({"create table " + auditLog +
               " ([Log ID] bigint identity(1,1) not null, Source varchar(10) not null primary key,"
               " Message nvarchar(max) null, [At] datetime null default (getdate()))"});
  if (HasFailure()) return;

  TCreateDestTableCommand command(*Target, Source.get());
  command.CreateFromSource("SQL Server", SourceSchema, "Audit.Log", "PostgreSQL", TargetSchema,
                           "Audit.Log");
  EXPECT_EQ(TargetColumns("Audit.Log"), (std::vector<std::string>{
                                            "Log ID | bigint | not null | -",
                                            "Source | character varying(10) | not null | -",
                                            "Message | text | null | -",
                                            "At | timestamp without time zone | null | now()",
                                        }));
  EXPECT_EQ(TargetIndexes("Audit.Log"),
            std::vector<std::string>{"pk_audit_log unique primary Log ID,Source"});
}

// Date and time columns stay date and time columns with the source's fraction digits (PostgreSQL
// keeps up to six); the row version is its eight bytes. The dictionary reads the digits from the
// catalog as SQL Server gives them.
TEST_F(SqlServerToPostgres, DateAndTimeTypesKeepTheirKindAndFractionDigits) {
  if (!Ready()) return;
  std::string moments = SourceTable("Moments");
  RunOnSource({"create table " + moments +
               " (id int not null primary key, dt datetime null, sdt smalldatetime null,"
               " d date null, dt2 datetime2 null, dt2_3 datetime2(3) null,"
               " dt2_0 datetime2(0) null, dto datetimeoffset(7) null,"
               " dto_2 datetimeoffset(2) null, tm time(7) null, tm_0 time(0) null,"
               " tm_4 time(4) null, rv rowversion)"});
  if (HasFailure()) return;
  EXPECT_EQ(Source->GetDBDictionary().GetDBFieldTypes(SourceSchema, "Moments").Text(", "),
            "id=int, dt=datetime, sdt=smalldatetime, d=date, dt2=datetime2(7), "
            "dt2_3=datetime2(3), dt2_0=datetime2(0), dto=datetimeoffset(7), "
            "dto_2=datetimeoffset(2), tm=time(7), tm_0=time(0), tm_4=time(4), rv=timestamp");

  TCreateDestTableCommand command(*Target, Source.get());
  command.CreateFromSource("SQL Server", SourceSchema, "Moments", "PostgreSQL", TargetSchema,
                           "Moments");
  EXPECT_EQ(TargetColumns("Moments"), (std::vector<std::string>{
                                          "id | bigint | not null | -",
                                          "dt | timestamp without time zone | null | -",
                                          "sdt | timestamp without time zone | null | -",
                                          "d | date | null | -",
                                          "dt2 | timestamp(6) without time zone | null | -",
                                          "dt2_3 | timestamp(3) without time zone | null | -",
                                          "dt2_0 | timestamp(0) without time zone | null | -",
                                          "dto | timestamp(6) with time zone | null | -",
                                          "dto_2 | timestamp(2) with time zone | null | -",
                                          "tm | time(6) without time zone | null | -",
                                          "tm_0 | time(0) without time zone | null | -",
                                          "tm_4 | time(4) without time zone | null | -",
                                          "rv | bytea | null | -",
                                      }));
}

// The destination SQL Server's version that decides about the old long types comes from the
// factory's connection; a PostgreSQL destination has none.
TEST_F(SqlServerToPostgres, DestinationServerVersionFromTheFactory) {
  if (!Ready()) return;
  TDBFieldTypeMap map;
  map.SetSourceDBType("PostgreSQL");
  map.SetDestDBType("SQL Server");
  map.SetDestDBFactory(Source.get());
  EXPECT_EQ(std::to_string(map.GetSqlServerVersion()),
            TextBefore(Source->GetConnection().GetServerVersion(), "."));
  EXPECT_GT(map.GetSqlServerVersion(), 8);
  EXPECT_EQ(map.ConvertType("text"), "varchar(MAX)");

  map.SetDestDBFactory(Target.get());
  EXPECT_EQ(map.GetSqlServerVersion(), 12);
}
