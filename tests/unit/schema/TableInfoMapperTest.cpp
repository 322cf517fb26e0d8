// Mapping a source table's description to the destination's: defaults, types, indexes, keys.
#include <gtest/gtest.h>

#include "TestDBFactories.h"
#include "schema/UTableInfoMapper.h"

namespace {

// A column of a source description.
struct TColumn {
  std::string Name, Type, Default;
  bool PrimaryKey = false;
  bool Identity = false;
};

// Unlike the creator tests, NotNull here follows PrimaryKey. Schema and table are fixed to
// dbo.Source, so the mapped names show they were replaced.
std::unique_ptr<TTableInfo> Describe(const std::vector<TColumn>& columns) {
  auto info = std::make_unique<TTableInfo>();
  info->Schema = "dbo";
  info->TableName = "Source";
  for (const TColumn& c : columns) {
    info->FieldNames.push_back(c.Name);
    info->FieldTypes.SetValue(c.Name, c.Type);
    info->NotNull.SetBoolValue(c.Name, c.PrimaryKey);
    info->Defaults.SetValue(c.Name, c.Default);
    if (c.PrimaryKey) info->PrimaryKey.SetBoolValue(c.Name, true);
    if (c.Identity) info->Identity.SetBoolValue(c.Name, true);
  }
  return info;
}

// The mapper has no source to read, so only MapTableInfo, which takes an already-read description,
// is used. The last two arguments become the mapped Schema and TableName.
std::unique_ptr<TTableInfo> MapDescription(std::unique_ptr<TTableInfo> info,
                                           const std::string& sourceKind,
                                           const std::string& destKind) {
  TTableInfoMapper mapper(nullptr);
  return mapper.MapTableInfo(std::move(info), sourceKind, destKind, "public", "target");
}

}  // namespace

// SimplifyDefaultValue strips the catalog's wrapping: outer brackets, an N prefix, surrounding
// quotes (with doubled quotes undoubled), and ::type casts outside quotes. NULL and nextval(...)
// give an empty string, while a quoted 'NULL' stays text. Only the outer brackets go, so ((1)+(2))
// keeps (1)+(2), and text without wrapping is returned unchanged.
TEST(TableInfoMapper, SimplifyDefaultValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"((0))", "0"},
      {"((-1.5))", "-1.5"},
      {"(getdate())", "getdate()"},
      {"(newid())", "newid()"},
      {"(N'none')", "none"},
      {"('O''Brien')", "O'Brien"},
      {"('a(b)c')", "a(b)c"},  // brackets inside a text stay
      {"(N'Nancy')", "Nancy"},
      {"nextval('orders_id_seq'::regclass)", ""},
      {"'abc'::character varying", "abc"},
      {"'a::b'::text", "a::b"},
      {"'subsequent'::text", "subsequent"},
      {"(NULL)", ""},
      {"NULL::character varying", ""},
      {"('NULL')", "NULL"},  // a text, not the keyword
      {"((1)+(2))", "(1)+(2)"},
      {"CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
      {"", ""},
  };
  for (const auto& [catalog, bare] : cases)
    EXPECT_EQ(TTableInfoMapper::SimplifyDefaultValue(catalog), bare) << catalog;
}

// Types change from int to bigint, datetime to timestamp, nvarchar(n) to varchar(n), bit to
// boolean, and nvarchar(MAX) to text. Defaults are only simplified here, so getdate() stays; the
// creator tests show it becoming now() when the create text is built.
TEST(TableInfoMapper, SqlServerTableToPostgres) {
  auto mapped = MapDescription(Describe({
                                   {"ID", "int", "", true, true},
                                   {"Created", "datetime", "(getdate())"},
                                   {"Qty", "int", "((0))"},
                                   {"Note", "nvarchar(100)", "(N'none')"},
                                   {"Flag", "bit", "((1))"},
                                   {"Spare", "int", "(NULL)"},
                                   {"Memo", "nvarchar(MAX)", ""},
                               }),
                               "MsSql", "Postgres");
  EXPECT_EQ(mapped->Schema, "public");
  EXPECT_EQ(mapped->TableName, "target");
  EXPECT_EQ(mapped->FieldNames,
            (std::vector<std::string>{"ID", "Created", "Qty", "Note", "Flag", "Spare", "Memo"}));
  EXPECT_EQ(mapped->FieldTypes.Text(","),
            "ID=bigint,Created=timestamp,Qty=bigint,Note=varchar(100),Flag=boolean,Spare=bigint,"
            "Memo=text");
  EXPECT_EQ(mapped->Defaults.Text(","),
            "ID=,Created=getdate(),Qty=0,Note=none,Flag=1,Spare=,Memo=");
  EXPECT_TRUE(mapped->PrimaryKey.BoolValue("ID"));
}

// Identity columns are added to the key beside the existing key columns. An identity numeric(18,0)
// becomes bigint, while a plain numeric(18,0) is kept.
TEST(TableInfoMapper, IdentityColumnsJoinThePrimaryKey) {
  auto info =
      Describe({{"Code", "nvarchar(10)", "", true}, {"Seq", "numeric(18,0)", "", false, true}});
  auto mapped = MapDescription(std::move(info), "MsSql", "Postgres");
  EXPECT_TRUE(mapped->PrimaryKey.BoolValue("Code"));
  EXPECT_TRUE(mapped->PrimaryKey.BoolValue("Seq"));
  EXPECT_EQ(mapped->FieldTypes.Value("Seq"), "bigint");  // identity numeric(18,0)

  auto plain = Describe({{"Amount", "numeric(18,0)", ""}});
  EXPECT_EQ(MapDescription(std::move(plain), "MsSql", "Postgres")->FieldTypes.Value("Amount"),
            "numeric(18,0)");
}

// Types are kept between the same kind, except numeric(,) with empty precision, which becomes
// numeric. The sequence default is dropped and the identity column becomes the key.
TEST(TableInfoMapper, SameKindKeepsTypesButSimplifiesDefaultsAndKeysIdentity) {
  auto mapped = MapDescription(Describe({
                                   {"id", "integer", "nextval('t_id_seq'::regclass)", false, true},
                                   {"amount", "numeric(,)", "'0'::numeric"},
                                   {"name", "character varying(20)", "'x'::character varying"},
                               }),
                               "Postgres", "Postgres");
  EXPECT_EQ(mapped->FieldTypes.Text(","), "id=integer,amount=numeric,name=character varying(20)");
  EXPECT_EQ(mapped->Defaults.Text(","), "id=,amount=0,name=x");
  EXPECT_TRUE(mapped->PrimaryKey.BoolValue("id"));
}

// MySQL b'1' gives 1 and "7" gives 7. SQLite boolean texts give 1 or 0. A nextval default without
// a cast is also dropped. This call names the source kind PostgreSQL where the others say
// Postgres.
TEST(TableInfoMapper, SourceKindDefaultRules) {
  auto mysql =
      MapDescription(Describe({{"on", "bit", "b'1'"}, {"n", "int", "\"7\""}}), "MySQL", "Postgres");
  EXPECT_EQ(mysql->Defaults.Text(","), "on=1,n=7");

  auto sqlite = MapDescription(Describe({{"b", "boolean", "'TRUE'"}, {"c", "boolean", "'no'"}}),
                               "SQLite", "Postgres");
  EXPECT_EQ(sqlite->Defaults.Text(","), "b=1,c=0");

  auto postgres =
      MapDescription(Describe({{"id", "integer", "nextval('s_seq')"}}), "PostgreSQL", "MsSql");
  EXPECT_EQ(postgres->Defaults.Value("id"), "");
}

// A precision above 31 becomes double, while 31 is kept as decimal. For MySQL, text maps to
// longtext and integer to int.
TEST(TableInfoMapper, DestinationKindRules) {
  // DB2 cannot hold decimal precision 32 and more.
  auto db2 = MapDescription(Describe({{"big", "decimal(34,2)", ""}, {"ok", "decimal(31,2)", ""}}),
                            "MsSql", "DB2");
  EXPECT_EQ(db2->FieldTypes.Text(","), "big=double,ok=decimal(31,2)");

  // MySQL: text and datetime columns take no default; several timestamps lose theirs.
  auto mysql = MapDescription(Describe({{"t", "text", "'x'::text"},
                                        {"a", "timestamp", "now()"},
                                        {"b", "timestamp", "now()"},
                                        {"n", "integer", "5"}}),
                              "Postgres", "MySQL");
  EXPECT_EQ(mysql->FieldTypes.Text(","), "t=longtext,a=timestamp,b=timestamp,n=int");
  EXPECT_EQ(mysql->Defaults.Text(","), "t=,a=,b=,n=5");
  auto mysqlDates = MapDescription(Describe({{"d", "datetime", "(getdate())"}}), "MsSql", "MySQL");
  EXPECT_EQ(mysqlDates->Defaults.Value("d"), "");
}

// The lambda builds a fresh description for each call, because MapDescription takes ownership of
// it.
TEST(TableInfoMapper, IndexesTheDestinationCannotBuildAreDropped) {
  auto withIndexes = [] {
    auto info = Describe(
        {{"id", "int", "", true}, {"body", "nvarchar(MAX)", ""}, {"code", "nvarchar(20)", ""}});
    info->IndexColumns.SetValue("ix_body", "body");
    info->IndexKinds.SetValue("ix_body", "NON_UNIQUE");
    info->IndexColumns.SetValue("ix_code", "code");
    info->IndexKinds.SetValue("ix_code", "UNIQUE");
    info->IndexColumns.SetValue("ix_both", "code,body");
    info->IndexKinds.SetValue("ix_both", "NON_UNIQUE");
    return info;
  };
  auto postgres = MapDescription(withIndexes(), "MsSql", "Postgres");
  // A PostgreSQL destination keeps every index, even one on the column that came from
  // nvarchar(MAX).
  EXPECT_EQ(postgres->IndexColumns.Text(","), "ix_body=body,ix_code=code,ix_both=code,body");

  // A SQL Server destination cannot index a (MAX) column.
  auto fromPostgres = withIndexes();
  fromPostgres->FieldTypes.SetValue("body", "text");
  // The text column becomes varchar(MAX), so every index holding it is dropped, including ix_both,
  // where it is the second column. Index kinds are dropped with their indexes, and the key columns
  // are left alone.
  auto sqlServer = MapDescription(std::move(fromPostgres), "Postgres", "MsSql");
  EXPECT_EQ(sqlServer->FieldTypes.Value("body"), "varchar(MAX)");
  EXPECT_EQ(sqlServer->IndexColumns.Text(","), "ix_code=code,ix_both=code,body");
  EXPECT_EQ(sqlServer->IndexKinds.Text(","), "ix_code=UNIQUE,ix_both=NON_UNIQUE");
  EXPECT_FALSE(sqlServer->PrimaryKey.BoolValue("body"));
  EXPECT_TRUE(sqlServer->PrimaryKey.BoolValue("id"));
}

// Map asks the source factory's dictionary for the source schema and table, then maps the
// description. Here the kinds are spelled "SQL Server" and "PostgreSQL", and nvarchar(40) still
// maps to varchar(40).
TEST(TableInfoMapper, MapReadsTheSourceDescription) {
  std::string asked;
  TStandInDBFactory source("MsSql");
  source.Dictionary.Describe = [&](const std::string& schema, const std::string& table) {
    asked = schema + "." + table;
    return Describe({{"Name", "nvarchar(40)", "('x')"}});
  };
  TTableInfoMapper mapper(&source);
  auto mapped = mapper.Map("SQL Server", "sales", "Orders", "PostgreSQL", "public", "orders");
  EXPECT_EQ(asked, "sales.Orders");
  EXPECT_EQ(mapped->Schema, "public");
  EXPECT_EQ(mapped->TableName, "orders");
  EXPECT_EQ(mapped->FieldTypes.Value("Name"), "varchar(40)");
  EXPECT_EQ(mapped->Defaults.Value("Name"), "x");
}
