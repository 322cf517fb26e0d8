// verify=1: after each item the copy is compared with what the item read, value by value, in both
// write modes. A clean copy passes; a value the target changes (a trigger) is found with its key
// and column, makes the item "Partly" and the exit code 6; a table that held rows before is
// verified by key, or by counts when it has no key; a row window verifies the rows it read.
#include "E2eSupport.h"

namespace {

const char* const Items =
    "CREATE TABLE dbo.Items (id int NOT NULL PRIMARY KEY, name nvarchar(50) NULL, "
    "price decimal(12,4) NULL, made datetime2(3) NULL, flag bit NULL, data varbinary(20) NULL, "
    "ratio float NULL)";

const char* const ItemsRows =
    "INSERT INTO dbo.Items VALUES "
    "(1, N'Anchor ⚓ 𝄞', 12.3400, '2024-02-29T12:34:56.789', 1, 0xCAFE, 0.1), "
    "(2, N'', NULL, NULL, 0, 0x, NULL), "
    "(3, NULL, -0.0001, '0001-01-01T00:00:00', NULL, NULL, -1e300), "
    "(4, N'plain', 99999999.9999, '9999-12-31T23:59:59.999', 1, 0x00FF, 2.5)";

std::string TableSession(const std::string& destTable, const std::string& loadType,
                         const std::string& extra = "") {
  return "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceStoreType=\n"
         "Columns=\nSelectedColumnNames=\nMapColumns=0\nSourceSchema=dbo\nShowViews=0\n"
         "SourceTable=Items\nDestSchema=public\nDestTable=" +
         destTable + "\nLoadType=" + loadType +
         "\nDestFields=id;;;|name;;;|price;;;|made;;auto detect;|flag;;;|data;;;|ratio;;;\n"
         "ErrorsToAllow=50\n" +
         extra;
}

class Verify : public E2eTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    WriteImportSettings({std::string("WriteMode=") + GetParam()});
    SourceExec(Items);
    SourceExec(ItemsRows);
    TargetExec(
        "create table public.items (id integer primary key, name varchar(50), "
        "price numeric(12,4), made timestamp(3), flag boolean, data bytea, ratio float8)");
  }
};

}  // namespace

TEST_P(Verify, ACleanCopyPassesAndATriggersChangeIsFound) {
  std::string session = WriteSession("items.uld", TableSession("items", "1"));
  TQuillmoorRun run = Run({"session=" + session, "verify=1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  EXPECT_NE(run.Log.find("items verified: 4 rows, every value equal"), std::string::npos)
      << run.Log;

  // The target changes one value on its way in: the copy is no longer the source's.
  TargetExec(
      "create function shout() returns trigger language plpgsql as $$ begin "
      "if new.id = 3 then new.price := new.price + 1; end if; return new; end $$");
  TargetExec("create trigger shout before insert on items for each row execute function shout()");
  run = Run({"session=" + session, "verify=1"});
  EXPECT_EQ(run.ExitCode, 6) << run.Log << run.Output;
  std::string difference =
      "public.items verification found a difference: source 4 rows, target 4 rows; first "
      "difference at "
      "key id=3, column price: source \"-0.0001\", target \"0.9999\"";
  EXPECT_NE(run.Log.find(difference), std::string::npos) << run.Log;
  // The item is "Partly", and the terminal hears why.
  EXPECT_NE(run.Output.find("quillmoor: items: Partly: " + difference), std::string::npos)
      << run.Output;
  EXPECT_NE(run.Output.find("(exit code 6)"), std::string::npos) << run.Output;

  // Without verify= the session's own key decides; verify=0 on the command line outranks it.
  std::string keyed = WriteSession("keyed.uld", TableSession("items", "1", "Verify=1\n"));
  run = Run({"session=" + keyed});
  EXPECT_EQ(run.ExitCode, 6) << run.Log;
  run = Run({"session=" + keyed, "verify=0"});
  EXPECT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_EQ(run.Log.find("verif"), std::string::npos) << run.Log;
}

TEST_P(Verify, RowsAddedToATableThatHeldRowsAreVerifiedByKeyOrByCount) {
  TargetExec("insert into items (id, name) values (100, 'there before')");
  std::string append = WriteSession("append.uld", TableSession("items", "0"));
  TQuillmoorRun run = Run({"session=" + append, "verify=1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  EXPECT_NE(run.Log.find("items verified by key: 4 rows, every value equal"), std::string::npos)
      << run.Log;

  // Upsert over rows one of which the target then holds differently.
  TargetExec("update items set name = 'changed' where id = 2");
  TargetExec(
      "create function keep_name() returns trigger language plpgsql as $$ begin "
      "if new.id = 2 then new.name := 'kept'; end if; return new; end $$");
  TargetExec(
      "create trigger keep_name before update on items for each row execute function "
      "keep_name()");
  std::string upsert = WriteSession("upsert.uld", TableSession("items", "3", "UpdateKey=id\n"));
  run = Run({"session=" + upsert, "verify=1"});
  EXPECT_EQ(run.ExitCode, 6) << run.Log << run.Output;
  EXPECT_NE(run.Log.find("first difference at key id=2, column name: source \"\", target \"kept\""),
            std::string::npos)
      << run.Log;

  // No key: the rows added are counted.
  TargetExec(
      "create table public.loose (id integer, name varchar(50), price numeric(12,4), "
      "made timestamp(3), flag boolean, data bytea, ratio float8)");
  TargetExec("insert into loose (id) values (7)");
  std::string loose = WriteSession("loose.uld", TableSession("loose", "0"));
  run = Run({"session=" + loose, "verify=1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  EXPECT_NE(run.Log.find("loose verified counts only (the table has no key to compare values by): "
                         "4 rows read, 4 rows added"),
            std::string::npos)
      << run.Log;
}

TEST_P(Verify, ARowWindowAndAQueryVerifyTheRowsTheyRead) {
  std::string window = WriteSession(
      "window.uld", TableSession("items", "1", "LoadRowsType=Part\nLoadRows=2\nSkipRows=1\n"));
  TQuillmoorRun run = Run({"session=" + window, "verify=1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  EXPECT_NE(run.Log.find("items verified: 2 rows, every value equal"), std::string::npos)
      << run.Log;

  std::string query = WriteSession(
      "query.ulq",
      "ConvertType=QueryToTable\nSourceType=Query\nDestType=Table\nSourceStoreType=\n"
      "Columns=\nSelectedColumnNames=\nMapColumns=0\n"
      "Sql=select id, upper(name) as name, price, made, flag, data, ratio from dbo.Items "
      "where id > 1\n"
      "DestSchema=public\nDestTable=items\nLoadType=1\n"
      "DestFields=id;;;|name;;;|price;;;|made;;auto detect;|flag;;;|data;;;|ratio;;;\n"
      "ErrorsToAllow=50\n");
  run = Run({"session=" + query, "verify=1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  EXPECT_NE(run.Log.find("items verified: 3 rows, every value equal"), std::string::npos)
      << run.Log;
}

TEST_P(Verify, EveryTableOfATableSetIsVerified) {
  SourceExec("CREATE TABLE dbo.Notes (id int NOT NULL PRIMARY KEY, body nvarchar(max) NULL)");
  SourceExec("INSERT INTO dbo.Notes VALUES (1, N'first'), (2, NULL)");
  TargetExec("create schema copy");
  WriteImportSettings({std::string("WriteMode=") + GetParam(), "Verify=1"});
  std::string session = WriteSession(
      "all.ula",
      "ConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceStoreType=\n"
      "SourceSchema=dbo\nShowViews=0\nSelectedItems=Items,Notes\n"
      "DestSchema=copy\nLoadType=Replace\n"
      "TableMaps=-1;Items;To Be Created|-1;Notes;To Be Created\nFieldsMaps=\nErrorsToAllow=50\n");
  // config.ini's Verify=1 asks for it; the session file has no key of its own.
  TQuillmoorRun run = Run({"session=" + session});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  EXPECT_NE(run.Log.find("copy.Items verified: 4 rows, every value equal"), std::string::npos)
      << run.Log;
  EXPECT_NE(run.Log.find("copy.Notes verified: 2 rows, every value equal"), std::string::npos)
      << run.Log;
}

INSTANTIATE_TEST_SUITE_P(WriteModes, Verify, ::testing::Values("values_array", "loader"));

namespace {

class VerifyMigration : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    SourceExec(Items);
    SourceExec(ItemsRows);
  }
  TQuillmoorRun Migrate(const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = LogonParams();
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return Run(arguments);
  }
};

}  // namespace

// migrate= runs every table as an item of its schema's session: each one is verified after its
// load.
TEST_F(VerifyMigration, EveryMigratedTableIsVerified) {
  TQuillmoorRun run = Migrate({"migrate=dbo", "verify=1"});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  EXPECT_NE(run.Log.find("public.items verified: 4 rows, every value equal"), std::string::npos)
      << run.Log;

  // Loaded again into the table it made, which now changes a value on its way in.
  TargetExec(
      "create function shout() returns trigger language plpgsql as $$ begin "
      "if new.id = 3 then new.name := 'changed'; end if; return new; end $$");
  TargetExec("create trigger shout before insert on items for each row execute function shout()");
  run = Migrate({"migrate=dbo", "verify=1", "if_exists=replace"});
  EXPECT_EQ(run.ExitCode, 6) << run.Log << run.Output;
  EXPECT_NE(run.Log.find("public.items verification found a difference: source 4 rows, target 4 "
                         "rows; first difference at key id=3, column name: source NULL, target "
                         "\"changed\""),
            std::string::npos)
      << run.Log;
  EXPECT_NE(run.Log.find("Migration result: Partly"), std::string::npos) << run.Log;
}
