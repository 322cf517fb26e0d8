// The private-profile rules of the INI file: a table of edits applied to a starting file, each
// with the exact file that must result, plus the reading rules.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "FileSizeLimit.h"
#include "TestServices.h"
#include "platform/UIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"

namespace {

// Writes the bytes in binary mode so CR LF and LF stay exactly as given. The ofstream truncates,
// so it replaces any earlier case's file of that name.
std::string WriteFile(const std::string& name, const std::string& bytes) {
  std::string file = MakeTestFolder("ini") + "/" + name;
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

}  // namespace

// Each case writes one value into a file that starts as `before` and compares the whole file byte
// for byte. Section and key names match without regard to case, and the file keeps its own
// spelling. A new key goes after the section's last non-blank line and a missing section is
// appended at the end. Every line is rewritten with CR LF but otherwise kept, and only the first
// of duplicate keys changes.
TEST(IniFile, WritingKeepsThePrivateProfileRules) {
  struct Case {
    const char* what;
    std::string before;
    std::string section, key, value;
    std::string after;
  };
  const Case cases[] = {
      {"new file gets section and key", "", "Load", "A", "1", "[Load]\r\nA=1\r\n"},
      {"value replaced in place, key keeps its spelling", "[Load]\r\nconverttype=x\r\nB=2\r\n",
       "LOAD", "ConvertType", "TableToTable", "[Load]\r\nconverttype=TableToTable\r\nB=2\r\n"},
      {"new key goes after the section's last line, before blank lines",
       "[Load]\r\nA=1\r\n\r\n[Other]\r\nX=9\r\n", "Load", "B", "2",
       "[Load]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nX=9\r\n"},
      {"missing section appended at the end", "[Load]\r\nA=1\r\n", "SourceDB", "Server", "s1",
       "[Load]\r\nA=1\r\n[SourceDB]\r\nServer=s1\r\n"},
      {"LF-only file rewritten with CR LF, other lines untouched",
       "; comment\n[Load]\nA = 1 \nB=2\n", "Load", "B", "3",
       "; comment\r\n[Load]\r\nA = 1 \r\nB=3\r\n"},
      {"only the first of duplicate keys is replaced", "[Load]\r\nA=1\r\nA=2\r\n", "Load", "A", "9",
       "[Load]\r\nA=9\r\nA=2\r\n"},
      {"blanks around section names", "[ Load ]\r\nA=1\r\n", "load", "A", "2",
       "[ Load ]\r\nA=2\r\n"},
      {"empty value", "[Load]\r\nA=1\r\n", "Load", "A", "", "[Load]\r\nA=\r\n"},
  };
  for (const Case& c : cases) {
    std::string file = WriteFile("case.ini", c.before);
    TIniFile ini(file);
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ReadFileBytes(file), c.after) << c.what;
  }
}

// Reading trims blanks around the key and the value, then drops one matching pair of double or
// single quotes. An unmatched or lone quote stays. "s" finds [S] and "K" finds k, and only the
// first "=" splits key from value.
TEST(IniFile, ReadingTrimsBlanksAndOnePairOfQuotes) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {"K=  padded  ", "padded"},
      {"K=\"quoted\"", "quoted"},
      {"K='single'", "single"},
      {"K=\"\"twice\"\"", "\"twice\""},
      {"K= \" inner blanks \" ", " inner blanks "},
      {"K=\"unmatched'", "\"unmatched'"},
      {"K=\"", "\""},
      {"K=a=b=c", "a=b=c"},
      {"  K  =x", "x"},
      {"k=lower-case key", "lower-case key"},
  };
  for (const Case& c : cases) {
    std::string file = WriteFile("read.ini", "[S]\r\n" + c.line + "\r\n");
    EXPECT_EQ(TIniFile(file).ReadString("s", "K", "default"), c.expected) << c.line;
  }
  // A missing key, a missing section and a missing file all give the default instead of an error.
  std::string file = WriteFile("missing.ini", "[S]\r\nK=1\r\n");
  EXPECT_EQ(TIniFile(file).ReadString("S", "Other", "default"), "default");
  EXPECT_EQ(TIniFile(file).ReadString("Other", "K", "default"), "default");
  EXPECT_EQ(TIniFile(file + ".absent").ReadString("S", "K", "default"), "default");
}

TEST(IniFile, EveryWrittenValueReadsBackUnchanged) {
  // Values the reading rules would change are written inside one more pair of quotes.
  const std::pair<std::string, std::string> cases[] = {
      {"\"Orders\",\"Order Lines\"", "K=\"\"Orders\",\"Order Lines\"\""},
      {"'x'", "K=\"'x'\""},
      {" leading", "K=\" leading\""},
      {"trailing\t", "K=\"trailing\t\""},
      {"\"open", "K=\"open"},
      {"plain \"inner\" text", "K=plain \"inner\" text"},
  };
  // "'x'" gains double quotes because reading would strip its single quotes. "\"open" and inner
  // quotes are written bare, since reading leaves them unchanged.
  for (const auto& [value, line] : cases) {
    std::string file = WriteFile("roundtrip.ini", "");
    TIniFile(file).WriteString("S", "K", value);
    EXPECT_EQ(ReadFileBytes(file), "[S]\r\n" + line + "\r\n") << value;
    EXPECT_EQ(TIniFile(file).ReadString("S", "K", ""), value);
  }
}

// After trimming, ReadInteger accepts a sign and a $ hex prefix, so $1F is 31. It falls back to
// the default for empty text, trailing letters or 99999999999. In these rows ReadBool is true for
// nonzero numbers and false otherwise, and false is also its default here.
TEST(IniFile, IntegersAndBooleans) {
  struct Case {
    std::string text;
    int integer;   // read with default 50
    bool boolean;  // read with default false
  };
  const Case cases[] = {{"12", 12, true},   {"-7", -7, true},     {"0", 0, false},
                        {"abc", 50, false}, {"12abc", 50, false}, {"", 50, false},
                        {" 3 ", 3, true},   {"$1F", 31, true},    {"99999999999", 50, false}};
  for (const Case& c : cases) {
    std::string file = WriteFile("numbers.ini", "[S]\r\nN=" + c.text + "\r\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("S", "N", 50), c.integer) << c.text;
    EXPECT_EQ(ini.ReadBool("S", "N", false), c.boolean) << c.text;
  }
  std::string file = WriteFile("write.ini", "");
  TIniFile ini(file);
  ini.WriteBool("S", "T", true);
  ini.WriteBool("S", "F", false);
  ini.WriteInteger("S", "I", -42);
  // Booleans are stored as 1 and 0, and keys appear in the order they were written.
  EXPECT_EQ(ReadFileBytes(file), "[S]\r\nT=1\r\nF=0\r\nI=-42\r\n");
}

TEST(IniFile, LongValuesAndEncodingsReadBack) {
  std::string file = WriteFile("long.ini", "");
  TIniFile ini(file);
  std::string longValue;
  // The loop can overshoot 307200 characters, so resize trims the value to exactly that length.
  for (int i = 0; longValue.size() < 307200; ++i) longValue += "col" + std::to_string(i) + "|";
  longValue.resize(307200);
  ini.WriteString("Load", "Columns", longValue);
  ini.WriteString("Load", "Name", "名前 😀");
  EXPECT_EQ(ini.ReadString("Load", "Columns", ""), longValue);
  EXPECT_EQ(ini.ReadString("Load", "Name", ""), "名前 😀");

  // A UTF-16 file with a byte order mark stays UTF-16 when written.
  std::string utf16 = WriteFile("utf16.ini", "");
  // The file is written UTF-16 LE with a byte order mark. After WriteString the first bytes are
  // still FF FE, so the write keeps the file's encoding.
  WriteTextFile(utf16, "[Load]\r\nA=ä\r\n", TTextEncoding::Utf16LE, true);
  TIniFile wide(utf16);
  EXPECT_EQ(wide.ReadString("Load", "A", ""), "ä");
  wide.WriteString("Load", "B", "😀");
  std::string bytes = ReadFileBytes(utf16);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(ReadTextFile(utf16), "[Load]\r\nA=ä\r\nB=😀\r\n");
}

// Line breaks become markers so each value stays on one line: CR LF becomes {<br>}, a lone LF
// {<lf>} and a lone CR {<cr>}. Blanks at either end of the whole value still trigger the extra
// quotes. "\n  indented" starts with a marker, so it stays bare.
TEST(IniFile, LineBreaksOfEveryFormReadBackAsTyped) {
  const std::pair<std::string, std::string> cases[] = {
      {"select 1\r\nfrom t", "K=select 1{<br>}from t"},
      {"select 1\nfrom t\n", "K=select 1{<lf>}from t{<lf>}"},
      {"old mac\rline", "K=old mac{<cr>}line"},
      {"mixed\r\n\n\r\r\n", "K=mixed{<br>}{<lf>}{<cr>}{<br>}"},
      {"\n  indented", "K={<lf>}  indented"},
      {"  \nblank first", "K=\"  {<lf>}blank first\""},
      {"last line \n ", "K=\"last line {<lf>} \""},
  };
  for (const auto& [value, line] : cases) {
    std::string file = WriteFile("breaks.ini", "[S]\r\nA=1\r\n");
    TIniFile(file).WriteString("S", "K", value);
    EXPECT_EQ(ReadFileBytes(file), "[S]\r\nA=1\r\n" + line + "\r\n") << line;
    EXPECT_EQ(TIniFile(file).ReadString("S", "K", ""), value) << line;
  }
  // Files of earlier versions: "{<br>}" is a CR LF pair.
  std::string old = WriteFile("old.ini", "[Load]\r\nSql=select *{<br>}from dbo.Orders\r\n");
  EXPECT_EQ(TIniFile(old).ReadString("Load", "Sql", ""), "select *\r\nfrom dbo.Orders");
}

// A 200-character write is made to fail under TFileSizeLimit. The error must quote the file's
// path, the bytes must be unchanged, and the folder must hold only the one file.
TEST(IniFile, AFailedWriteLeavesTheFileAsItWas) {
  const std::string before = "[S]\r\nA=1\r\nB=" + std::string(100, 'b') + "\r\n";
  std::string folder = MakeTestFolder("ini-full");
  std::string file = folder + "/store.ini";
  std::ofstream(file, std::ios::binary) << before;
  // 0640 is set here so the permission check at the end can show it survived a rewrite.
  chmod(file.c_str(), 0640);
  std::string error;
  {
    // The limit lives only inside this block, so it is gone before the later write that must
    // succeed.
    TFileSizeLimit full(before.size() + 50);  // the new content does not fit
    try {
      TIniFile(file).WriteString("S", "A", std::string(200, 'a'));
    } catch (const EInOutError& e) {
      error = e.what();
    }
  }
  EXPECT_NE(error.find("\"" + file + "\""), std::string::npos) << error;
  EXPECT_EQ(ReadFileBytes(file), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
      << "no temporary file is left beside it";

  // A write that succeeds keeps the file's permissions, and a link stays a link to it.
  std::string link = folder + "/link.ini";
  // Writing through the link must change the target's value and leave the link itself a symlink.
  std::filesystem::create_symlink(file, link);
  TIniFile(link).WriteString("S", "A", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(TIniFile(file).ReadString("S", "A", ""), "2");
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
}

// Names come back in the file's spelling and order, while lookups ignore case ("a", "Y").
// EraseSection removes the header together with all its keys.
TEST(IniFile, SectionsKeysAndDeletion) {
  std::string file = WriteFile("sections.ini", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ini.ReadSectionKeys("a"), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(ini.ValueExists("A", "Y"));
  ini.DeleteKey("A", "x");
  ini.EraseSection("B");
  EXPECT_EQ(ReadFileBytes(file), "[A]\r\ny=2\r\n");
  EXPECT_FALSE(ini.SectionExists("B"));
}

// The folder does not exist, so the write must fail with an EInOutError whose message holds the
// full path.
TEST(IniFile, UnwritableFileRaisesWithItsName) {
  TIniFile ini("/nonexistent-quillmoor-folder/session.uld");
  try {
    ini.WriteString("Load", "A", "1");
    FAIL() << "expected an error";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-quillmoor-folder/session.uld"),
              std::string::npos);
  }
}
