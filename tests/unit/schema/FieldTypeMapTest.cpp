// Column type translation between database kinds, and field types of query columns.
#include <gtest/gtest.h>

#include <fstream>

#include "TestUserFolders.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UUserFolders.h"
#include "schema/UDBFieldTypeMap.h"
#include "schema/UDBImportSettings.h"
#include "schema/UFieldKindTypeMap.h"

namespace {

// One row of a table-driven test: a source column type and the destination type it must become.
struct TTypeCase {
  const char* Source;
  const char* Expected;
};

// Builds a fresh map for each conversion. This matters because a map keeps its earlier selection
// when it is given an unknown kind, so a reused map could carry one case's kinds into the next.
std::string Convert(const char* sourceKind, const char* destKind, const std::string& type) {
  TDBFieldTypeMap map;
  map.SetSourceDBType(sourceKind);
  map.SetDestDBType(destKind);
  return map.ConvertType(type);
}

// A SQL Server destination whose connection reports the given full version text.
class TSqlServerDestMap : public TDBFieldTypeMap {
 public:
  // Parses the major version out of VersionText instead of asking a connection. That lets a test
  // pick the SQL Server release the destination reports. Changing VersionText between ConvertType
  // calls changes their result, so the version is read at each conversion.
  int GetSqlServerVersion() const override { return SqlServerMajorVersion(VersionText); }
  std::string VersionText;
};

}  // namespace

// Every type the SQL Server dictionary can describe, as the PostgreSQL column it becomes.
TEST(DBFieldTypeMap, SqlServerToPostgresTypeTable) {
  // Every integer size widens to bigint. decimal(18,0) also becomes bigint, but decimal(19,0)
  // keeps its type: eighteen digits are the limit here. Fraction digits above six are cut to six,
  // as in datetime2(7) becoming timestamp(6). An unusable length, such as char(0) or
  // nvarchar(abc), falls back to 255.
  const TTypeCase cases[] = {
      {"bigint", "bigint"},
      {"int", "bigint"},
      {"smallint", "bigint"},
      {"tinyint", "bigint"},
      {"bit", "boolean"},
      {"decimal(10,2)", "decimal(10,2)"},
      {"decimal(38,10)", "decimal(38,10)"},
      {"decimal(18,0)", "bigint"},
      {"decimal(19,0)", "decimal(19,0)"},
      {"numeric(18,0)", "numeric(18,0)"},
      {"numeric(12,4)", "numeric(12,4)"},
      {"money", "decimal"},
      {"smallmoney", "decimal"},
      {"float", "double precision"},  // SQL Server float holds double precision
      {"real", "real"},
      {"char(10)", "char(10)"},
      {"nchar(5)", "char(5)"},
      {"varchar(50)", "varchar(50)"},
      {"nvarchar(50)", "varchar(50)"},
      {"varchar(8000)", "varchar(8000)"},
      {"nvarchar(4000)", "varchar(4000)"},
      {"varchar(MAX)", "text"},
      {"nvarchar(MAX)", "text"},
      {"text", "text"},
      {"ntext", "text"},
      {"binary", "bytea"},
      {"varbinary(16)", "bytea"},
      {"varbinary(MAX)", "bytea"},
      {"image", "bytea"},
      {"date", "date"},
      {"datetime", "timestamp"},
      {"smalldatetime", "timestamp"},
      {"timestamp", "bytea"},  // the row version: eight bytes
      {"rowversion", "bytea"},
      {"uniqueidentifier", "varchar(255)"},
      {"sql_variant", "varchar(255)"},
      {"xml", "xml"},
      // Date/time types with fraction digits keep them, up to PostgreSQL's six.
      {"datetime2(7)", "timestamp(6)"},
      {"datetime2(3)", "timestamp(3)"},
      {"datetime2(0)", "timestamp(0)"},
      {"datetime2", "timestamp"},
      {"datetimeoffset(7)", "timestamptz(6)"},
      {"datetimeoffset(2)", "timestamptz(2)"},
      {"datetimeoffset", "timestamptz"},
      {"time(7)", "time(6)"},
      {"time(0)", "time(0)"},
      {"time", "time"},
      {"geography", "varchar(255)"},
      {"hierarchyid", "varchar(255)"},
      {"char(0)", "char(255)"},
      {"nvarchar(abc)", "varchar(255)"},
  };
  // Streaming the source type names the failing row, since one EXPECT covers the whole table.
  for (const TTypeCase& c : cases)
    EXPECT_EQ(Convert("MsSql", "Postgres", c.Source), c.Expected) << c.Source;
}

// The rules of the other kinds where they differ from the SQL Server to PostgreSQL road.
TEST(DBFieldTypeMap, OtherKindsRules) {
  struct TCase {
    const char* SourceKind;
    const char* DestKind;
    const char* Source;
    const char* Expected;
  };
  // Length thresholds differ by destination. For SQL Server, varchar(5000) becomes MAX while 4000
  // stays. SQLite turns 300 into text and keeps 100. Access turns 300 into longchar and keeps 200.
  // Oracle turns 3000 into clob and keeps 2000 as varchar2. "PostgreSQL" and "Postgres" are both
  // accepted as kind names.
  const TCase cases[] = {
      // PostgreSQL source
      {"PostgreSQL", "Postgres", "numeric(,)", "numeric"},
      {"PostgreSQL", "MsSql", "numeric(,)", "numeric"},
      {"PostgreSQL", "MsSql", "character varying(5000)", "nvarchar(MAX)"},
      {"PostgreSQL", "MsSql", "character varying(4000)", "nvarchar(4000)"},
      {"PostgreSQL", "MsSql", "integer", "int"},
      {"PostgreSQL", "MsSql", "boolean", "bit"},
      {"PostgreSQL", "MsSql", "bytea", "varbinary(MAX)"},
      {"PostgreSQL", "MsSql", "point", "varchar(255)"},
      // SQL Server destination: long varchar becomes MAX
      {"MsSql", "MsSql", "varchar(5000)", "varchar(MAX)"},
      {"MsSql", "MsSql", "varchar(4000)", "varchar(4000)"},
      {"MsSql", "MsSql", "varchar(MAX)", "varchar(MAX)"},
      // Oracle source
      {"Oracle", "Postgres", "number(10,0)", "bigint"},
      {"Oracle", "Postgres", "number(,)", "bigint"},
      {"Oracle", "Postgres", "number(10,2)", "decimal(10,2)"},
      {"Oracle", "Postgres", "timestamp(6)", "timestamp"},
      {"Oracle", "Postgres", "binary_float", "double precision"},
      // SQLite source: long varchar is a text, a short one keeps its length
      {"SQLite", "Postgres", "varchar(300)", "text"},
      {"SQLite", "Postgres", "varchar(100)", "varchar(100)"},
      {"SQLite", "Postgres", "integer", "bigint"},
      // MySQL source and destination
      {"MySQL", "Postgres", "enum", "varchar(255)"},
      {"MySQL", "Postgres", "float", "double precision"},
      {"MsSql", "MySQL", "varchar(30000)", "text"},
      {"MsSql", "MySQL", "time(7)", "time(6)"},
      // A destination type without fraction digits gets none.
      {"MsSql", "MsSql", "datetime2(7)", "datetime"},
      {"MsSql", "MsSql", "datetimeoffset(3)", "datetimeoffset(3)"},
      {"MsSql", "Oracle", "datetimeoffset(3)", "timestamp with time zone"},
      {"MsSql", "MySQL", "varchar(20000)", "varchar(20000)"},
      // Access, DB2 and Oracle destinations
      {"MsSql", "Access", "numeric(10,2)", "numeric"},
      {"MsSql", "Access", "varchar(300)", "longchar"},
      {"MsSql", "Access", "varchar(200)", "varchar(200)"},
      {"MsSql", "DB2", "varchar(5000)", "clob"},
      {"MsSql", "DB2", "nvarchar(100)", "vargraphic(100)"},
      {"MsSql", "Oracle", "nvarchar(3000)", "nclob"},
      {"MsSql", "Oracle", "varchar(3000)", "clob"},
      {"MsSql", "Oracle", "varchar(2000)", "varchar2(2000)"},
      {"MsSql", "Oracle", "bit", "number(1)"},
      {"MsSql", "DBF", "ntext", "memo"},
      {"DBF", "Postgres", "boolean", "boolean"},
  };
  // The message names the source kind, the type and the destination kind of any row that fails.
  for (const TCase& c : cases)
    EXPECT_EQ(Convert(c.SourceKind, c.DestKind, c.Source), c.Expected)
        << c.SourceKind << " " << c.Source << " -> " << c.DestKind;
}

// A major version of 8 has no MAX types. text becomes TEXT, bytea becomes IMAGE, and character
// varying(9000) becomes NTEXT, while a short varchar keeps nvarchar(100). Changing the version
// text to 15 on the same map then gives varchar(MAX).
TEST(DBFieldTypeMap, SqlServer2000DestinationHasNoMaxTypes) {
  TSqlServerDestMap map;
  map.SetSourceDBType("PostgreSQL");
  map.SetDestDBType("SQL Server");
  map.VersionText = "Microsoft SQL Server 8.00.2039";
  EXPECT_EQ(map.GetSqlServerVersion(), 8);
  EXPECT_EQ(map.ConvertType("text"), "TEXT");
  EXPECT_EQ(map.ConvertType("bytea"), "IMAGE");
  EXPECT_EQ(map.ConvertType("character varying(9000)"), "NTEXT");
  EXPECT_EQ(map.ConvertType("character varying(100)"), "nvarchar(100)");

  map.VersionText = "Microsoft SQL Server 15.00.2000";
  EXPECT_EQ(map.ConvertType("text"), "varchar(MAX)");
}

TEST(DBFieldTypeMap, SqlServerVersionText) {
  TDBFieldTypeMap map;
  // A map with no connection behind it reports version 12.
  EXPECT_EQ(map.GetSqlServerVersion(), 12);
  // Extra blanks before the version do not matter: 10.50.1600 gives 10.
  EXPECT_EQ(SqlServerMajorVersion("Microsoft SQL Server  10.50.1600"), 10);
  // The server's own @@version text names the release before the version.
  EXPECT_EQ(SqlServerMajorVersion("Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n\tSep"),
            15);
  EXPECT_EQ(SqlServerMajorVersion("Microsoft SQL Server  2000 - 8.00.2039 (Intel X86) \n"), 8);
  // Text with no dotted version, or text that is not a SQL Server version at all, throws instead
  // of returning a number.
  EXPECT_THROW(SqlServerMajorVersion("Microsoft SQL Server 2019 (RTM)"), EQuillmoorError);
  EXPECT_THROW(SqlServerMajorVersion("PostgreSQL 15.4"), EQuillmoorError);
}

// ConvertType returns an empty string until both a source and a destination kind are known. An
// unknown kind is ignored: Informix leaves Postgres selected, and Paradox leaves MsSql selected,
// so int still becomes bigint. A fresh map given only unknown or partial kinds converts to
// nothing.
TEST(DBFieldTypeMap, MissingMapsGiveNothingAndUnknownKindsKeepTheSelection) {
  TDBFieldTypeMap map;
  EXPECT_EQ(map.ConvertType("int"), "");
  map.SetSourceDBType("MsSql");
  EXPECT_EQ(map.ConvertType("int"), "");
  map.SetDestDBType("Postgres");
  map.SetDestDBType("Informix");  // unknown: PostgreSQL stays selected
  map.SetSourceDBType("Paradox");
  EXPECT_EQ(map.ConvertType("int"), "bigint");

  TDBFieldTypeMap fresh;
  fresh.SetSourceDBType("Paradox");
  fresh.SetDestDBType("Postgres");
  EXPECT_EQ(fresh.ConvertType("int"), "");
}

// ConvertTypes keeps the input column order. When both kind texts are equal, types are only
// completed: numeric(,) becomes numeric, and character varying() and character get 255.
// "PostgreSQL" against "Postgres" counts as two different kinds, so integer fully converts to
// bigint and character varying(20) becomes varchar(20).
TEST(DBFieldTypeMap, ConvertTypesKeepsOrderAndSameKindOnlyAdjusts) {
  TNameValueList pgColumns;
  pgColumns.Add("b", "numeric(,)");
  pgColumns.Add("a", "character varying()");
  pgColumns.Add("c", "character");
  pgColumns.Add("d", "integer");
  pgColumns.Add("e", "character varying(20)");

  TDBFieldTypeMap same;
  same.SetSourceDBType("Postgres");
  same.SetDestDBType("Postgres");
  TNameValueList expected;
  expected.Add("b", "numeric");
  expected.Add("a", "character varying(255)");
  expected.Add("c", "character(255)");
  expected.Add("d", "integer");
  expected.Add("e", "character varying(20)");
  EXPECT_EQ(same.ConvertTypes(pgColumns), expected);

  TDBFieldTypeMap across;
  across.SetSourceDBType("PostgreSQL");  // a different kind text converts, even of the same kind
  across.SetDestDBType("Postgres");
  TNameValueList converted = across.ConvertTypes(pgColumns);
  // ASSERT guards the indexed reads that follow.
  ASSERT_EQ(converted.Count(), 5u);
  EXPECT_EQ(converted[0], TNameValueList::TPair("b", "numeric"));
  EXPECT_EQ(converted[3], TNameValueList::TPair("d", "bigint"));
  EXPECT_EQ(converted[4], TNameValueList::TPair("e", "varchar(20)"));

  TNameValueList mysqlColumns;
  mysqlColumns.Add("kind", "enum('a','b')");
  TDBFieldTypeMap mysql;
  mysql.SetSourceDBType("MySQL");
  mysql.SetDestDBType("MySQL");
  EXPECT_EQ(mysql.ConvertTypes(mysqlColumns).Value("kind"), "varchar('a','b')");

  TNameValueList oracleColumns;
  oracleColumns.Add("n", "number(,)");
  TDBFieldTypeMap oracle;
  oracle.SetSourceDBType("Oracle");
  oracle.SetDestDBType("Oracle");
  // With Oracle on both sides, the empty precision of number(,) is simply dropped.
  EXPECT_EQ(oracle.ConvertTypes(oracleColumns).Value("n"), "number");

  TNameValueList msColumns;
  msColumns.Add("t", "nvarchar(MAX)");
  TSqlServerDestMap ms2000;
  ms2000.SetSourceDBType("MsSql");
  ms2000.SetDestDBType("MsSql");
  ms2000.VersionText = "Microsoft SQL Server 8.00";
  // Even with SQL Server on both sides, a version 8 destination turns nvarchar(MAX) into NTEXT.
  // The version rule applies without any cross-kind conversion.
  EXPECT_EQ(ms2000.ConvertTypes(msColumns).Value("t"), "NTEXT");
}

// Each conversion writes one info line in the form "class.method: source-kind type => dest-kind
// type".
TEST(DBFieldTypeMap, EveryConversionIsLogged) {
  TMemoryLogAppender appender;
  // The appender is registered globally but lives on the stack, so it is removed right after the
  // conversion and before it is destroyed.
  TLog::Global().AddAppender(&appender);
  Convert("MsSql", "Postgres", "nvarchar(50)");
  TLog::Global().RemoveAppender(&appender);
  EXPECT_NE(appender.GetText().find(
                "[info]\tTDBFieldTypeMap.ConvertType: MsSql nvarchar(50) => Postgres varchar(50)"),
            std::string::npos)
      << appender.GetText();
}

// Maps the field type of a query column to a column type for each destination kind. A field type
// the destination's table lacks, such as ftSmallint, or ftGuid outside SQL Server, falls back to
// that kind's default string type. The field type name is matched without regard to case (FTMEMO).
// DBF's default string length is 254.
TEST(FieldKindTypeMap, FieldTypesPerDestination) {
  struct TCase {
    const char* Kind;
    const char* FieldType;
    const char* Expected;
  };
  const TCase cases[] = {
      {"Postgres", "ftString", "varchar(255)"},
      {"Postgres", "ftInteger", "integer"},
      {"Postgres", "ftDateTime", "timestamp"},
      {"Postgres", "ftLargeint", "bigint"},
      {"Postgres", "ftMemo", "text"},
      {"Postgres", "ftBlob", "bytea"},
      {"Postgres", "ftBoolean", "boolean"},
      {"Postgres", "ftSmallint", "varchar(255)"},  // not in the table
      {"Postgres", "ftGuid", "varchar(255)"},      // SQL Server only
      {"SQL Server", "ftGuid", "uniqueidentifier"},
      {"SQL Server", "ftWideString", "nvarchar(255)"},
      {"SQL Server", "FTMEMO", "varchar(MAX)"},
      {"Oracle", "ftString", "varchar2(255)"},
      {"DBF", "ftString", "varchar(254)"},
  };
  // Settings are loaded once, before the maps that read the default field type are built.
  TTestUserFolders folders;
  TDBImportSettings::Load();
  for (const TCase& c : cases) {
    // A new map per case, so each row's destination kind stands alone.
    TFieldKindTypeMap map;
    map.SetDestDBType(c.Kind);
    EXPECT_EQ(map.ConvertFieldType(c.FieldType), c.Expected) << c.Kind << " " << c.FieldType;
  }
  // With no destination kind, or an unknown one, every field type converts to an empty string.
  TFieldKindTypeMap none;
  EXPECT_EQ(none.ConvertFieldType("ftString"), "");
  none.SetDestDBType("Informix");
  EXPECT_EQ(none.ConvertFieldType("ftString"), "");
}

// DefaultFieldType in the settings file replaces the type for ftString only; ftWideString keeps
// varchar(255). After the file is removed and settings reloaded, the same map gives varchar(255)
// again. The setting is therefore read at conversion time, not when the map is built.
TEST(FieldKindTypeMap, SettingsFileDefaultFieldTypeTakesStrings) {
  TTestUserFolders folders;
  {
    // The inner block closes the stream, so the file is complete before Load reads it.
    std::ofstream ini(GetAppDataFolder("Quillmoor") + "config.ini");
    ini << "[DBImport]\r\nDefaultFieldType=text\r\n";
  }
  TDBImportSettings::Load();
  TFieldKindTypeMap map;
  map.SetDestDBType("Postgres");
  EXPECT_EQ(map.ConvertFieldType("ftString"), "text");
  EXPECT_EQ(map.ConvertFieldType("ftWideString"), "varchar(255)");
  EXPECT_EQ(TDBImportSettings::DefaultFieldType(), "text");

  // Removing the file and loading again restores the built-in default for this map and for what
  // follows.
  std::remove((GetAppDataFolder("Quillmoor") + "config.ini").c_str());
  TDBImportSettings::Load();
  EXPECT_EQ(map.ConvertFieldType("ftString"), "varchar(255)");
}
