// The session kinds: registrations, error texts, shapes, and a session's file handling.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FileSizeLimit.h"
#include "TestServices.h"
#include "TestUserFolders.h"
#include "engine/UConvertSession.h"
#include "engine/UDBToDBSessionObjectFactory.h"
#include "engine/USessionManager.h"
#include "platform/UIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/URecentFileList.h"
#include "platform/UTextFile.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UItemMapColumnOptions.h"
#include "sessions/UItemMapOptions.h"
#include "sessions/UQuerySourceOptions.h"
#include "sessions/USourceSetOptions.h"
#include "sessions/UTableDestOptions.h"
#include "sessions/UTableSourceOptions.h"

namespace {

// Runs the action and returns the text of any std::exception it throws, or "(no error)" when it
// returns, so messages can be compared as strings; exceptions not derived from std::exception pass
// through.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

// IsSessionFile compares the extension with case, while GetConvertTypeByExt ignores case; an
// unknown extension gives an empty kind, and an unknown kind gives an empty file setting.
TEST(SessionFactory, ExtensionsAndFileSettings) {
  TDBToDBSessionObjectFactory factory;
  EXPECT_TRUE(factory.IsSessionFile("/x/orders.uld"));
  EXPECT_TRUE(factory.IsSessionFile("all.ula"));
  EXPECT_FALSE(factory.IsSessionFile("/x/ORDERS.ULD")) << "extensions compare case-sensitively";
  // A folder named like a session file does not count; only the file name at the end of the path
  // is checked.
  EXPECT_FALSE(factory.IsSessionFile("/x.uld/orders"));
  EXPECT_EQ(factory.GetConvertTypeByExt(".ULD"), "TableToTable");
  EXPECT_EQ(factory.GetConvertTypeByExt(".uls"), "TableSetToTable");
  EXPECT_EQ(factory.GetConvertTypeByExt(".xyz"), "");
  EXPECT_EQ(factory.GetSessionFileSetting("QueryToTable").FileFilter,
            "Import From Query Session(*.ulq)|*.ulq");
  EXPECT_EQ(factory.GetSessionFileSetting("Nothing").DefaultExt, "");
  EXPECT_EQ(TConvertSessionObjectFactory::GetItemsWord("TableSet"), "tables");
  EXPECT_FALSE(factory.ShowsNullIfColumn());
}

// The registries map a type and a class role to a class name; a missing type and a missing role
// fail with different messages, each naming both.
TEST(SessionFactory, ErrorTextsOfRegistriesAndShapes) {
  TDBToDBSessionObjectFactory factory;
  EXPECT_EQ(factory.GetSourceTypeClass("Table", "SourceOptions"), "TableSourceOptions");
  EXPECT_EQ(factory.GetSourceTypeClass("Table", "SourceUIPackage"), "ShowDataSourceUIPackage");
  EXPECT_EQ(factory.GetDestTypeClass("Table", "DestSetContainOptions"), "SchemaContainOptions");
  EXPECT_EQ(ErrorOf([&] { factory.GetSourceTypeClass("Xml", "SourceOptions"); }),
            "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error "
            "SourceType/ClassType: Xml/SourceOptions");
  EXPECT_EQ(ErrorOf([&] { factory.GetDestTypeClass("Table", "Nothing"); }),
            "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error "
            "DestType/ClassType: Table/Nothing");
  // A kind that cannot be resolved gives empty types: the 1-to-1 shape asks for an empty type.
  EXPECT_EQ(ErrorOf([&] { factory.NewSession(TConvertTypeOptions::CreateFromConvertType("")); }),
            "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error "
            "SourceType/ClassType: /SourceOptions");
  // No source set is built for a Table source with a TableSet destination; the message carries the
  // full DescribeTypes text, and no item map controller is named for this pair.
  TConvertTypeOptions destSetOnly;
  destSetOnly.SourceType = "Table";
  destSetOnly.DestType = "TableSet";
  EXPECT_EQ(ErrorOf([&] { factory.NewSourceSetOptions(destSetOnly); }),
            "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: "
            "ConvertType: , SourceType: Table, DestType: TableSet, SourceStoreType: ");
  EXPECT_EQ(factory.ItemMapControllerClassName(destSetOnly), "");
  // TableSet items have a Convert dialog but no Dest dialog.
  EXPECT_EQ(ErrorOf([&] { factory.WizardDlgClassName("TableSet", "Dest"); }),
            "Error ItemType/DlgType: TableSet/Dest");
  EXPECT_EQ(factory.WizardDlgClassName("TableSet", "Convert"), "TOutputAllDlg");
  // A Table destination and a Query source have no item map column options, and each request
  // throws with the type in its message.
  EXPECT_EQ(ErrorOf([&] { factory.NewItemMapDestColumnOptions("Table"); }),
            "TDBToDBSessionObjectFactory.NewItemMapDestColumnOptions Error DestType: Table");
  EXPECT_EQ(ErrorOf([&] { factory.NewItemMapSourceColumnOptions("Query"); }),
            "TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: Query");
}

// Every kind builds six option models; the shape decides the classes of the source set, the
// destination set and the item map, and the kind decides the default extension.
TEST(SessionFactory, EveryKindGetsTheOptionsOfItsShape) {
  TTestUserFolders folders;
  TDBToDBSessionObjectFactory factory;
  struct Case {
    std::string convertType, sourceSet, destSet, itemMap, ext;
  };
  const Case cases[] = {
      {"TableToTable", "T1ItemSourceSetOptions", "T1ItemDestSetOptions", "T1To1ItemMapOptions",
       "uld"},
      {"QueryToTable", "T1ItemSourceSetOptions", "T1ItemDestSetOptions", "T1To1ItemMapOptions",
       "ulq"},
      {"TableSetToTable", "TNItemSourceSetOptions", "T1ItemDestSetOptions", "TNTo1ItemMapOptions",
       "uls"},
      {"TableSetToTableSet", "TNItemSourceSetOptions", "TNItemDestSetOptions",
       "TNToNItemMapOptions", "ula"},
  };
  for (const Case& c : cases) {
    auto session = factory.NewSession(TConvertTypeOptions::CreateFromConvertType(c.convertType));
    ASSERT_EQ(session->ModelCount(), 6);
    EXPECT_EQ(session->SourceSetOptions()->ClassName(), c.sourceSet) << c.convertType;
    EXPECT_EQ(session->DestSetOptions()->ClassName(), c.destSet) << c.convertType;
    EXPECT_EQ(session->ItemMapOptions()->ClassName(), c.itemMap) << c.convertType;
    EXPECT_EQ(session->DefaultExt(), c.ext);
    EXPECT_EQ(session->SectionName, "Load");
    // A table destination always describes itself, so only an empty table set is blank.
    EXPECT_EQ(session->IsBlank(), session->ItemCount() == 0) << c.convertType;
  }
  auto query = factory.NewSession(TConvertTypeOptions::CreateFromConvertType("QueryToTable"));
  // The query kind's single source is a TQuerySourceOptions.
  EXPECT_EQ(query->SourceSetOptions()->Source().ClassName(), "TQuerySourceOptions");
}

TEST(SessionFactory, AFailedSaveLeavesThePreviousFileWhole) {
  TTestUserFolders folders;
  TDBToDBSessionObjectFactory factory;
  auto session = factory.NewSession(TConvertTypeOptions::CreateFromConvertType("QueryToTable"));
  auto& query = dynamic_cast<TQuerySourceOptions&>(session->SourceSetOptions()->Source());
  query.SetSql("select 1 as a");
  auto& dest = dynamic_cast<TTableDestOptions&>(session->DestSetOptions()->Dest());
  dest.SetSchema("public");
  dest.SetTable("a");
  std::string folder = MakeTestFolder("session");
  std::string file = folder + "/full.ulq";
  // The first save writes every option into the new file.
  session->SaveToFile(file);
  // The logon sections a batch file added stay through every save.
  TIniFile(file).WriteString("TargetDB", "Server", "db1");
  const std::string saved = ReadFileBytes(file);
  // The recent list of query sessions is captured now, so the test can check later that a failed
  // save adds nothing to it.
  TRecentFileList recent("Software\\Brennick\\Quillmoor\\QuerySessions");
  const std::vector<std::string> recentBefore = recent.Items();

  // The disk fills up while the new content, longer than the old, is written.
  query.SetSql("select 2 as a from t -- " + std::string(4000, 'x'));
  std::string error;
  {
    // The limit lies between the size of the saved file and that of the new content, which is over
    // 4000 bytes longer, so the save begins and then fails; the limit ends with the block.
    TFileSizeLimit full(saved.size() + 100);
    error = ErrorOf([&] { session->SaveToFile(file); });
  }
  // rfind at position 0 checks that the message starts with the fixed text and the quoted file
  // name.
  EXPECT_EQ(error.rfind("Cannot save the session file \"" + file + "\": ", 0), 0u) << error;
  // The file keeps its previous bytes and the recent list is unchanged, so the failed save left
  // nothing half written in place.
  EXPECT_EQ(ReadFileBytes(file), saved);
  EXPECT_EQ(recent.Items(), recentBefore);

  // With room again the save goes through; the file and its backup stay as private as it was.
  namespace fs = std::filesystem;
  // The file is first given owner-only permissions, to check that the rewritten file and its .bak
  // keep them.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  session->SaveToFile(file);
  // The backup holds the bytes from before this save, which are the ones the failed attempt kept.
  EXPECT_EQ(ReadFileBytes(file + ".bak"), saved);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(file + ".bak").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("Load", "Sql", ""), query.GetSql());
  // The TargetDB section written outside the session also survives the successful save.
  EXPECT_EQ(ini.ReadString("TargetDB", "Server", ""), "db1");
}

TEST(SessionFactory, SavingKeepsABackupAndTheRecentFile) {
  TTestUserFolders folders;
  TDBToDBSessionObjectFactory factory;
  auto session = factory.NewSession(TConvertTypeOptions::CreateFromConvertType("TableToTable"));
  auto& source = dynamic_cast<TTableSourceOptions&>(session->SourceSetOptions()->Source());
  source.SetSchema("dbo");
  source.SetTable("Orders");
  auto& dest = dynamic_cast<TTableDestOptions&>(session->DestSetOptions()->Dest());
  dest.SetSchema("public");
  dest.SetTable("orders");
  dest.SetLoadType("Append");
  session->MiscOptions()->ErrorsToAllow = 5;
  EXPECT_FALSE(session->IsBlank());
  // Describe joins the source and destination descriptions with CR LF; the DB part is empty
  // because no database is set.
  EXPECT_EQ(session->Describe(),
            "From : DB: , Table: dbo.Orders\r\nTo : DB: , Table: public.orders");

  std::string file = MakeTestFolder("session") + "/orders.uld";
  session->SaveToFile(file);
  std::string first = ReadFileBytes(file);
  // A first save into a new file writes every key of every option object, empty or zero where
  // nothing was set; Append is stored as LoadType=0, and no UpdateKey follows it.
  EXPECT_EQ(first,
            "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
            "SourceStoreType=\r\nColumns=\r\nSelectedColumnNames=\r\nMapColumns=0\r\n"
            "SourceSchema=dbo\r\nShowViews=0\r\nSourceTable=Orders\r\nDestSchema=public\r\n"
            "DestTable=orders\r\nLoadType=0\r\nSaveToSqlFile=\r\nSqlToSqlEncoding=\r\n"
            "DestFields=\r\nLoadRowsType=\r\nLoadRows=0\r\nSkipRows=0\r\nErrorsToAllow=5\r\n"
            "LogFile=\r\n");
  // There is no backup when there was no earlier file.
  EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
  EXPECT_EQ(session->FileName, file);
  EXPECT_EQ(session->GetTitle(), file);
  // The save stores the file name on the session, uses it as the title, and puts the file in the
  // recent list of table sessions.
  EXPECT_EQ(TRecentFileList("Software\\Brennick\\Quillmoor\\TableSessions").Items(),
            std::vector<std::string>{file});

  session->MiscOptions()->ErrorsToAllow = 6;
  session->SaveToFile(file);
  // The second save backs up the bytes of the first save.
  EXPECT_EQ(ReadFileBytes(file + ".bak"), first);
  session->MiscOptions()->ErrorsToAllow = 7;
  session->SaveToFile(file);
  EXPECT_NE(ReadFileBytes(file + ".bak").find("ErrorsToAllow=6"), std::string::npos)
      << "the second save replaces the backup";

  // A new name checked for writing (which leaves an empty file) gets no backup of that file.
  std::string checked = MakeTestFolder("session") + "/checked.uld";
  std::string message;
  // If the check fails, message carries the reason.
  ASSERT_TRUE(TSessionManager::CheckSessionFileName(checked, "uld", message)) << message;
  session->SaveToFile(checked);
  EXPECT_FALSE(std::filesystem::exists(checked + ".bak"));

  // The executor's dump: content only, into the section "Convert" when the kind has none.
  session->SectionName.clear();
  std::string dump = MakeTestFolder("session") + "/recent.uld";
  // SaveContent writes only the options; with the section name cleared, they go under [Convert] at
  // the start of the file, and no backup is made.
  session->SaveContent(dump);
  EXPECT_EQ(ReadFileBytes(dump).rfind("[Convert]", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dump + ".bak"));
}
