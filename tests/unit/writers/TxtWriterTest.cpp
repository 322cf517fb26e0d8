// Text file output: names with date macros, backups, encodings and delimited records.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestServices.h"
#include "platform/UTextFile.h"
#include "writers/UTxtWriter.h"

// std::tm counts years from 1900 and months from zero, so 124 and 2 expand to 2024 and 03. Macro
// names match in any case, and a # that does not open a known macro is copied unchanged.
TEST(FileWriter, DateMacrosAnyCase) {
  std::tm when{};
  when.tm_year = 124;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 7;
  when.tm_min = 8;
  when.tm_sec = 9;
  EXPECT_EQ(ExpandFileNameMacros("data_#yyyy##mm##dd#.sql", when), "data_20240305.sql");
  EXPECT_EQ(ExpandFileNameMacros("/x/#YYYY#-#HH##Mi##ss#.log", when), "/x/2024-070809.log");
  EXPECT_EQ(ExpandFileNameMacros("plain#.sql", when), "plain#.sql");
}

// The file already at the output name becomes the .bak file, replacing the older backup there,
// before the new content is written. A one-field record is quoted and ended with CR LF.
TEST(FileWriter, ExistingFileBecomesTheBackupReplacingAnOlderOne) {
  std::string folder = MakeTestFolder("txt");
  std::string file = folder + "/sub/out.sql";
  std::filesystem::create_directories(folder + "/sub");
  WriteTextFile(file, "current", TTextEncoding::Utf8, false);
  WriteTextFile(file + ".bak", "older", TTextEncoding::Utf8, false);
  TTxtWriter writer;
  writer.SetFileName(file);
  writer.SetWriteFields({"a"});
  writer.BeforeWork();
  writer.BeginRecord();
  writer.SetValue(0, "new");
  writer.Write();
  writer.AfterWork();
  EXPECT_EQ(ReadFileBytes(file + ".bak"), "current");
  EXPECT_EQ(ReadFileBytes(file), "\"new\"\r\n");
  EXPECT_EQ(writer.GetDesc(), "To File: " + file);
}

TEST(TxtWriter, EncodingsStartWithTheirMarks) {
  struct Case {
    std::string encoding;
    std::string bytes;
  };
  // The two UTF-16 cases are built with an explicit length of 12 because their bytes contain
  // zeros, which would end a plain string literal. The 12 bytes are a two-byte mark plus five
  // two-byte units: quote, character, quote, CR and LF.
  const Case cases[] = {
      {"ANSI", "\"\xC3\xA4\"\r\n"},
      {"UTF-8", "\"\xC3\xA4\"\r\n"},
      {"UTF-8 + BOM", "\xEF\xBB\xBF\"\xC3\xA4\"\r\n"},
      {"Unicode", std::string("\xFF\xFE\x22\x00\xE4\x00\x22\x00\x0D\x00\x0A\x00", 12)},
      {"Unicode Big Endian", std::string("\xFE\xFF\x00\x22\x00\xE4\x00\x22\x00\x0D\x00\x0A", 12)},
  };
  for (const Case& c : cases) {
    std::string file = MakeTestFolder("txt") + "/e.csv";
    TTxtWriter writer;
    writer.SetFileName(file);
    writer.SetEncoding(c.encoding);
    writer.SetWriteFields({"a"});
    writer.BeforeWork();
    writer.BeginRecord();
    writer.SetValue(0, "\xC3\xA4");
    writer.Write();
    writer.AfterWork();
    EXPECT_EQ(ReadFileBytes(file), c.bytes) << c.encoding;
  }
}

// Embedded quotes are doubled and the CR LF inside the value becomes a single space. An empty
// string is written as two quotes, while a null leaves the field bare, and the header line uses
// the same quoting.
TEST(TxtWriter, QuotingFlatteningNullsAndHeader) {
  std::string file = MakeTestFolder("txt") + "/r.csv";
  TTxtWriter writer;
  writer.SetFileName(file);
  writer.SetWriteFields({"id", "note", "empty", "missing"});
  writer.SetWriteHeader(true);
  writer.BeforeWork();
  writer.BeginRecord();
  writer.SetValue(0, "1");
  writer.SetValue(1, "say \"hi\"\r\nbye");
  writer.SetValue(2, "");
  writer.SetValue(3, std::nullopt);
  writer.Write();
  writer.BeginRecord();
  writer.Write();  // an empty line still ends with CR LF
  writer.AfterWork();
  EXPECT_EQ(ReadFileBytes(file),
            "\"id\",\"note\",\"empty\",\"missing\"\r\n"
            "\"1\",\"say \"\"hi\"\" bye\",\"\",\r\n"
            "\r\n");
}

// With QuoteAll off, the column whose source type is integer is written bare while the string
// column stays quoted. TrailingDelimiter adds a final ; before the CR LF.
TEST(TxtWriter, NumericColumnsBareWhenNotQuotingAll) {
  std::string file = MakeTestFolder("txt") + "/n.csv";
  TTxtWriter writer;
  writer.SetFileName(file);
  writer.SetWriteFields({"n", "t"});
  writer.SetSourceFieldNames({"n", "t"});
  writer.SetSourceFieldTypes({{"n", ftInteger}, {"t", ftString}});
  writer.QuoteAll = false;
  writer.TrailingDelimiter = true;
  writer.SetDelimiter(";");
  writer.BeforeWork();
  writer.BeginRecord();
  writer.SetValue(0, "42");
  writer.SetValue(1, "x");
  writer.Write();
  writer.AfterWork();
  EXPECT_EQ(ReadFileBytes(file), "42;\"x\";\r\n");
}

TEST(TxtWriter, UncreatableFileRaisesWithItsName) {
  TTxtWriter writer;
  // blocker is a plain file, so no folder can be created under it. BeforeWork must therefore fail
  // with a message that contains the full target path.
  std::string blocker = MakeTestFolder("txt") + "/blocker";
  WriteTextFile(blocker, "x", TTextEncoding::Utf8, false);
  writer.SetFileName(blocker + "/out.csv");
  try {
    writer.BeforeWork();
    FAIL() << "expected an error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(blocker + "/out.csv"), std::string::npos) << e.what();
  }
}
