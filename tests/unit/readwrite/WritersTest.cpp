// Database writers without a database: the write mode by load type, the settings file's mode,
// descriptions, the factory's class look-up, and SQL script output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "StructBuilder.h"
#include "TestServices.h"
#include "TestUserFolders.h"
#include "dac/UUniConnection.h"
#include "dac/UUniLoader.h"
#include "database/UClassRegistry.h"
#include "database/postgres/UPostgresDBHelper.h"
#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"
#include "readers/UUniDBReader.h"
#include "writers/UDBConvertObjectFactory.h"
#include "writers/USqlCreator.h"
#include "writers/USqlWriter.h"
#include "writers/UWriteModeSetting.h"
#include "writers/postgres/UPostgresWriter.h"

// The mode depends on the load type, the second field's type and the settings mode; both texts
// match regardless of case ("REPLACE", "LOADER"). A blob forces one_by_one for Append unless
// loader is set, while Update is staged with or without blobs.
TEST(PostgresWriter, WriteModeFollowsTheLoadType) {
  struct Case {
    std::string loadType;
    TFieldType secondType;
    std::string settingsMode;
    std::string mode;
  };
  const Case cases[] = {
      {"Append", ftInteger, "", "values_array"},
      {"REPLACE", ftInteger, "", "values_array"},
      {"Update", ftInteger, "", "staged"},
      {"Update", ftBlob, "loader", "staged"},
      // Whether a table takes Upsert set-based is asked of the target; without one, row by row.
      {"Upsert", ftInteger, "loader", "one_by_one"},
      {"Append", ftBlob, "", "one_by_one"},
      {"Append", ftBlob, "loader", "loader"},
      {"Replace", ftInteger, "LOADER", "loader"},
  };
  for (const Case& c : cases) {
    // An empty settingsMode stands for the default "values_array". The override is global, so it
    // is reset with "" after the loop.
    TWriteModeSetting::Override(c.settingsMode.empty() ? "values_array" : c.settingsMode);
    auto s = MakeStruct({{"id", ftInteger}, {"v", c.secondType}}, c.loadType, "id");
    TPostgresWriter writer;
    writer.SetTableStruct(s.get());
    // SetWriteMode reads the load type and field types, so it runs after SetTableStruct.
    writer.SetWriteMode();
    EXPECT_EQ(writer.WriteMode(), c.mode) << c.loadType << " " << c.settingsMode;
    // In these cases failed-row text is available for every mode except one_by_one.
    EXPECT_EQ(writer.HasFailedRowText(), c.mode != "one_by_one");
  }
  TWriteModeSetting::Override("");
}

// The mode is read from Quillmoor/config.ini under the test AppData folder. An unknown value such
// as "bulk" and a missing file both fall back to "values_array", and Load is called again after
// each change.
TEST(PostgresWriter, SettingsFileChoosesTheAppendMode) {
  TTestUserFolders folders;
  std::filesystem::create_directories(folders.AppData() + "/Quillmoor");
  std::string config = folders.AppData() + "/Quillmoor/config.ini";
  // The temporary stream is flushed and closed at the end of the full expression, before Load
  // reads the file.
  std::ofstream(config) << "[DBImport]\r\nWriteMode=loader\r\n";
  TWriteModeSetting::Load();
  EXPECT_EQ(TWriteModeSetting::AppendWriteMode(), "loader");
  std::ofstream(config) << "[DBImport]\r\nWriteMode=bulk\r\n";
  TWriteModeSetting::Load();
  EXPECT_EQ(TWriteModeSetting::AppendWriteMode(), "values_array");
  std::filesystem::remove(config);
  TWriteModeSetting::Load();
  EXPECT_EQ(TWriteModeSetting::AppendWriteMode(), "values_array");
}

// GetInfo joins the class name and the description with CRLF. BeforeWork on a struct with no
// fields raises the user-facing error text.
TEST(PostgresWriter, DescriptionAndMissingFields) {
  auto s = MakeStruct({{"id", ftInteger}});
  s->TableName = "orders";
  TPostgresWriter writer;
  writer.SetTableStruct(s.get());
  EXPECT_EQ(writer.GetDesc(), "To Table: \"public\".\"orders\"");
  EXPECT_EQ(writer.GetInfo(),
            "DataWriter class TPostgresWriter\r\n Desc: To Table: \"public\".\"orders\"");
  auto empty = MakeStruct({});
  TPostgresWriter unprepared;
  unprepared.SetTableStruct(empty.get());
  try {
    unprepared.BeforeWork();
    FAIL() << "no error";
  } catch (const EQuillmoorError& e) {
    EXPECT_STREQ(e.what(), "FieldNames is not init.");
  }
}

// A part used out of order by our own code is a programming error, kept apart from the messages
// a user gets for their data and settings.
TEST(PostgresWriter, MisuseByTheCallerIsALogicError) {
  // Every lambda builds its own objects; each must throw std::logic_error, and an EQuillmoorError
  // counts as a failure.
  auto s = MakeStruct({{"id", ftInteger}});
  const std::pair<std::string, std::function<void()>> cases[] = {
      {"a value before the writer started",
       [&] {
         TPostgresWriter writer;
         writer.SetTableStruct(s.get());
         writer.SetValue(0, std::string("1"));
       }},
      {"statements without a table structure", [] { TSqlCreator().Prepare(); }},
      {"a loader finished before it opened", [] { TUniLoader().Finish(); }},
      {"a loader row before it opened", [] { TUniLoader().PostRow(); }},
  };
  // ADD_FAILURE rather than FAIL lets the remaining cases still run after one fails.
  for (const auto& [what, misuse] : cases) {
    try {
      misuse();
      ADD_FAILURE() << what << ": no error";
    } catch (const EQuillmoorError& e) {
      ADD_FAILURE() << what << ": reported as a user error: " << e.what();
    } catch (const std::logic_error&) {
    }
  }
}

// The factory picks the writer class from the connection kind, and a SQL Server reader reports a
// read buffer of 50.
TEST(DBConvertObjectFactory, CreatesTheKindsWriterAndChecksItsClass) {
  TUniConnection postgres("PostgreSQL");
  TDBConvertObjectFactory factory;
  factory.SetConnection(&postgres);
  EXPECT_EQ(factory.GetDBKind(), "Postgres");
  EXPECT_EQ(factory.CreateWriter()->ClassName(), "TPostgresWriter");
  TUniConnection sqlServer("SQL Server");
  factory.SetConnection(&sqlServer);
  EXPECT_EQ(factory.CreateWriter()->ClassName(), "TMsSqlWriter");
  EXPECT_EQ(factory.CreateReader()->GetReadBuffer(), 50);

  // The registration is global. It makes the "Odd" look-up find a helper class instead of a
  // writer, so the cast fails with the checked message.
  TClassRegistry::RegisterClass<TDBHelper, TPostgresDBHelper>("UOddWriter.TOddWriter");
  TUniConnection odd("Odd");
  factory.SetConnection(&odd);
  try {
    factory.CreateWriter();
    FAIL() << "no error";
  } catch (const EQuillmoorError& e) {
    EXPECT_STREQ(e.what(), "Cast Error: TObject to TDBWriter, Real type: TOddWriter");
  }
  // A kind with no matching class also throws.
  TUniConnection none("Nothing");
  factory.SetConnection(&none);
  EXPECT_THROW(factory.CreateWriter(), EQuillmoorError);
}

namespace {

// Drives a script writer in its call order: file, encoding and struct, then BeforeWork, then
// BeginRecord, SetValue for each given value and Write for every row, then AfterWork. It returns
// the file's raw bytes. A row may hold fewer values than the three columns, and "a" is the key.
std::string WriteScript(const std::string& loadType,
                        const std::vector<std::vector<TValueText>>& rows,
                        const std::string& encoding = "UTF-8") {
  auto s = MakeStruct({{"a", ftInteger}, {"d", ftDate, "YYYY-MM-DD"}, {"s", ftWideString}},
                      loadType, "a");
  std::string file = MakeTestFolder("sqlwriter") + "/out.sql";
  TSqlWriter writer;
  writer.SetFileName(file);
  writer.SetEncoding(encoding);
  writer.SetTableStruct(s.get());
  writer.BeforeWork();
  for (const auto& row : rows) {
    writer.BeginRecord();
    for (size_t i = 0; i < row.size(); ++i) writer.SetValue(static_cast<int>(i), row[i]);
    writer.Write();
  }
  writer.AfterWork();
  return ReadFileBytes(file);
}

}  // namespace

TEST(SqlWriter, InsertScript) {
  // The script opens with the SET line and each statement ends in " ;\r\n". The second row writes
  // NULL for the missing date and '' for the empty text, and the quote in "it's" is doubled.
  EXPECT_EQ(WriteScript("Append", {{"1", "2024-03-05", "it's"}, {"2", std::nullopt, ""}}),
            "SET standard_conforming_strings = on;\r\n"
            "insert into \"public\".\"t\" (\"a\",\"d\",\"s\") \r\n"
            "  values (1,to_timestamp('2024-03-05','YYYY-MM-DD'),'it''s') ;\r\n"
            "insert into \"public\".\"t\" (\"a\",\"d\",\"s\") \r\n"
            "  values (2,null,'') ;\r\n");
}

TEST(SqlWriter, ReplaceScriptStartsWithTheDelete) {
  // rfind with position 0 finds only a match at the start, so comparing with 0 checks that the
  // script begins with the delete.
  std::string script = WriteScript("Replace", {{"1", "2024-03-05", "x"}});
  EXPECT_EQ(script.rfind("SET standard_conforming_strings = on;\r\n"
                         "delete from \"public\".\"t\";\r\ninsert into",
                         0),
            0u)
      << script;
}

// The row has two values, so "s" is written as null in both the UPDATE's SET and the INSERT's
// SELECT.
TEST(SqlWriter, UpsertScriptAndAReaderWithFewerColumns) {
  // A value the reader does not have is NULL, not a marker left in the statement.
  EXPECT_EQ(WriteScript("Upsert", {{"7", "2024-03-05"}}),
            "SET standard_conforming_strings = on;\r\n"
            "WITH upsert AS (UPDATE \"public\".\"t\" SET "
            "\"d\"=to_timestamp('2024-03-05','YYYY-MM-DD'),\"s\"=null WHERE \"a\"=7 RETURNING "
            "*)\r\nINSERT INTO \"public\".\"t\" (\"a\",\"d\",\"s\") SELECT "
            "7,to_timestamp('2024-03-05','YYYY-MM-DD'),null WHERE NOT EXISTS (SELECT * FROM "
            "upsert);\r\n");
}
