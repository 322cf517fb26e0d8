// Table and column names holding quotes, brackets and statement separators, on both sides, through
// every session kind saved by the session objects and run headless from the file, in both write
// modes: the rows arrive and nothing of a name ever runs as SQL (a "victim" table on each side
// survives).
#include <filesystem>
#include <fstream>
#include <functional>

#include "E2eSupport.h"
#include "TestUserFolders.h"
#include "engine/UConvertSession.h"
#include "engine/UDBToDBSessionObjectFactory.h"
#include "platform/UTextFile.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestSetContainOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UItemMapOptions.h"
#include "sessions/UQuerySourceOptions.h"
#include "sessions/USourceItemsOptions.h"
#include "sessions/USourceSchemaOptions.h"
#include "sessions/USourceSetChoiceOptions.h"
#include "sessions/USourceSetOptions.h"
#include "sessions/UTableDestOptions.h"
#include "sessions/UTableSourceOptions.h"

namespace {

// The SQL Server spelling in SetUp doubles the closing bracket, dbo.[we"ird]]name;x], because
// inside T-SQL brackets ]] stands for one ].
const std::string SourceTable = "we\"ird]name;x";
// A second source table whose name closes a bracket and carries a drop of dbo.victim, so quoting
// it wrongly anywhere would run that drop, which ExpectVictimsSurvive would catch.
const std::string SourceInjection = "s]; drop table dbo.victim; --";
// The destination table in PostgreSQL; inside a double-quoted identifier a doubled quote stands
// for one, which gives the spelling used in TargetRowsSql and SetUp.
const std::string DestTable = "t\"; drop table victim; --";
// The column name on both sides: [v"al]]ue] on SQL Server and "v""al]ue" on PostgreSQL.
const std::string Column = "v\"al]ue";
// Reads the destination by its exact quoted names, so the rows only match if the program wrote to
// that very table and column.
const std::string TargetRowsSql =
    "select id, \"v\"\"al]ue\" from public.\"t\"\"; drop table victim; --\" order by id";

using TFill = std::function<void(TConvertSession&)>;

// The reference dynamic_cast throws std::bad_cast unless the session's destination is a single
// table, so only table-destination sessions may call this; Upsert also gets id as its update key.
void TableDest(TConvertSession& session, const std::string& loadType) {
  auto& dest = dynamic_cast<TTableDestOptions&>(session.DestSetOptions()->Dest());
  dest.SetSchema("public");
  dest.SetTable(DestTable);
  dest.SetLoadType(loadType);
  if (loadType == "Upsert") dest.SetUpdateKey("id");
  dest.AddFieldAsIs({"id", "", "", false});
  dest.AddFieldAsIs({Column, "", "", false});
}

void TableSource(TConvertSession& session) {
  auto& source = dynamic_cast<TTableSourceOptions&>(session.SourceSetOptions()->Source());
  source.SetSchema("dbo");
  source.SetTable(SourceTable);
}

// Selects both source tables in schema dbo, the injection one included, then also fills the
// single-table source options through TableSource.
void ChosenTables(TConvertSession& session) {
  auto& set = dynamic_cast<TNItemSourceSetOptions&>(*session.SourceSetOptions());
  auto& choice = dynamic_cast<TSchemaChoiceOptions&>(*set.ChoiceOptions);
  choice.SchemaOptions().SourceSchema = "dbo";
  choice.ItemsOptions().SelectedItems = {SourceTable, SourceInjection};
  TableSource(session);
}

// File names the saved session under Folder, ConvertType goes to CreateFromConvertType, and Fill
// sets the session up before it is saved.
struct TNamesCase {
  std::string File, ConvertType;
  TFill Fill;
  TTextRows Rows;  // of the destination table afterwards
};

// The rows of SourceTable as SetUp inserts them; row 3 holds NULL, which reads back as <NULL>.
const TTextRows WeirdRows = {{"1", "a;b"}, {"2", "\"q\"]"}, {"3", "<NULL>"}};

// Each case starts from target rows 1 'before' and 99 'old', so Replace leaves only source rows:
// 'before' becomes 'a;b' and 99 goes. both adds the injection table's rows 11 and 12 for the case
// that loads both tables into one.
std::vector<TNamesCase> Cases() {
  TTextRows both = WeirdRows;
  both.push_back({"11", "x"});
  both.push_back({"12", "y"});
  return {
      {"replace.uld", "TableToTable",
       [](TConvertSession& s) {
         TableSource(s);
         TableDest(s, "Replace");
       },
       WeirdRows},
      // Upsert rewrites row 1 (the target's own row 99 stays) and inserts the others.
      {"upsert.uld",
       "TableToTable",
       [](TConvertSession& s) {
         TableSource(s);
         TableDest(s, "Upsert");
       },
       {{"1", "a;b"}, {"2", "\"q\"]"}, {"3", "<NULL>"}, {"99", "old"}}},
      {"query.ulq",
       "QueryToTable",
       [](TConvertSession& s) {
         // The query spells both names bracket-escaped by itself; id < 3 keeps only rows 1 and 2.
         dynamic_cast<TQuerySourceOptions&>(s.SourceSetOptions()->Source())
             .SetSql("select id, [v\"al]]ue] from dbo.[we\"ird]]name;x] where id < 3");
         TableDest(s, "Replace");
       },
       {{"1", "a;b"}, {"2", "\"q\"]"}}},
      {"similar.uls", "TableSetToTable",
       [](TConvertSession& s) {
         ChosenTables(s);
         TableDest(s, "Replace");
       },
       both},
      {"all.ula", "TableSetToTableSet",
       [](TConvertSession& s) {
         ChosenTables(s);
         auto& set = dynamic_cast<TNItemDestSetOptions&>(*s.DestSetOptions());
         auto& container = dynamic_cast<TSchemaContainOptions&>(*set.ContainOptions);
         container.SetDestSchema("public");
         container.SetLoadType("Replace");
         // The odd-named table goes to the existing DestTable, while the injection table is mapped
         // to To Be Created; the test body checks that it arrives under its own source name.
         dynamic_cast<TNToNItemMapOptions&>(*s.ItemMapOptions()).Items = {
             {true, SourceTable, DestTable}, {true, SourceInjection, "To Be Created"}};
       },
       WeirdRows},
  };
}

// The parameter is the WriteMode written to config.ini, so every case runs once per write mode.
class NamesTest : public E2eTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    // Returning early keeps the table setup from running when the base setup skipped or failed.
    if (IsSkipped() || HasFailure()) return;
    std::filesystem::create_directories(Folder + "/config/Quillmoor");
    // A [DBImport] section with CRLF line ends carries the write mode under test to the headless
    // run.
    std::ofstream(Folder + "/config/Quillmoor/config.ini", std::ios::binary)
        << "[DBImport]\r\nWriteMode=" << GetParam() << "\r\n";
    // One row in a victim table on each side; ExpectVictimsSurvive expects a count of 1
    // afterwards, so a drop carried by any name would show.
    SourceExec("CREATE TABLE dbo.victim (x int NULL)");
    SourceExec("INSERT INTO dbo.victim VALUES (1)");
    SourceExec(
        "CREATE TABLE dbo.[we\"ird]]name;x] (id int NOT NULL PRIMARY KEY, "
        "[v\"al]]ue] nvarchar(50) NULL)");
    SourceExec("INSERT INTO dbo.[we\"ird]]name;x] VALUES (1, N'a;b'), (2, N'\"q\"]'), (3, NULL)");
    SourceExec(
        "CREATE TABLE dbo.[s]]; drop table dbo.victim; --] (id int NOT NULL, "
        "[v\"al]]ue] nvarchar(50) NULL)");
    SourceExec("INSERT INTO dbo.[s]]; drop table dbo.victim; --] VALUES (11, N'x'), (12, N'y')");
    TargetExec("create table public.victim (x int)");
    TargetExec("insert into public.victim values (1)");
    // Only DestTable is made on the target; the table for SourceInjection is left for the all.ula
    // case to create.
    TargetExec(
        "create table public.\"t\"\"; drop table victim; --\" (id integer primary key, "
        "\"v\"\"al]ue\" varchar(50))");
  }

  // The session as the program saves it: built with its session objects, written by SaveToFile.
  std::string SaveSession(const TNamesCase& c) {
    TTestUserFolders folders;  // saving remembers the file among the recent sessions
    TDBToDBSessionObjectFactory factory;
    auto session = factory.NewSession(TConvertTypeOptions::CreateFromConvertType(c.ConvertType));
    c.Fill(*session);
    std::string file = Folder + "/" + c.File;
    session->SaveToFile(file);
    // Logon sections with both servers' passwords go into the saved file before it is run.
    AddLogonSections(file, Tds.Password, Pg.Password);
    return file;
  }

  void ExpectVictimsSurvive(const std::string& context) {
    // A dropped victim table could not give the count 1 on either side.
    EXPECT_EQ(SourceRows("SELECT count(*) FROM dbo.victim"), (TTextRows{{"1"}})) << context;
    EXPECT_EQ(TargetRows("select count(*) from public.victim"), (TTextRows{{"1"}})) << context;
  }
};

}  // namespace

TEST_P(NamesTest, EverySessionKindCarriesTheNames) {
  // The cases share the target table and run in list order; all.ula comes last, and the checks
  // after the loop rely on the table it created.
  for (const TNamesCase& c : Cases()) {
    SCOPED_TRACE(c.File + " " + GetParam());
    TargetExec("delete from public.\"t\"\"; drop table victim; --\"");
    TargetExec(
        "insert into public.\"t\"\"; drop table victim; --\" values (1, 'before'), (99, 'old')");
    std::string file = SaveSession(c);
    TQuillmoorRun run = Run({"session=" + file});
    // On failure the saved session file is printed with the log and output, so a wrongly saved
    // name can be seen.
    EXPECT_EQ(run.ExitCode, 0) << ReadTextFile(file) << run.Log << run.Output;
    EXPECT_EQ(TargetRows(TargetRowsSql), c.Rows) << run.Log;
    ExpectVictimsSurvive(run.Log);
  }
  // The tables-to-tables session created the second table under the source's own name; a second
  // run finds it by that name and replaces its rows.
  const std::string created =
      "select id, \"v\"\"al]ue\" from public.\"" + SourceInjection + "\" order by id";
  EXPECT_EQ(TargetRows(created), (TTextRows{{"11", "x"}, {"12", "y"}}));
  // Rerunning all.ula: the created table now exists, and with Replace its rows are still exactly
  // 11 and 12, not doubled.
  TQuillmoorRun again = Run({"session=" + Folder + "/all.ula"});
  EXPECT_EQ(again.ExitCode, 0) << again.Log << again.Output;
  EXPECT_EQ(TargetRows(created), (TTextRows{{"11", "x"}, {"12", "y"}})) << again.Log;
  ExpectVictimsSurvive(again.Log);
}

// Each write mode becomes its own test, named after its value.
INSTANTIATE_TEST_SUITE_P(BothWriteModes, NamesTest, ::testing::Values("values_array", "loader"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });
