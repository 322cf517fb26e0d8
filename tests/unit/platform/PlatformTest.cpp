// The per-user store, the user folders, text encodings and locale facts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "TestServices.h"
#include "TestUserFolders.h"
#include "platform/ULocaleFacts.h"
#include "platform/UPlatformError.h"
#include "platform/URecentFileList.h"
#include "platform/URegistry.h"
#include "platform/UTextFile.h"
#include "platform/UUserFolders.h"

// The store is registry.ini under the test's AppData folder. Key paths use backslashes and match
// without regard to case. A key made by CreateKey with no values is still listed, and GetKeyNames
// gives only direct children. DeleteKey removes a key with its subkeys and leaves its siblings.
TEST(Registry, ValuesKeysAndSubKeys) {
  TTestUserFolders folders;
  TRegistry registry;
  EXPECT_EQ(registry.DefaultStoreFile(), folders.AppData() + "/Brennick/registry.ini");
  EXPECT_FALSE(registry.KeyExists("Software\\Brennick\\Quillmoor"));
  registry.WriteString("Software\\Brennick\\Quillmoor", "NotShowLaunch", "-1");
  // Blanks at both ends and inner quotes must read back exactly.
  registry.WriteString("Software\\Brennick\\SqlServerList\\sa@db1", "Server", " quoted \"x\" ");
  registry.CreateKey("Software\\Brennick\\SqlServerList\\sa@db2");
  EXPECT_TRUE(registry.KeyExists("software\\brennick\\quillmoor"));
  EXPECT_EQ(registry.ReadString("Software\\Brennick\\Quillmoor", "NotShowLaunch"), "-1");
  EXPECT_EQ(registry.ReadString("Software\\Brennick\\SqlServerList\\sa@db1", "Server"),
            " quoted \"x\" ");
  EXPECT_EQ(registry.GetKeyNames("Software\\Brennick\\SqlServerList"),
            (std::vector<std::string>{"sa@db1", "sa@db2"}));
  EXPECT_EQ(registry.GetKeyNames("Software\\Brennick"),
            (std::vector<std::string>{"Quillmoor", "SqlServerList"}));
  registry.DeleteKey("Software\\Brennick\\SqlServerList");
  EXPECT_FALSE(registry.KeyExists("Software\\Brennick\\SqlServerList\\sa@db1"));
  EXPECT_TRUE(registry.KeyExists("Software\\Brennick\\Quillmoor"));

  // A missing value reads empty and is created empty.
  EXPECT_EQ(ReadRegString("Software\\Brennick\\Quillmoor", "Fresh"), "");
  EXPECT_TRUE(TRegistry().ValueExists("Software\\Brennick\\Quillmoor", "Fresh"));
}

// With room for 3, adding "/a.uld" again moves it to the front instead of duplicating it, and
// "/b.uld" drops off the end. Remove keeps the order of the rest.
TEST(Registry, RecentFileListKeepsNewestFirstWithoutDuplicates) {
  TTestUserFolders folders;
  TRecentFileList list("Software\\Brennick\\Quillmoor\\TableSessions", 3);
  for (const char* f : {"/a.uld", "/b.uld", "/c.uld", "/a.uld", "/d.uld"}) list.Add(f);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"/d.uld", "/a.uld", "/c.uld"}));
  list.Remove("/a.uld");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"/d.uld", "/c.uld"}));
}

// GetAppDataFolder returns the application folder with a trailing slash and creates it on disk.
TEST(UserFolders, AppDataAndDocumentsFollowTheEnvironment) {
  TTestUserFolders folders;
  EXPECT_EQ(GetAppDataFolder("Quillmoor"), folders.AppData() + "/Quillmoor/");
  EXPECT_TRUE(std::filesystem::is_directory(folders.AppData() + "/Quillmoor"));
  EXPECT_EQ(GetDocumentsFolder(), folders.Documents() + "/");

  // Without XDG_DOCUMENTS_DIR the user-dirs.dirs entry is used, with $HOME expanded.
  unsetenv("XDG_DOCUMENTS_DIR");
  // The file sits in the AppData folder, where the lookup reads it, and its comment line is
  // skipped.
  WriteTextFile(folders.AppData() + "/user-dirs.dirs",
                "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", TTextEncoding::Utf8, false);
  EXPECT_EQ(UserDocumentsFolder(), UserHomeFolder() + "/Dokumente");
}

TEST(UserFolders, FolderThatCannotBeCreatedNamesItself) {
  TTestUserFolders folders;
  std::string blocker = folders.Root() + "/file";
  WriteTextFile(blocker, "x", TTextEncoding::Utf8, false);
  setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
  try {
    GetAppDataFolder("Quillmoor");
    FAIL() << "expected an error";
  } catch (const EQuillmoorError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create \"" + blocker + "/Quillmoor\"");
  }
}

// Each encoding is written and its first bytes are checked: EF BB BF for UTF-8 with a mark, plain
// "a" without one, FF FE for UTF-16 LE and FE FF for BE. ReadTextFile returns the same UTF-8 text
// every time.
TEST(TextFile, EncodingsWithAndWithoutByteOrderMark) {
  const std::string text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\r\nz";  // a ä € 😀
  struct Case {
    TTextEncoding encoding;
    bool bom;
    std::string prefix;
  };
  for (const Case& c :
       {Case{TTextEncoding::Utf8, true, "\xEF\xBB\xBF"}, Case{TTextEncoding::Utf8, false, "a"},
        Case{TTextEncoding::Utf16LE, true, "\xFF\xFE"},
        Case{TTextEncoding::Utf16BE, true, "\xFE\xFF"}}) {
    std::string file = MakeTestFolder("text") + "/t.txt";
    WriteTextFile(file, text, c.encoding, c.bom);
    EXPECT_EQ(ReadFileBytes(file).substr(0, c.prefix.size()), c.prefix);
    EXPECT_EQ(ReadTextFile(file), text);
  }
  // Without a mark UTF-16 bytes are not guessed; the conversions still round-trip.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text, false), false), text);
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text, true), true), text);
  // 😀 lies beyond 16 bits, so it becomes the surrogate pair D83D DE00, written big-endian when the
  // flag is true.
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80", true), std::string("\xD8\x3D\xDE\x00", 4));
  // Utf8Length counts code points: a, ä, €, 😀, CR, LF and z make 7, although the text is 13 bytes.
  EXPECT_EQ(Utf8Length(text), 7u);
  EXPECT_THROW(ReadTextFile("/nonexistent/file.txt"), EInOutError);
}

// "C" gives English month names, AM/PM and a dot. An unknown locale name also falls back to a dot
// instead of failing.
TEST(LocaleFacts, CLocaleIsEnglishWithADot) {
  TLocaleFacts facts = LocaleFactsOf("C");
  EXPECT_EQ(facts.DecimalSeparator, ".");
  EXPECT_EQ(facts.ShortMonthNames[0], "Jan");
  EXPECT_EQ(facts.ShortMonthNames[11], "Dec");
  EXPECT_EQ(facts.TimeAMString, "AM");
  EXPECT_EQ(facts.TimePMString, "PM");
  EXPECT_EQ(LocaleFactsOf("no_SUCH.locale").DecimalSeparator, ".");
  EXPECT_FALSE(OperatingSystemText().empty());
}
