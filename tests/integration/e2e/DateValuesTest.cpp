// Date and time columns whose first rows are NULL, so that the source sample settles no format:
// every fraction digit and offset arrives, into an existing table and into a table the run
// creates, in both write modes and row by row. The created columns get their precision from the
// source's declaration. A target with fewer columns than its source gets each column's own format.
#include "E2eSupport.h"

namespace {

const char* const kDatesTable =
    "CREATE TABLE dbo.Dates (id int NOT NULL PRIMARY KEY, dt datetime NULL, dt2 datetime2(7) NULL, "
    "dto datetimeoffset(7) NULL, tm time(7) NULL, d date NULL, sdt smalldatetime NULL)";

const char* const kDatesRows =
    "INSERT INTO dbo.Dates VALUES "
    "(41, '2024-03-05T14:07:09.123', '2024-03-05T14:07:09.1234567', "
    "'2024-03-05T14:07:09.1234567-05:30', '14:07:09.1234567', '2024-03-05', "
    "'2024-03-05T14:07:00'), "
    "(42, '1753-01-01T00:00:00', '0001-01-01T00:00:00', '9999-12-31T23:59:59.9999999+14:00', "
    "'23:59:59.9999999', '0001-01-01', '2079-06-06T23:59:00')";

// What arrives, read as UTC texts (the offsets are part of the instant).
const TTextRows kDatesExpected = {
    {"41", "2024-03-05 14:07:09.123", "2024-03-05 14:07:09.123456", "2024-03-05 19:37:09.123456",
     "14:07:09.123456", "2024-03-05", "2024-03-05 14:07:00"},
    {"42", "1753-01-01 00:00:00", "0001-01-01 00:00:00", "9999-12-31 09:59:59.999999",
     "23:59:59.999999", "0001-01-01", "2079-06-06 23:59:00"},
};

std::string DatesReadBack(const std::string& table) {
  return "select id, dt::text, dt2::text, "
         "to_char(dto at time zone 'UTC', 'YYYY-MM-DD HH24:MI:SS.US'), tm::text, d::text, "
         "sdt::text from " +
         table + " where id > 40 order by id";
}

struct TDateCase {
  std::string Name;
  std::string WriteMode;
  std::string Session;  // "table": one table into an existing one; "set": tables to tables
  std::string LoadType;
};

void PrintTo(const TDateCase& c, std::ostream* out) { *out << c.Name; }

// The load type as a table-to-table session file stores it.
std::string LoadTypeNumber(const std::string& loadType) {
  return loadType == "Replace" ? "1" : loadType == "Upsert" ? "3" : "0";
}

class DateValuesTest : public E2eTest, public ::testing::WithParamInterface<TDateCase> {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    SourceExec(kDatesTable);
    std::string nulls;
    for (int id = 1; id <= 40; ++id) nulls += (id > 1 ? ", (" : "(") + std::to_string(id) + ")";
    SourceExec("INSERT INTO dbo.Dates (id) VALUES " + nulls);
    SourceExec(kDatesRows);
    // The subset case: the target lacks the source's date column "born", whose sample values
    // come before those of "created".
    SourceExec(
        "CREATE TABLE dbo.Born (id int NOT NULL PRIMARY KEY, born date NULL, "
        "created datetimeoffset(3) NULL)");
    SourceExec(
        "INSERT INTO dbo.Born VALUES (1, '2024-03-05', '2024-03-05T14:07:09.123-05:30'), "
        "(2, '1999-12-31', '2024-03-05T23:59:59.999+14:00')");
    // A row version becomes its eight bytes.
    SourceExec("CREATE TABLE dbo.Versions (id int NOT NULL PRIMARY KEY, rv rowversion)");
    SourceExec("INSERT INTO dbo.Versions (id) VALUES (1), (2)");
    TargetExec("create schema copy");
    TargetExec("create table copy.born (id integer primary key, created timestamptz)");
    WriteImportSettings({"WriteMode=" + GetParam().WriteMode});
  }
};

}  // namespace

TEST_P(DateValuesTest, EveryFractionAndOffsetArrives) {
  const TDateCase& c = GetParam();
  std::string datesTable;
  std::string session;
  if (c.Session == "table") {
    TargetExec(
        "create table copy.dates (id integer primary key, dt timestamp(3), "
        "dt2 timestamp(6), dto timestamptz(6), tm time(6), d date, sdt timestamp(0))");
    // A row of the key that Upsert updates.
    TargetExec("insert into copy.dates (id, dt) values (41, '2000-01-01')");
    session = WriteSession(
        "dates.uld",
        "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceStoreType=\n"
        "SourceSchema=dbo\nSourceTable=Dates\nDestSchema=copy\nDestTable=dates\nLoadType=" +
            LoadTypeNumber(c.LoadType) +
            "\nUpdateKey=id\nDestFields=id;;;|dt;;auto detect;|dt2;;auto detect;|"
            "dto;;auto detect;|tm;;auto detect;|d;;auto detect;|sdt;;auto detect;\n"
            "ErrorsToAllow=50\n");
    datesTable = "copy.dates";
  } else {
    session = WriteSession(
        "dates.ula",
        "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
        "SourceStoreType=\nSourceSchema=dbo\nShowViews=0\nSelectedItems=Dates,Born,Versions\n"
        "DestSchema=copy\nLoadType=" +
            c.LoadType +
            "\nTableMaps=-1;Dates;To Be Created|-1;Born;born|-1;Versions;To Be Created\n"
            "FieldsMaps=\nErrorsToAllow=50\n");
  }
  TQuillmoorRun run = Run({"session=" + session});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;

  if (c.Session == "set") {
    TTextRows created = TargetRows(
        "select table_name from information_schema.tables where table_schema = 'copy' and "
        "lower(table_name) = 'dates'");
    ASSERT_EQ(created.size(), 1u) << run.Log;
    datesTable = "copy.\"" + created[0][0] + "\"";
    // The precision of datetime2, datetimeoffset and time goes along (PostgreSQL keeps six
    // digits); the types stay date/time types rather than texts.
    EXPECT_EQ(TargetRows("select column_name, data_type, coalesce(datetime_precision, -1) "
                         "from information_schema.columns where table_schema = 'copy' and "
                         "table_name = '" +
                         created[0][0] +
                         "' and column_name <> 'id' "
                         "order by ordinal_position"),
              (TTextRows{{"dt", "timestamp without time zone", "6"},
                         {"dt2", "timestamp without time zone", "6"},
                         {"dto", "timestamp with time zone", "6"},
                         {"tm", "time without time zone", "6"},
                         {"d", "date", "0"},
                         {"sdt", "timestamp without time zone", "6"}}));
    // Each written column takes its own format, not that of the column at its position in
    // the source.
    EXPECT_EQ(TargetRows("select id, to_char(created at time zone 'UTC', "
                         "'YYYY-MM-DD HH24:MI:SS.MS') from copy.born order by id"),
              (TTextRows{{"1", "2024-03-05 19:37:09.123"}, {"2", "2024-03-05 09:59:59.999"}}))
        << run.Log;
    EXPECT_EQ(TargetRows("select data_type from information_schema.columns where "
                         "table_schema = 'copy' and column_name = 'rv'"),
              (TTextRows{{"bytea"}}));
    std::string report;
    EXPECT_TRUE(
        CopyMatches({"dbo.Versions=copy.Versions", "dbo.Dates=copy." + created[0][0]}, &report))
        << report;
  }
  EXPECT_EQ(TargetRows(DatesReadBack(datesTable)), kDatesExpected) << run.Log;
  EXPECT_EQ(TargetRows("select count(*), count(dt) + count(dt2) + count(dto) + count(tm) + "
                       "count(d) + count(sdt) from " +
                       datesTable + " where id <= 40"),
            (TTextRows{{"40", "0"}}))
      << "the NULL rows stay NULL";
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndTargets, DateValuesTest,
    ::testing::Values(TDateCase{"ValuesArrayIntoExisting", "values_array", "table", "Replace"},
                      TDateCase{"LoaderIntoExisting", "loader", "table", "Replace"},
                      TDateCase{"RowByRowUpsert", "values_array", "table", "Upsert"},
                      TDateCase{"ValuesArrayToBeCreated", "values_array", "set", "Replace"},
                      TDateCase{"LoaderToBeCreated", "loader", "set", "Replace"}),
    [](const auto& info) { return info.param.Name; });
