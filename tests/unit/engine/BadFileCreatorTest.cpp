// The bad-record file: created on the first failure, removed when an item has none.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineFakes.h"
#include "TestServices.h"
#include "TestUserFolders.h"
#include "engine/UBadFileCreator.h"
#include "platform/UTextFile.h"

namespace {

class BadFileReader : public TMemoryReader {
 public:
  std::string BadFile;
  std::string GetBadFileName() const override { return BadFile; }
};

struct BadFileFixture {
  BadFileReader Reader;
  TBadFileCreator Creator;
  explicit BadFileFixture(const std::string& badFile) {
    Reader.BadFile = badFile;
    Reader.Names = {"id", "note", "opt"};
    Reader.Rows = {{"1", "a \"quoted\"\r\nline", ""}, {"2", "plain", std::nullopt}};
    Reader.Open();
    Creator.BindReader(&Reader);
    Creator.StartCreate();
  }
};

}  // namespace

TEST(BadFileCreator, RecordsAreQuotedOnOneLineAfterAByteOrderMark) {
  std::string file = MakeTestFolder("bad") + "/orders_bad.csv";
  BadFileFixture f(file);
  f.Creator.WriteCurrentRow();
  f.Reader.Next();
  f.Creator.WriteCurrentRow();
  f.Creator.AppendLine("a failed batch");
  f.Creator.EndCreate();
  EXPECT_TRUE(f.Creator.HasData());
  EXPECT_EQ(ReadFileBytes(file),
            "\xEF\xBB\xBF\"1\",\"a \"\"quoted\"\" line\",\"\"\r\n"
            "\"2\",\"plain\",\r\n"
            "a failed batch\r\n");
}

TEST(BadFileCreator, ItemWithoutFailuresRemovesAnEarlierFile) {
  std::string file = MakeTestFolder("bad") + "/orders_bad.csv";
  WriteTextFile(file, "records of an earlier run", TTextEncoding::Utf8, false);
  BadFileFixture f(file);
  f.Creator.EndCreate();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(BadFileCreator, SecondRunReplacesTheFileAndTheBackupHoldsNoOldRecords) {
  std::string file = MakeTestFolder("bad") + "/orders_bad.csv";
  WriteTextFile(file, "records of an earlier run", TTextEncoding::Utf8, false);
  BadFileFixture f(file);
  f.Creator.AppendLine("new batch");
  f.Creator.EndCreate();
  EXPECT_EQ(ReadFileBytes(file), "\xEF\xBB\xBFnew batch\r\n");
  EXPECT_EQ(ReadFileBytes(file + ".bak"), "\r\n");
}

TEST(BadFileCreator, UnwritableLocationMovesToTheDocumentsFolder) {
  TTestUserFolders folders;
  std::string blocker = MakeTestFolder("bad") + "/blocker";
  WriteTextFile(blocker, "x", TTextEncoding::Utf8, false);
  BadFileFixture f(blocker + "/orders_bad.csv");
  f.Creator.WriteCurrentRow();
  f.Creator.EndCreate();
  EXPECT_EQ(f.Creator.FileName(), folders.Documents() + "/Quillmoor/orders_bad.csv");
  EXPECT_TRUE(std::filesystem::exists(f.Creator.FileName()));
}
