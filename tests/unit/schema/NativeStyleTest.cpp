// The native table style's rules that need no database: names and their collisions, translated
// index filters and CHECK expressions (LIKE patterns as regular expressions), the description
// mapped from a SQL Server table (renamed columns, refused types, identity, indexes and foreign
// keys) and the statements made from it.
#include <gtest/gtest.h>

#include "database/UTableInfo.h"
#include "platform/UPlatformError.h"
#include "schema/ULikePattern.h"
#include "schema/UNativeNames.h"
#include "schema/UNativeTableMapper.h"
#include "schema/UPostgresNativeTableCreator.h"
#include "schema/USqlServerCondition.h"

namespace {

// Concatenates text the given number of times. It is used to build names of an exact byte length
// from multi-byte characters.
std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

}  // namespace

// Each ASCII character that is not a letter or digit becomes its own underscore. The quote,
// semicolon, blank and dashes in the injection-like name give runs of them. ASCII letters are
// lower-cased and other bytes are kept. An empty name becomes "_". The cut at 63 bytes never
// splits a character: 32 two-byte "é" make 64 bytes, so one is dropped, leaving 62.
TEST(NativeNames, LowerCaseWithUnderscoresCutTo63Bytes) {
  struct TCase {
    std::string Name, Native;
  };
  const TCase cases[] = {
      {"CustomerID", "customerid"},
      {"Order Lines", "order_lines"},
      {"t\"; drop table x; --", "t___drop_table_x____"},
      {"Sales-2020.Q1", "sales_2020_q1"},
      {"Straße", "straße"},  // outside ASCII kept, as PostgreSQL keeps it unquoted
      {"", "_"},
      {std::string(70, 'A'), std::string(63, 'a')},
      // 32 two-byte characters: cut before the one that would pass 63 bytes.
      {Repeat("é", 32), Repeat("é", 31)},
  };
  for (const TCase& c : cases) EXPECT_EQ(NativeName(c.Name), c.Native) << c.Name;
}

// Take returns a name unchanged the first time, then adds _2, _3 and so on. The base is shortened
// so the suffix still fits in 63 bytes: 63 x plus "_2" keeps 61 x. Add reserves a name without
// returning it. TakeLabelled adds "_label", and on a repeat puts the count straight after the
// label (idx1, idx2). A 70-byte base is cut to 59 so "_key" ends at 63.
TEST(NativeNames, CollisionsGetANumber) {
  TNativeNameSet columns;
  EXPECT_EQ(columns.Take("name"), "name");
  EXPECT_EQ(columns.Take("name"), "name_2");
  EXPECT_EQ(columns.Take("name"), "name_3");
  std::string longName(63, 'x');
  EXPECT_EQ(columns.Take(longName), longName);
  EXPECT_EQ(columns.Take(longName), std::string(61, 'x') + "_2");

  TNativeNameSet relations;
  relations.Add("orders");
  EXPECT_EQ(relations.TakeLabelled("orders_customerid", "idx"), "orders_customerid_idx");
  EXPECT_EQ(relations.TakeLabelled("orders_customerid", "idx"), "orders_customerid_idx1");
  EXPECT_EQ(relations.TakeLabelled("orders_customerid", "idx"), "orders_customerid_idx2");
  std::string base(70, 'b');
  EXPECT_EQ(relations.TakeLabelled(base, "key"), std::string(59, 'b') + "_key");
}

TEST(SqlServerCondition, TranslatesComparisonsAndRefusesFunctions) {
  // Gives the native name of each known column. Any other name yields an empty string, and the
  // translation refuses such a filter.
  auto column = [](const std::string& name) -> std::string {
    if (name == "Status") return "status";
    if (name == "Depot ID") return "depot_id";
    if (name == "Tag") return "tag";
    if (name == "Is Open") return "is_open";
    if (name == "Code") return "code";
    return {};
  };
  // Gives the regular-expression operator each column uses for LIKE: "~" for a case-sensitive
  // column, "~*" for the rest. An empty string means the column cannot take LIKE at all.
  auto like = [](const std::string& name) -> std::string {
    if (name == "Code") return "~";
    return name == "Depot ID" || name == "Is Open" ? "" : "~*";
  };
  // bit columns become boolean, which PostgreSQL does not compare with 0 and 1.
  auto boolean = [](const std::string& name) { return name == "Is Open"; };
  struct TCase {
    std::string Filter;
    std::optional<std::string> Where;
  };
  // Bracketed names become quoted native names. The N prefix is dropped and != becomes <>. On
  // boolean columns the literals 0 and 1 become false and true on either side of a comparison or
  // in IN, and any other number is refused. Functions, arithmetic, hex literals, unclosed strings,
  // LIKE without a pattern string, a bad pattern and an empty filter all yield nullopt. NOT LIKE
  // becomes !~*, and ESCAPE '!' turns !% into a literal %.
  const TCase cases[] = {
      {"([Tag] IS NOT NULL)", "(\"tag\" IS NOT NULL)"},
      {"([Status]='A' AND [Depot ID]>(100))", "(\"status\" = 'A' AND \"depot_id\" > (100))"},
      {"([Status] IN (N'A', 'it''s'))", "(\"status\" IN ('A', 'it''s'))"},
      {"([Depot ID]>=(-5) OR NOT [Depot ID] BETWEEN 1 AND 2)",
       "(\"depot_id\" >= (-5) OR NOT \"depot_id\" BETWEEN 1 AND 2)"},
      {"([Status]!='X')", "(\"status\" <> 'X')"},
      // SQL Server's default collations compare letters without case; so does ~*.
      {"([Status] LIKE 'A%')", "(\"status\" ~* '^A.*$')"},
      {"(NOT [Status] like '[0-9]_')", "(NOT \"status\" ~* '^(?:[0-9].)(?:(?<! ) +)?$')"},
      {"([Status] not like 'x!%%' escape '!')", "(\"status\" !~* '^x%.*$')"},
      {"([Code] like 'AB[0-9]')", "(\"code\" ~ '^AB[0-9] *$')"},  // a _CS collation
      {"([Depot ID] like '1%')", std::nullopt},                   // no text: no LIKE in PostgreSQL
      {"([Status] like '[0-9')", std::nullopt},
      {"('A' like [Status])", std::nullopt},
      {"([Status] like 'a' escape)", std::nullopt},
      {"([Depot ID]=0x1F)", std::nullopt},
      {"([Depot ID]+(1)>(2))", std::nullopt},
      {"([Unknown]=(1))", std::nullopt},
      {"(upper([Status])='A')", std::nullopt},
      {"([Status]='unclosed)", std::nullopt},
      {"", std::nullopt},
      {"([Is Open]=(1))", "(\"is_open\" = (true))"},
      {"([Is Open]<>(0) AND [Depot ID]=(1))", "(\"is_open\" <> (false) AND \"depot_id\" = (1))"},
      {"((0)=[Is Open] OR [Is Open] IN (1))", "((false) = \"is_open\" OR \"is_open\" IN (true))"},
      {"([Is Open]=(2))", std::nullopt},
  };
  // The three callbacks are handed over together, in the order column name, boolean test, LIKE
  // operator.
  for (const TCase& c : cases)
    EXPECT_EQ(TranslateCondition(c.Filter, TConditionColumns{column, boolean, like}), c.Where)
        << c.Filter;
}

// The regular expression of each LIKE pattern; what the expressions match is held against
// PostgreSQL and the TDS test server in the integration tests.
TEST(LikePattern, BecomesAnAnchoredRegularExpression) {
  struct TCase {
    std::string Pattern, Escape;
    std::optional<std::string> Regex;
  };
  const TCase cases[] = {
      {"99[0-9][0-9]", "", "^99[0-9][0-9] *$"},
      {"%_@_%._%", "", "^.*.@..*\\...*$"},
      {"[A-Z][A-Z]-[0-9][0-9]", "", "^[A-Z][A-Z]-[0-9][0-9] *$"},
      {"[^a-c]x", "", "^[^a-c]x *$"},
      // Regular-expression characters are literals in LIKE, inside classes too.
      {"a.b(c)+$", "", "^a\\.b\\(c\\)\\+\\$ *$"},
      {"[[]x]", "", "^[\\[]x\\] *$"},
      {"back\\slash[\\]", "", "^back\\\\slash[\\\\] *$"},
      {"[^^]", "", "^(?:[^\\^])(?:(?<! ) +)?$"},
      {"a[%]b[_]", "", "^a[%]b[_] *$"},
      {"50!%", "!", "^50% *$"},
      {"a!_b%", "!", "^a_b.*$"},
      // Where the last character may be a blank, only blanks after the matched text are ignored.
      {"abc ", "", "^(?:abc )(?:(?<! ) +)?$"},
      {"a_", "", "^(?:a.)(?:(?<! ) +)?$"},
      {"[ a]", "", "^(?:[ a])(?:(?<! ) +)?$"},
      {"", "", "^(?:)(?:(?<! ) +)?$"},
      {"é_ü", "", "^é.ü *$"},
      {"[abc", "", std::nullopt},
      {"[]", "", std::nullopt},
      {"ab!", "!", std::nullopt},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(LikePatternToRegex(c.Pattern, c.Escape), c.Regex) << c.Pattern;
}

namespace {

// dbo.Orders as the SQL Server dictionary describes it.
TTableInfo OrdersTable() {
  TTableInfo info;
  info.Schema = "dbo";
  info.TableName = "Orders";
  // "Customer ID" and "Customer-ID" both clean to customer_id, so the second one must take
  // customer_id_2.
  info.FieldNames = {"OrderID", "Customer ID", "Customer-ID", "Placed", "Total", "Note"};
  info.FieldTypes.SetValue("OrderID", "int");
  info.FieldTypes.SetValue("Customer ID", "int");
  info.FieldTypes.SetValue("Customer-ID", "nvarchar(10)");
  info.FieldTypes.SetValue("Placed", "datetime2(7)");
  info.FieldTypes.SetValue("Total", "money");
  info.FieldTypes.SetValue("Note", "nvarchar(MAX)");
  for (const char* column : {"OrderID", "Customer ID", "Placed"})
    info.NotNull.SetBoolValue(column, true);
  info.PrimaryKey.SetBoolValue("OrderID", true);
  info.Identity.SetBoolValue("OrderID", true);
  // A seed of 1000 and an increment of 10 let the test see identity settings carried into the
  // created table.
  info.IdentitySeed.SetValue("OrderID", "1000");
  info.IdentityIncrement.SetValue("OrderID", "10");
  // getdate() translates to CURRENT_TIMESTAMP and ((0)) to 0. suser_sname() has no translation, so
  // the default is dropped with a warning.
  info.Defaults.SetValue("Placed", "(getdate())");
  info.Defaults.SetValue("Total", "((0))");
  info.Defaults.SetValue("Note", "(suser_sname())");
  // A composite index with a descending second key and an included column. A unique index whose
  // filter translates. An index whose filter calls abs, which cannot translate.
  info.IndexColumns.SetValue("IX_Orders_Customer", "Customer ID,Placed");
  info.IndexKinds.SetValue("IX_Orders_Customer", "NON_UNIQUE");
  info.IndexKeyOrders.SetValue("IX_Orders_Customer", "ASC,DESC");
  info.IndexIncludes.SetValue("IX_Orders_Customer", "Total");
  info.IndexColumns.SetValue("UX_Orders_Note", "Customer-ID");
  info.IndexKinds.SetValue("UX_Orders_Note", "UNIQUE");
  info.IndexFilters.SetValue("UX_Orders_Note", "([Customer-ID] IS NOT NULL)");
  info.IndexColumns.SetValue("IX_Orders_Odd", "Total");
  info.IndexKinds.SetValue("IX_Orders_Odd", "NON_UNIQUE");
  info.IndexFilters.SetValue("IX_Orders_Odd", "(abs([Total])>(1))");
  TForeignKeyInfo key;
  key.Name = "FK_Orders_Customers";
  key.Columns = {"Customer ID"};
  key.RefSchema = "dbo";
  key.RefTable = "Customers";
  key.RefColumns = {"CustomerID"};
  key.OnDelete = "CASCADE";
  info.ForeignKeys.push_back(key);
  return info;
}

}  // namespace

// "orders" is reserved first, so generated names never take the table's own name. int maps to
// integer here, datetime2(7) to timestamp(6) and money to numeric(19,4). The untranslatable index
// IX_Orders_Odd is dropped. The others are renamed table_columns_idx, or _key when unique. The
// foreign key is renamed with an fkey suffix but keeps its source name and its unresolved
// RefTable.
TEST(NativeTableMapper, DescribesTheTableInPostgresTerms) {
  TNativeNameSet names;
  names.Add("orders");
  TNativeTable table = TNativeTableMapper::Map(OrdersTable(), "public", "orders", names);
  const TTableInfo& info = *table.Info;
  EXPECT_EQ(table.SourceColumns,
            (std::vector<std::string>{"orderid", "customer_id", "customer_id_2", "placed", "total",
                                      "note"}));
  EXPECT_EQ(info.FieldNames, table.SourceColumns);
  EXPECT_EQ(info.FieldTypes.Value("orderid"), "integer");
  EXPECT_EQ(info.FieldTypes.Value("customer_id_2"), "varchar(10)");
  EXPECT_EQ(info.FieldTypes.Value("placed"), "timestamp(6)");
  EXPECT_EQ(info.FieldTypes.Value("total"), "numeric(19,4)");
  EXPECT_TRUE(info.NotNull.BoolValue("customer_id"));
  EXPECT_FALSE(info.NotNull.BoolValue("customer_id_2"));
  EXPECT_TRUE(info.Identity.BoolValue("orderid"));
  EXPECT_EQ(info.IdentitySeed.Value("orderid"), "1000");
  EXPECT_EQ(info.IdentityIncrement.Value("orderid"), "10");
  EXPECT_EQ(info.Defaults.Value("placed"), "CURRENT_TIMESTAMP");
  EXPECT_EQ(info.Defaults.Value("total"), "0");
  EXPECT_FALSE(info.Defaults.Contains("note"));
  // The untranslated default and the filter that does not translate are named in warnings.
  ASSERT_EQ(table.Warnings.size(), 2u);
  EXPECT_NE(table.Warnings[0].find("column note"), std::string::npos) << table.Warnings[0];
  EXPECT_NE(table.Warnings[1].find("IX_Orders_Odd"), std::string::npos) << table.Warnings[1];

  EXPECT_EQ(info.IndexColumns.Names(), (std::vector<std::string>{"orders_customer_id_placed_idx",
                                                                 "orders_customer_id_2_key"}));
  EXPECT_EQ(info.IndexColumns.Value("orders_customer_id_placed_idx"), "customer_id,placed");
  EXPECT_EQ(info.IndexKeyOrders.Value("orders_customer_id_placed_idx"), "ASC,DESC");
  EXPECT_EQ(info.IndexIncludes.Value("orders_customer_id_placed_idx"), "total");
  EXPECT_EQ(info.IndexFilters.Value("orders_customer_id_2_key"), "(\"customer_id_2\" IS NOT NULL)");
  ASSERT_EQ(info.ForeignKeys.size(), 1u);
  EXPECT_EQ(info.ForeignKeys[0].Name, "orders_customer_id_fkey");
  EXPECT_EQ(info.ForeignKeys[0].SourceName, "FK_Orders_Customers");
  EXPECT_EQ(info.ForeignKeys[0].Columns, std::vector<std::string>{"customer_id"});
  EXPECT_EQ(info.ForeignKeys[0].RefTable, "Customers") << "resolved when the keys are made";
  // Index names are recorded in the shared name set, so later names are numbered around them.
  EXPECT_TRUE(names.Contains("orders_customer_id_placed_idx"));

  // The creator reads the table through the raw pointer held by table.Info, so table must outlive
  // it. BuildSql runs before the getters. Identity becomes GENERATED BY DEFAULT AS IDENTITY with
  // the carried seed and increment. The key is named orders_pkey. Only descending keys are marked
  // with DESC.
  TPostgresNativeTableCreator creator;
  creator.SetTableInfo(table.Info.get());
  creator.BuildSql();
  EXPECT_EQ(creator.GetCreateTableSql(),
            "CREATE TABLE \"public\".\"orders\" (\n"
            "  \"orderid\" integer GENERATED BY DEFAULT AS IDENTITY (START WITH 1000 INCREMENT BY "
            "10) NOT NULL,\n"
            "  \"customer_id\" integer NOT NULL,\n"
            "  \"customer_id_2\" varchar(10),\n"
            "  \"placed\" timestamp(6) DEFAULT CURRENT_TIMESTAMP NOT NULL,\n"
            "  \"total\" numeric(19,4) DEFAULT 0,\n"
            "  \"note\" text,\n"
            "  CONSTRAINT \"orders_pkey\" PRIMARY KEY (\"orderid\")\n"
            ")");
  EXPECT_EQ(creator.GetIndexSqls(),
            (std::vector<std::string>{
                "CREATE INDEX \"orders_customer_id_placed_idx\" ON \"public\".\"orders\" "
                "(\"customer_id\", \"placed\" DESC) INCLUDE (\"total\")",
                "CREATE UNIQUE INDEX \"orders_customer_id_2_key\" ON \"public\".\"orders\" "
                "(\"customer_id_2\") WHERE (\"customer_id_2\" IS NOT NULL)"}));
}

// Map throws one EQuillmoorError that names the source table and every refused column with its
// type, not just the first one found.
TEST(NativeTableMapper, ATypeWithoutAFaithfulFormIsRefusedNamingTheColumn) {
  TTableInfo info = OrdersTable();
  info.FieldTypes.SetValue("Note", "sql_variant");
  info.FieldTypes.SetValue("Total", "geography");
  TNativeNameSet names;
  try {
    TNativeTableMapper::Map(info, "public", "orders", names);
    // Reaching this line means Map returned instead of refusing the table.
    FAIL() << "mapped";
  } catch (const EQuillmoorError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find("dbo.Orders"), std::string::npos) << message;
    EXPECT_NE(message.find("Total (geography)"), std::string::npos) << message;
    EXPECT_NE(message.find("Note (sql_variant)"), std::string::npos) << message;
  }
}

// An identity on decimal(18,0) maps to bigint and stays an identity. At 38 digits the column stays
// numeric(38,0) and loses identity, and a warning names the column.
TEST(NativeTableMapper, IdentityOnATypePostgresCannotNumber) {
  TTableInfo info = OrdersTable();
  info.FieldTypes.SetValue("OrderID", "decimal(18,0)");
  TNativeNameSet names;
  TNativeTable small = TNativeTableMapper::Map(info, "s", "orders", names);
  EXPECT_EQ(small.Info->FieldTypes.Value("orderid"), "bigint") << "18 digits fit a bigint";
  EXPECT_TRUE(small.Info->Identity.BoolValue("orderid"));

  info.FieldTypes.SetValue("OrderID", "decimal(38,0)");
  TNativeTable wide = TNativeTableMapper::Map(info, "s", "orders", names);
  EXPECT_EQ(wide.Info->FieldTypes.Value("orderid"), "numeric(38,0)");
  EXPECT_FALSE(wide.Info->Identity.BoolValue("orderid"));
  bool warned = false;
  for (const std::string& w : wide.Warnings) warned |= w.find("orderid") != std::string::npos;
  EXPECT_TRUE(warned);
}

// Of the five checks, three are carried. Names SQL Server generated, flagged by systemNamed,
// become table_column_check. Chosen names are cleaned the usual way: "CK_Orders Total" becomes
// ck_orders_total. The case-sensitive collation makes LIKE use "~". The len() check and the
// disabled check are dropped, each with a warning. The rest keep their order.
TEST(NativeTableMapper, CarriesTheCheckConstraintsThatTranslate) {
  TTableInfo source = OrdersTable();
  source.Collations.SetValue("Customer-ID", "Latin1_General_CS_AS");
  auto check = [&](const std::string& name, const std::string& expression,
                   const std::string& column, bool systemNamed, bool disabled = false) {
    source.CheckConstraints.push_back(
        TCheckConstraintInfo{name, "", expression, column, systemNamed, disabled});
  };
  // The check's column is Customer-ID, which became customer_id_2, so its PostgreSQL name is
  // orders_customer_id_2_check.
  check("CK__Orders__Custo__1A2B3C4D", "([Customer-ID] like 'C[0-9][0-9]%')", "Customer-ID", true);
  check("CK_Orders Total", "([Total]>=(0) AND [Total]<(1000000) OR [Note] IS NULL)", "", false);
  check("CK_Orders_Note", "(len([Note])>(0))", "Note", false);
  check("CK_Orders_Old", "([Total]>(5))", "", false, true);
  check("CK__Orders__Custo__5E6F7A8B", "([Customer ID]<>(0))", "Customer ID", true);

  TNativeNameSet names;
  TNativeTable table = TNativeTableMapper::Map(source, "public", "orders", names);
  const std::vector<TCheckConstraintInfo>& checks = table.Info->CheckConstraints;
  ASSERT_EQ(checks.size(), 3u);
  // Names SQL Server made up become PostgreSQL's; chosen names keep their native form.
  EXPECT_EQ(checks[0].Name, "orders_customer_id_2_check");
  EXPECT_EQ(checks[0].SourceName, "CK__Orders__Custo__1A2B3C4D");
  EXPECT_EQ(checks[0].Expression, "(\"customer_id_2\" ~ '^C[0-9][0-9].*$')") << "a _CS collation";
  EXPECT_EQ(checks[1].Name, "ck_orders_total");
  EXPECT_EQ(checks[1].Expression,
            "(\"total\" >= (0) AND \"total\" < (1000000) OR \"note\" IS NULL)");
  EXPECT_EQ(checks[2].Name, "orders_customer_id_check");
  EXPECT_EQ(checks[2].Expression, "(\"customer_id\" <> (0))");

  // Only warnings mentioning CHECK are compared. The table also yields the default and
  // index-filter warnings from OrdersTable.
  std::vector<std::string> about;
  for (const std::string& warning : table.Warnings)
    if (warning.find("CHECK") != std::string::npos) about.push_back(warning);
  EXPECT_EQ(about, (std::vector<std::string>{
                       "table public.orders: CHECK constraint CK_Orders_Note is left out: its "
                       "expression (len([Note])>(0)) has no PostgreSQL translation",
                       "table public.orders: CHECK constraint CK_Orders_Old is left out: it is "
                       "disabled in the source"}));
}
