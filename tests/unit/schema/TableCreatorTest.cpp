// CREATE TABLE and CREATE INDEX texts of both kinds, naming rules, and the order statements run.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "TestUserFolders.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UUserFolders.h"
#include "schema/UDBImportSettings.h"
#include "schema/UMsSqlTableCreator.h"
#include "schema/UPostgresTableCreator.h"

namespace {

// One column of a test description. The three flags default to false, so brace lists may stop
// after the Default text.
struct TColumn {
  std::string Name, Type, Default;
  bool PrimaryKey = false;
  bool Identity = false;
  bool NotNull = false;
};

// FieldNames keeps source order and may repeat a name. NotNull and Defaults get an entry for every
// column, while PrimaryKey and Identity are set only for flagged columns.
TTableInfo Describe(const std::string& schema, const std::string& table,
                    const std::vector<TColumn>& columns) {
  TTableInfo info;
  info.Schema = schema;
  info.TableName = table;
  for (const TColumn& c : columns) {
    info.FieldNames.push_back(c.Name);
    info.FieldTypes.Add(c.Name, c.Type);
    info.NotNull.SetBoolValue(c.Name, c.NotNull);
    info.Defaults.Add(c.Name, c.Default);
    if (c.PrimaryKey) info.PrimaryKey.SetBoolValue(c.Name, true);
    if (c.Identity) info.Identity.SetBoolValue(c.Name, true);
  }
  return info;
}

// An index is two entries under the same name: its comma-separated column list and its kind,
// UNIQUE or NON_UNIQUE.
void AddIndex(TTableInfo& info, const std::string& name, const std::string& columns,
              const std::string& kind) {
  info.IndexColumns.SetValue(name, columns);
  info.IndexKinds.SetValue(name, kind);
}

// Identity key OrderID, a text column, a decimal with default 0, and one non-unique index on
// CustomerName. postgresTypes swaps the two types that differ between the dialects: int/bigint and
// nvarchar/varchar.
TTableInfo Orders(const std::string& schema, const std::string& table, bool postgresTypes) {
  TTableInfo info = Describe(schema, table,
                             {{"OrderID", postgresTypes ? "bigint" : "int", "", true, true},
                              {"CustomerName", postgresTypes ? "varchar(50)" : "nvarchar(50)", ""},
                              {"Amount", "decimal(18,2)", "0"}});
  AddIndex(info, "IX_Customer", "CustomerName", "NON_UNIQUE");
  return info;
}

// BuildSql must follow SetTableInfo and come before any Get call, because the texts read
// afterwards are the ones it produced.
std::string Build(TTableCreator& creator, TTableInfo& info) {
  creator.SetTableInfo(&info);
  creator.BuildSql();
  return creator.GetCreateTableSql();
}

// Records the statements it is given; fails the one containing FailOn.
class TRecordingExecutor : public TSqlExecutor {
 public:
  // Throws before recording, so a failing statement never appears in Statements. An empty FailOn
  // fails nothing.
  bool Execute(const std::string& sql) override {
    if (!FailOn.empty() && sql.find(FailOn) != std::string::npos)
      throw EQuillmoorError("relation already exists");
    Statements.push_back(sql);
    return true;
  }
  std::vector<std::string> Statements;
  std::string FailOn;
};

}  // namespace

// The SQL Server text quotes names in brackets and ends each line in CR LF. The identity column
// gets IDENTITY, and the key constraint is pk_ plus the table name. GetSqlText is the table
// statement and each index statement, each followed by CR LF.
TEST(TableCreator, SqlServerCreateTableText) {
  TMsSqlTableCreator creator;
  TTableInfo info = Orders("dbo", "Orders", false);
  // The spacing, including the double blank before IDENTITY and the blank before each comma after
  // a clause, is part of the expected text. Any change to how clauses are joined breaks these
  // exact comparisons.
  EXPECT_EQ(Build(creator, info),
            "create table [dbo].[Orders] (\r\n"
            "[OrderID] int not null  IDENTITY,\r\n"
            "[CustomerName] nvarchar(50),\r\n"
            "[Amount] decimal(18,2) DEFAULT '0' ,\r\n"
            "CONSTRAINT pk_Orders PRIMARY KEY([OrderID])\r\n"
            ")");
  EXPECT_EQ(
      creator.GetIndexSqls(),
      std::vector<std::string>{"create index IX_Customer on [dbo].[Orders] ([CustomerName])"});
  EXPECT_EQ(creator.GetSqlText(),
            creator.GetCreateTableSql() + "\r\n" + creator.GetIndexSqls()[0] + "\r\n");
}

// PostgreSQL gets no IDENTITY clause, and the getdate() default is rewritten to now(). Index names
// get _orders appended, because PostgreSQL index names share one namespace per schema.
TEST(TableCreator, PostgresCreateTableText) {
  TPostgresTableCreator creator;
  TTableInfo info = Orders("public", "orders", true);
  info.FieldNames.push_back("Created");
  info.FieldTypes.Add("Created", "timestamp");
  info.Defaults.Add("Created", "getdate()");
  EXPECT_EQ(Build(creator, info),
            "create table \"public\".\"orders\" (\r\n"
            "\"OrderID\" bigint not null ,\r\n"
            "\"CustomerName\" varchar(50),\r\n"
            "\"Amount\" decimal(18,2) DEFAULT '0' ,\r\n"
            "\"Created\" timestamp DEFAULT now() ,\r\n"
            "CONSTRAINT pk_orders PRIMARY KEY(\"OrderID\")\r\n"
            ")");
  EXPECT_EQ(creator.GetIndexSqls(),
            std::vector<std::string>{
                "create index IX_Customer_orders on \"public\".\"orders\" (\"CustomerName\")"});
}

// A blank schema is left out of the name instead of being quoted, and a column with no type
// becomes varchar(255). With no key there is no CONSTRAINT line, so the last column carries no
// trailing comma.
TEST(TableCreator, TableWithoutKeyOrSchema) {
  TPostgresTableCreator creator;
  TTableInfo info = Describe(" ", "log", {{"a", "bigint", ""}, {"b", "", ""}});
  EXPECT_EQ(Build(creator, info),
            "create table \"log\" (\r\n"
            "\"a\" bigint,\r\n"
            "\"b\" varchar(255)\r\n"
            ")");
}

// As these rows show, not null is written for key columns and for source NOT NULL columns that a
// unique index covers on its own. b is NOT NULL but only shares ux_ab, phone is unique but
// nullable, and note has no unique index, so none of these three gets it.
TEST(TableCreator, NotNullForKeysAndNotNullUniqueColumns) {
  TPostgresTableCreator creator;
  TTableInfo info = Describe("s", "t",
                             {{"id", "bigint", "", true},
                              {"email", "varchar(80)", "", false, false, true},
                              {"phone", "varchar(20)", ""},
                              {"a", "bigint", ""},
                              {"b", "bigint", "", false, false, true},
                              {"note", "text", "", false, false, true}});
  AddIndex(info, "ux_email", "email", "UNIQUE");
  AddIndex(info, "ux_phone", "phone", "UNIQUE");  // nullable in the source: a NULL must load
  AddIndex(info, "ux_ab", "a,b", "UNIQUE");
  std::string sql = Build(creator, info);
  EXPECT_NE(sql.find("\"id\" bigint not null ,"), std::string::npos) << sql;
  EXPECT_NE(sql.find("\"email\" varchar(80) not null ,"), std::string::npos) << sql;
  EXPECT_NE(sql.find("\"phone\" varchar(20),"), std::string::npos) << sql;
  EXPECT_NE(sql.find("\"b\" bigint,"), std::string::npos) << sql;
  EXPECT_NE(sql.find("\"note\" text,"), std::string::npos) << sql;  // not carried over
}

// Any index holding a key column is skipped, wherever the key column stands in its list. Of the
// two indexes, only ux_ab is written.
TEST(TableCreator, IndexesWithKeyColumnsAreNotCreated) {
  TMsSqlTableCreator creator;
  TTableInfo info =
      Describe("dbo", "T", {{"id", "int", "", true}, {"a", "int", ""}, {"b", "int", ""}});
  AddIndex(info, "ix_id_a", "a,id", "NON_UNIQUE");
  AddIndex(info, "ux_ab", "a,b", "UNIQUE");
  Build(creator, info);
  EXPECT_EQ(creator.GetIndexSqls(),
            std::vector<std::string>{"create unique index ux_ab on [dbo].[T] ([a],[b])"});
}

// On PostgreSQL the names become Name, Name_2, Name_3. The 70-character name is cut to 63. The
// 71-character name also cuts to the same 63 x's, so its base is cut to 61 to leave room for _2,
// giving 63 again. The primary key and not null follow the renamed column. SQL Server keeps both
// long names whole, as its limit is 128.
TEST(TableCreator, RepeatedAndLongColumnNamesStayDistinctAndKeepTheirAttributes) {
  std::string longName(70, 'x');
  std::string cut63(63, 'x');
  TTableInfo info = Describe("s", "t",
                             {{"Name", "varchar(10)", ""},
                              {"Name", "varchar(20)", ""},
                              {"Name", "varchar(30)", ""},
                              {longName, "bigint", "", true},
                              {longName + "y", "date", ""}});
  TPostgresTableCreator postgres;
  std::string sql = Build(postgres, info);
  EXPECT_EQ(postgres.GetFieldNames(), (std::vector<std::string>{"Name", "Name_2", "Name_3", cut63,
                                                                cut63.substr(0, 61) + "_2"}));
  EXPECT_NE(sql.find("\"" + cut63 + "\" bigint not null ,"), std::string::npos) << sql;
  EXPECT_NE(sql.find("PRIMARY KEY(\"" + cut63 + "\")"), std::string::npos) << sql;

  TMsSqlTableCreator mssql;
  Build(mssql, info);
  EXPECT_EQ(mssql.GetFieldNames()[3], longName);
  EXPECT_EQ(mssql.GetFieldNames()[4], longName + "y");
}

// The 80-byte name is cut to 62 bytes (31 characters), since cutting at 63 would split a
// character. The 82-byte name cuts to the same 62 bytes and collides with it. It then becomes 60
// bytes plus _2, as 61 would split a character. Validation counts bytes too, so the 80-byte name
// is over the limit.
TEST(TableCreator, PostgresNamesAreLimitedInBytes) {
  // 40 two-byte letters are 80 bytes: the server would cut them itself, so they are cut here,
  // at a character boundary.
  std::string cyrillic;
  for (int i = 0; i < 40; ++i) cyrillic += "\xD0\x96";
  TPostgresTableCreator creator;
  TTableInfo info =
      Describe("s", "t", {{cyrillic, "bigint", ""}, {cyrillic + "\xD0\x96", "bigint", ""}});
  Build(creator, info);
  ASSERT_EQ(creator.GetFieldNames().size(), 2u);
  EXPECT_EQ(creator.GetFieldNames()[0], cyrillic.substr(0, 62));
  EXPECT_EQ(creator.GetFieldNames()[1], cyrillic.substr(0, 60) + "_2");
  EXPECT_EQ(creator.ValidateFieldName(cyrillic), "Field Name length can not > 63.");
}

// Quoted PostgreSQL identifiers keep their case, so Code and code are distinct. The SQL Server
// creator treats them as the same name and suffixes the second.
TEST(TableCreator, NamesThatOnlyDifferInCase) {
  TTableInfo info = Describe("s", "t", {{"Code", "bigint", ""}, {"code", "bigint", ""}});
  TPostgresTableCreator postgres;  // quoted identifiers keep their case
  Build(postgres, info);
  EXPECT_EQ(postgres.GetFieldNames(), (std::vector<std::string>{"Code", "code"}));
  TMsSqlTableCreator mssql;
  Build(mssql, info);
  EXPECT_EQ(mssql.GetFieldNames(), (std::vector<std::string>{"Code", "code_2"}));
}

// The table name is cleaned before being appended to index names: "Order Lines.2024" gives
// OrderLines_2024. IX_A.B cleans to IX_A_B, which collides with the second index, so the second
// gets another name.
TEST(TableCreator, IndexNames) {
  TPostgresTableCreator creator;
  TTableInfo info = Describe("s", "Order Lines.2024", {{"a", "bigint", ""}, {"b", "bigint", ""}});
  AddIndex(info, "IX_A.B", "a", "NON_UNIQUE");
  AddIndex(info, "IX_A_B", "b", "NON_UNIQUE");  // the same name once cleaned
  AddIndex(info, "ix_order", "a,b", "UNIQUE");
  Build(creator, info);
  ASSERT_EQ(creator.GetIndexSqls().size(), 3u);
  EXPECT_EQ(creator.GetIndexSqls()[0],
            "create index IX_A_B_OrderLines_2024 on \"s\".\"Order Lines.2024\" (\"a\")");
  std::string second = creator.GetIndexSqls()[1];
  // Only the start of the renamed index's name is fixed, so its tail may change without breaking
  // this check.
  EXPECT_EQ(second.find("create index IX_A_B_OrderLines_2_"), 0u) << second;
  EXPECT_EQ(
      creator.GetIndexSqls()[2],
      "create unique index ix_order_OrderLines_2024 on \"s\".\"Order Lines.2024\" (\"a\",\"b\")");

  TMsSqlTableCreator mssql;  // index names are per table: no table name appended
  Build(mssql, info);
  EXPECT_EQ(mssql.GetIndexSqls()[0], "create index IX_A_B on [s].[Order Lines.2024] ([a])");
  // Cleaned, the second index's name collides with IX_A_B, and only its prefix IX__ is checked.
  EXPECT_EQ(mssql.GetIndexSqls()[1].find("create index IX__"), 0u) << mssql.GetIndexSqls()[1];
}

// Names of a description are written as they are, each one identifier whatever it holds: the
// dialect's quote character is doubled, so no part of a name runs as SQL.
TEST(TableCreator, NamesHoldingQuoteCharacters) {
  // Inside a name, PostgreSQL doubles only the double quote and SQL Server doubles only the
  // closing bracket: Or[der]s is written [Or[der]]s]. The constraint and index names drop quoting,
  // so their brackets become underscores (pk_Or_der_s). GetCreatedTableName and GetFieldNames
  // return the raw names.
  TTableInfo info =
      Describe("pub\"lic", "Or[der]s",
               {{"x int); drop table v; --\"", "bigint", ""}, {"a]b", "bigint", "", true}});
  AddIndex(info, "ix", "x int); drop table v; --\"", "NON_UNIQUE");
  TPostgresTableCreator postgres;
  EXPECT_EQ(Build(postgres, info),
            "create table \"pub\"\"lic\".\"Or[der]s\" (\r\n"
            "\"x int); drop table v; --\"\"\" bigint,\r\n"
            "\"a]b\" bigint not null ,\r\n"
            "CONSTRAINT pk_Or_der_s PRIMARY KEY(\"a]b\")\r\n"
            ")");
  EXPECT_EQ(postgres.GetIndexSqls(),
            std::vector<std::string>{"create index ix_Or_der_s on \"pub\"\"lic\".\"Or[der]s\" "
                                     "(\"x int); drop table v; --\"\"\")"});
  EXPECT_EQ(postgres.GetCreatedTableName(), "Or[der]s");
  EXPECT_EQ(postgres.GetFieldNames(),
            (std::vector<std::string>{"x int); drop table v; --\"", "a]b"}));

  TMsSqlTableCreator mssql;
  std::string sql = Build(mssql, info);
  // Only the start of the SQL Server text is compared.
  EXPECT_EQ(sql.find("create table [pub\"lic].[Or[der]]s] (\r\n[x int); drop table v; --\"] "
                     "bigint,\r\n[a]]b] bigint not null ,"),
            0u)
      << sql;
}

// The constraint name is written unquoted. Characters other than letters, digits and underscores
// are replaced or removed: "Sales-Report (2024).v2" becomes Sales_Report_2024__v2.
TEST(TableCreator, PrimaryKeyNameIsAPlainIdentifier) {
  TPostgresTableCreator creator;
  TTableInfo info = Describe("s", "Sales-Report (2024).v2", {{"id", "bigint", "", true}});
  std::string sql = Build(creator, info);
  EXPECT_NE(sql.find("CONSTRAINT pk_Sales_Report_2024__v2 PRIMARY KEY(\"id\")"), std::string::npos)
      << sql;
}

// The index refers to the column by its 63-character renamed name, not the source name, and its
// own name gets _t appended.
TEST(TableCreator, IndexColumnsFollowRenamedColumns) {
  std::string longName(70, 'c');
  TPostgresTableCreator creator;
  TTableInfo info = Describe("s", "t", {{longName, "bigint", ""}});
  AddIndex(info, "ix_c", longName, "NON_UNIQUE");
  Build(creator, info);
  EXPECT_EQ(creator.GetIndexSqls()[0],
            "create index ix_c_t on \"s\".\"t\" (\"" + std::string(63, 'c') + "\")");
}

// A text default becomes a literal in single quotes, with an inner quote doubled, in both
// dialects.
TEST(TableCreator, DefaultTextsAreQuotedLiterals) {
  TTableInfo info = Describe("s", "t", {{"who", "varchar(20)", "O'Brien"}});
  TMsSqlTableCreator mssql;
  EXPECT_NE(Build(mssql, info).find("[who] varchar(20) DEFAULT 'O''Brien' \r\n)"),
            std::string::npos);
  TPostgresTableCreator postgres;
  EXPECT_NE(Build(postgres, info).find("\"who\" varchar(20) DEFAULT 'O''Brien' \r\n)"),
            std::string::npos);

  // On PostgreSQL a date default becomes now() whatever its value, while a time default stays a
  // literal.
  TTableInfo dates = Describe("s", "t", {{"d", "date", "1900-01-01"}, {"t", "time", "10:00"}});
  std::string sql = Build(postgres, dates);
  EXPECT_NE(sql.find("\"d\" date DEFAULT now() ,"), std::string::npos) << sql;
  EXPECT_NE(sql.find("\"t\" time DEFAULT '10:00' \r\n)"), std::string::npos) << sql;
}

// Each refused default is left out, so the column is written bare, and logs one warning naming the
// column. An accepted default such as 5 logs nothing.
TEST(TableCreator, PostgresLeavesOutDefaultsItWouldRefuse) {
  TMemoryLogAppender appender;
  TLog::Global().AddAppender(&appender);
  TPostgresTableCreator creator;
  TTableInfo info = Describe("s", "t",
                             {{"Whole", "bigint", "0.0"},
                              {"Code", "varchar(3)", "abcdef"},
                              {"Guid", "varchar(255)", "newid()"},
                              {"Qty", "bigint", "5"}});
  std::string sql = Build(creator, info);
  // Removed right after the build, while the local appender still exists, because the global log
  // was given only its address.
  TLog::Global().RemoveAppender(&appender);
  EXPECT_NE(sql.find("\"Whole\" bigint,"), std::string::npos) << sql;
  EXPECT_NE(sql.find("\"Code\" varchar(3),"), std::string::npos) << sql;
  EXPECT_NE(sql.find("\"Guid\" varchar(255),"), std::string::npos) << sql;
  EXPECT_NE(sql.find("\"Qty\" bigint DEFAULT '5' \r\n"), std::string::npos) << sql;
  std::string log = appender.GetText();
  // The expected prefix fixes the level tag, a tab, and the creator's method name, so changing the
  // warning format breaks this check.
  for (const char* column : {"column Whole ", "column Code ", "column Guid "})
    EXPECT_NE(log.find(std::string("[warn]\tTPostgresTableCreator.GetDefaultClause: ") + column),
              std::string::npos)
        << log;
  EXPECT_EQ(log.find("column Qty "), std::string::npos) << log;
}

// The PostgreSQL cleaner lower-cases, and the SQL Server one keeps case. Blanks at the ends are
// trimmed. Brackets, quotes, markup tags, pipes and blanks become single underscores or disappear.
// Each multi-byte character in the Menge case becomes one underscore. Table names are cut to 255.
TEST(TableCreator, CleanNames) {
  TMsSqlTableCreator mssql;
  TPostgresTableCreator postgres;
  EXPECT_EQ(mssql.CleanTableName("Sales Report (2024)#"), "Sales_Report_2024");
  EXPECT_EQ(postgres.CleanTableName("Sales Report (2024)#"), "sales_report_2024");
  EXPECT_EQ(postgres.CleanTableName(" [dbo].\"Daily Sales\" "), "dbo_daily_sales");
  EXPECT_EQ(mssql.CleanTableName("a<br/>b<br>c|d"), "a_b_c_d");
  EXPECT_EQ(mssql.CleanTableName("Menge\xEF\xBC\x88kg\xEF\xBC\x89"), "Menge_kg_");
  EXPECT_EQ(mssql.CleanTableName(std::string(300, 't')), std::string(255, 't'));

  EXPECT_EQ(mssql.CleanFieldName("Orders.Order"), "Order");
  EXPECT_EQ(mssql.CleanFieldName("Sales-Order.OrderID"), "Sales_OrderID");
  EXPECT_EQ(mssql.CleanFieldName("Unit Price.Net"), "Unit_Price_Net");
  EXPECT_EQ(mssql.CleanFieldName("Price $"), "Price_");
  // PostgreSQL field names are lower-cased and cut to 63, so 70 F's become 63 f's.
  EXPECT_EQ(postgres.CleanFieldName(std::string(70, 'F')), std::string(63, 'f'));
}

// A message lists each refused character followed by a blank, inside quotes, so a refused blank
// shows as extra spaces. An empty result means the name passes. The limits shown are 63 for
// PostgreSQL index and field names, 255 for table names, and 128 for SQL Server field names.
TEST(TableCreator, ValidateNames) {
  TPostgresTableCreator creator;
  EXPECT_EQ(creator.ValidateTableName("Sales#2024-x"),
            "Table Name can not contain char \" # -  \".");
  EXPECT_EQ(creator.ValidateFieldName("a(b) c"), "Field Name can not contain char \" ( )    \".");
  EXPECT_EQ(creator.ValidateIndexName(std::string(64, 'i')), "Index Name length can not > 63.");
  EXPECT_EQ(creator.ValidateTableName(std::string(256, 't')), "Table Name length can not > 255.");
  EXPECT_EQ(creator.ValidateTableName("orders_2024"), "");
  TMsSqlTableCreator mssql;
  EXPECT_EQ(mssql.ValidateFieldName(std::string(128, 'f')), "");
  EXPECT_EQ(mssql.ValidateFieldName(std::string(129, 'f')), "Field Name length can not > 128.");
}

// The first type mode is the default until config.ini names another DefaultFieldType. Changing the
// setting alters GetDefaultFieldType but not the order of GetFieldTypeModes.
// TDBImportSettings::Load runs before each creator is made, so the creator sees the current file.
TEST(TableCreator, KindOffers) {
  TTestUserFolders folders;
  TDBImportSettings::Load();
  TMsSqlTableCreator mssql;
  EXPECT_EQ(mssql.GetFieldTypeModes(), (std::vector<std::string>{"nvarchar(255)", "text", "ntext",
                                                                 "varchar(max)", "nvarchar(max)"}));
  EXPECT_EQ(mssql.GetDefaultFieldType(), "nvarchar(255)");
  EXPECT_TRUE(mssql.SupportsIdentity());
  TPostgresTableCreator postgres;
  EXPECT_EQ(postgres.GetFieldTypeModes(), (std::vector<std::string>{"varchar(255)", "text"}));
  EXPECT_EQ(postgres.GetNonKeyTypes(),
            (std::vector<std::string>{"text", "bytea", "bit varying(n)"}));
  EXPECT_FALSE(postgres.SupportsIdentity());

  {
    // The inner scope closes the stream, so the file is complete before Load reads it.
    std::ofstream ini(GetAppDataFolder("Quillmoor") + "config.ini");
    ini << "[DBImport]\r\nDefaultFieldType=text\r\n";
  }
  TDBImportSettings::Load();
  TPostgresTableCreator configured;
  EXPECT_EQ(configured.GetDefaultFieldType(), "text");
  EXPECT_EQ(configured.GetFieldTypeModes()[0], "varchar(255)");
  // The file is removed and the settings reloaded, so later tests see the built-in defaults again.
  std::remove((GetAppDataFolder("Quillmoor") + "config.ini").c_str());
  TDBImportSettings::Load();
}

// Execute runs the table statement first and then each index in the order added. If the create
// table statement throws, the exception reaches the caller and no index statement runs.
TEST(TableCreator, StatementsRunInOrderAndStopAtAFailedCreate) {
  TRecordingExecutor executor;
  TMsSqlTableCreator creator;
  creator.SetSqlExecutor(&executor);
  TTableInfo info = Orders("dbo", "Orders", false);
  AddIndex(info, "IX_Amount", "Amount", "NON_UNIQUE");
  creator.SetTableInfo(&info);
  EXPECT_TRUE(creator.Execute());
  ASSERT_EQ(executor.Statements.size(), 3u);
  EXPECT_EQ(executor.Statements[0].find("create table [dbo].[Orders]"), 0u);
  EXPECT_EQ(executor.Statements[1], "create index IX_Customer on [dbo].[Orders] ([CustomerName])");
  EXPECT_EQ(executor.Statements[2], "create index IX_Amount on [dbo].[Orders] ([Amount])");

  TRecordingExecutor failing;
  failing.FailOn = "create table";
  creator.SetSqlExecutor(&failing);
  EXPECT_THROW(creator.Execute(), EQuillmoorError);
  // Empty, because the failing statement is never recorded and nothing after it ran.
  EXPECT_TRUE(failing.Statements.empty());
}

// CreateTableOnly runs just the table statement and keeps the index statements. ExecuteIndexSqls
// runs them as a separate later step.
TEST(TableCreator, CreateTableOnlyKeepsTheIndexesForLater) {
  TRecordingExecutor executor;
  TPostgresTableCreator creator;
  creator.SetSqlExecutor(&executor);
  TTableInfo info = Orders("public", "orders", true);
  creator.SetTableInfo(&info);
  EXPECT_TRUE(creator.CreateTableOnly());
  ASSERT_EQ(executor.Statements.size(), 1u);
  EXPECT_EQ(executor.Statements[0].find("create table"), 0u);
  EXPECT_TRUE(creator.ExecuteIndexSqls());
  ASSERT_EQ(executor.Statements.size(), 2u);
  EXPECT_EQ(executor.Statements[1].find("create index IX_Customer_orders"), 0u);

  // With no executor set, Execute throws std::logic_error instead of running anything.
  TPostgresTableCreator withoutExecutor;
  withoutExecutor.SetTableInfo(&info);
  EXPECT_THROW(withoutExecutor.Execute(), std::logic_error);
}
