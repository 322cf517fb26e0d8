// What becomes of values that look like something else, in every write mode (multi-row inserts,
// COPY, row by row, an SQL script run by psql): texts that read "null" and the null dates arrive
// as they are unless config.ini switches the null rules on; a text holding U+0000 is refused as a
// whole row, never cut; a backslash stays a backslash on a database whose
// standard_conforming_strings is off.
#include <filesystem>

#include "E2eSupport.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

struct TModeCase {
  std::string Name;
  std::string WriteMode;  // values_array or loader
  std::string LoadType;   // Upsert writes row by row
  bool Script;            // an SQL script file, run by psql afterwards
};

const TModeCase kModes[] = {
    {"ValuesArray", "values_array", "Replace", false},
    {"Loader", "loader", "Replace", false},
    {"RowByRow", "values_array", "Upsert", false},
    {"Script", "values_array", "Replace", true},
};

std::string TableSession(const std::string& table, const TModeCase& mode,
                         const std::string& destFields, const std::string& scriptFile) {
  return "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceStoreType=\n"
         "SourceSchema=dbo\nSourceTable=" +
         table + "\nDestSchema=public\nDestTable=" + LowerCase(table) +
         "\nLoadType=" + (mode.LoadType == "Upsert" ? "3" : "1") +
         "\nUpdateKey=id\nDestFields=" + destFields +
         "\nSaveToSqlFile=" + (mode.Script ? scriptFile : "") +
         "\nSqlToSqlEncoding=UTF-8\nErrorsToAllow=50\n";
}

class ValueRulesTest : public E2eTest {
 protected:
  // Runs the session in the mode; a script is then run by psql (statement by statement, as far
  // as it goes, when stopOnError is off). The run's exit code.
  int Convert(const std::string& table, const TModeCase& mode, const std::string& destFields,
              TQuillmoorRun* run = nullptr, bool stopOnError = true) {
    WriteImportSettings(Settings(mode));
    std::string script = Folder + "/" + mode.Name + ".sql";
    std::string session =
        WriteSession(table + ".uld", TableSession(table, mode, destFields, script));
    TQuillmoorRun result = Run({"session=" + session});
    if (run != nullptr) *run = result;
    if (mode.Script && std::filesystem::exists(script)) {
      TQuillmoorRun psql = RunPsqlScript(script, stopOnError);
      EXPECT_EQ(psql.ExitCode, 0) << psql.Output << ReadTextFile(script);
    }
    return result.ExitCode;
  }
  std::vector<std::string> Settings(const TModeCase& mode) const {
    std::vector<std::string> lines = {"WriteMode=" + mode.WriteMode};
    for (const std::string& line : ExtraSettings) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> ExtraSettings;
};

}  // namespace

TEST_F(ValueRulesTest, NullWordsAndNullDatesArriveAsTheyAreUnlessTheRulesAreOn) {
  SourceExec(
      "CREATE TABLE dbo.Words (id int NOT NULL PRIMARY KEY, t varchar(20) NULL, "
      "nt nvarchar(20) NULL, d date NULL, dt datetime NULL, dt2 datetime2(7) NULL, "
      "sdt smalldatetime NULL, dto datetimeoffset(7) NULL)");
  SourceExec(
      "INSERT INTO dbo.Words VALUES "
      "(1, 'null', N'(null)', '1900-01-01', '1900-01-01', '1900-01-01', '1900-01-01', "
      "'1900-01-01T00:00:00+00:00'), "
      "(2, 'NULL', N'keep', '1899-12-31', '1899-12-31', '1899-12-31', "
      "'1900-01-01T00:01:00', '1899-12-31T00:00:00-05:00'), "
      "(3, 'n/a', N'null', '2024-03-05', '2024-03-05T14:07:09.003', "
      "'2024-03-05T14:07:09.1234567', '2024-03-05T14:07:00', "
      "'2024-03-05T14:07:09.1234567+01:00')");
  const char* const target =
      "create table public.words (id integer primary key, t varchar(20), nt varchar(20), d date, "
      "dt timestamp(3), dt2 timestamp(6), sdt timestamp(0), dto timestamptz)";
  // "n/a" is the user's NULLIF text of t: it is NULL whatever the rules say.
  const std::string fields =
      "id;;;|t;;;n/a|nt;;;|d;;auto detect;|dt;;auto detect;|"
      "dt2;;auto detect;|sdt;;auto detect;|dto;;auto detect;";
  const std::string readBack =
      "select id, t, nt, d::text, dt::text, dt2::text, sdt::text, "
      "to_char(dto at time zone 'UTC', 'YYYY-MM-DD HH24:MI:SS.US') from public.words order by id";
  const std::string N = "<NULL>";
  const TTextRows asTheyAre = {
      {"1", "null", "(null)", "1900-01-01", "1900-01-01 00:00:00", "1900-01-01 00:00:00",
       "1900-01-01 00:00:00", "1900-01-01 00:00:00.000000"},
      {"2", "NULL", "keep", "1899-12-31", "1899-12-31 00:00:00", "1899-12-31 00:00:00",
       "1900-01-01 00:01:00", "1899-12-31 05:00:00.000000"},
      {"3", N, "null", "2024-03-05", "2024-03-05 14:07:09.003", "2024-03-05 14:07:09.123456",
       "2024-03-05 14:07:00", "2024-03-05 13:07:09.123456"}};
  // The rules: the words null and (null) (exactly so), the null dates of every date type at
  // midnight; not a time after midnight, nor a midnight at another offset.
  const TTextRows withRules = {
      {"1", N, N, N, N, N, N, N},
      {"2", "NULL", "keep", N, N, N, "1900-01-01 00:01:00", "1899-12-31 05:00:00.000000"},
      {"3", N, N, "2024-03-05", "2024-03-05 14:07:09.003", "2024-03-05 14:07:09.123456",
       "2024-03-05 14:07:00", "2024-03-05 13:07:09.123456"}};
  for (bool rulesOn : {false, true})
    for (const TModeCase& mode : kModes) {
      SCOPED_TRACE(mode.Name + (rulesOn ? " with NullTexts=1" : " by default"));
      TargetExec("drop table if exists public.words");
      TargetExec(target);
      ExtraSettings =
          rulesOn ? std::vector<std::string>{"NullTexts=1"} : std::vector<std::string>{};
      TQuillmoorRun run;
      ASSERT_EQ(Convert("Words", mode, fields, &run), 0) << run.Log;
      EXPECT_EQ(TargetRows(readBack), rulesOn ? withRules : asTheyAre) << run.Log;
    }
}

TEST_F(ValueRulesTest, ATextHoldingNulIsRefusedAsAWholeRowAndGoesToTheBadFile) {
  SourceExec(
      "CREATE TABLE dbo.Nul (id int NOT NULL PRIMARY KEY, name nvarchar(20) NULL, "
      "memo nvarchar(max) NULL)");
  SourceExec(
      "INSERT INTO dbo.Nul VALUES (1, N'before', N'a'), "
      "(2, N'ab' + NCHAR(0) + N'cd', N'x'), (3, N'ok', N'y' + NCHAR(0)), (4, N'after', N'z')");
  const std::string badFile = Folder + "/documents/Quillmoor/dbo.Nul_bad.csv";
  for (const TModeCase& mode : kModes) {
    SCOPED_TRACE(mode.Name);
    TargetExec("drop table if exists public.nul");
    TargetExec("create table public.nul (id integer primary key, name varchar(20), memo text)");
    std::filesystem::remove(badFile);
    TQuillmoorRun run;
    EXPECT_EQ(Convert("Nul", mode, "id;;;|name;;;|memo;;;", &run), 5) << run.Log;
    EXPECT_NE(run.Log.find("U+0000"), std::string::npos) << run.Log;
    // A script holds the good rows only; psql has written them.
    EXPECT_EQ(TargetRows("select id, name, memo from public.nul order by id"),
              (TTextRows{{"1", "before", "a"}, {"4", "after", "z"}}))
        << "the rows with U+0000 are refused whole, nothing cut; the others arrive";
    ASSERT_TRUE(std::filesystem::exists(badFile)) << run.Log;
    std::string bad = ReadTextFile(badFile);
    EXPECT_NE(bad.find(std::string("ab\0cd", 5)), std::string::npos) << "the value as it came";
    EXPECT_NE(bad.find(std::string("y\0", 2)), std::string::npos);
    EXPECT_EQ(bad.find("before"), std::string::npos);
  }
}

TEST_F(ValueRulesTest, ABackslashStaysABackslashWhereTheDatabaseReadsItAsAnEscape) {
  TargetExec("alter database " + TargetDB + " set standard_conforming_strings = off");
  SourceExec("CREATE TABLE dbo.Slash (id int NOT NULL PRIMARY KEY, t nvarchar(40) NULL)");
  // Row 3 is refused by the target (a check), so the loads are written again row by row with
  // their values inline.
  SourceExec(
      "INSERT INTO dbo.Slash VALUES (1, N'back\\slash'), (2, N'C:\\temp\\new\\x.txt'), "
      "(3, N'refused'), (4, N'end\\')");
  for (const TModeCase& mode : kModes) {
    SCOPED_TRACE(mode.Name);
    TargetExec("drop table if exists public.slash");
    TargetExec(
        "create table public.slash (id integer primary key, "
        "t varchar(40) check (t <> 'refused'))");
    TQuillmoorRun run;
    int exitCode = Convert("Slash", mode, "id;;;|t;;;", &run, false);
    if (mode.Script) {
      EXPECT_EQ(exitCode, 0) << run.Log;
      std::string script = ReadTextFile(Folder + "/" + mode.Name + ".sql");
      EXPECT_EQ(script.rfind("SET standard_conforming_strings = on;\r\n", 0), 0u) << script;
    } else {
      EXPECT_EQ(exitCode, 5) << run.Log;
    }
    EXPECT_EQ(TargetRows("select id, t from public.slash order by id"),
              (TTextRows{{"1", "back\\slash"}, {"2", "C:\\temp\\new\\x.txt"}, {"4", "end\\"}}))
        << run.Log;
  }
}

TEST_F(ValueRulesTest, AWideTableFitsItsInsertsUnderTheParameterLimit) {
  // 700 columns: 100 rows of them would be 70,000 parameters in one insert.
  const int columns = 700, rows = 100;
  std::string sourceColumns = "id int NOT NULL PRIMARY KEY",
              targetColumns = "id integer primary key";
  std::string fields = "id;;;", values = "n";
  for (int c = 1; c < columns; ++c) {
    std::string name = "c" + std::to_string(c);
    sourceColumns += ", " + name + " int NULL";
    targetColumns += ", " + name + " integer";
    fields += "|" + name + ";;;";
    values += ", n * 1000 + " + std::to_string(c);
  }
  SourceExec("CREATE TABLE dbo.Wide (" + sourceColumns + ")");
  SourceExec("CREATE TABLE dbo.Numbers (n int NOT NULL)");
  std::string numbers;
  for (int n = 1; n <= rows; ++n) numbers += (n > 1 ? ",(" : "(") + std::to_string(n) + ")";
  SourceExec("INSERT INTO dbo.Numbers VALUES " + numbers);
  SourceExec("INSERT INTO dbo.Wide SELECT " + values + " FROM dbo.Numbers");
  for (const TModeCase& mode : {kModes[0], kModes[1]}) {
    SCOPED_TRACE(mode.Name);
    TargetExec("drop table if exists public.wide");
    TargetExec("create table public.wide (" + targetColumns + ")");
    TQuillmoorRun run;
    ASSERT_EQ(Convert("Wide", mode, fields, &run), 0) << run.Log;
    EXPECT_EQ(TargetRows("select count(*), sum(c1), sum(c699), min(c350), max(c350) "
                         "from public.wide"),
              (TTextRows{{"100", "5050100", "5119900", "1350", "100350"}}));
  }
}
