// The bad-record file: created on the first failure; a file of an earlier run is never lost.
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

// A run never empties or deletes a bad-record file it did not write: an earlier run's file stays
// as it is when this item has no failures, and becomes the backup when this item has some.
TEST(BadFileCreator, AnEarlierRunsFileIsNeverLost) {
  struct Case {
    const char* name;
    bool earlier;      // a file of an earlier run is there
    bool failures;     // this item has failed records
    const char* file;  // the file afterwards (nullptr: none)
    const char* backup;
  };
  const Case cases[] = {
      {"no failures, earlier file", true, false, "records of an earlier run", nullptr},
      {"no failures, no earlier file", false, false, nullptr, nullptr},
      {"failures, earlier file", true, true, "\xEF\xBB\xBFnew batch\r\n",
       "records of an earlier run"},
      {"failures, no earlier file", false, true, "\xEF\xBB\xBFnew batch\r\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = MakeTestFolder("bad") + "/orders_bad.csv";
    if (c.earlier) WriteTextFile(file, "records of an earlier run", TTextEncoding::Utf8, false);
    BadFileFixture f(file);
    if (c.failures) f.Creator.AppendLine("new batch");
    f.Creator.EndCreate();
    ASSERT_EQ(std::filesystem::exists(file), c.file != nullptr);
    if (c.file) EXPECT_EQ(ReadFileBytes(file), c.file);
    ASSERT_EQ(std::filesystem::exists(file + ".bak"), c.backup != nullptr);
    if (c.backup) EXPECT_EQ(ReadFileBytes(file + ".bak"), c.backup);
  }
}

// A file this item created and then left without records (its records could not be written) goes
// again at the end.
TEST(BadFileCreator, AFileThisItemLeftEmptyIsRemoved) {
  std::string file = MakeTestFolder("bad") + "/orders_bad.csv";
  BadFileFixture f(file);
  f.Reader.Rows.clear();  // the current row can no longer be read
  f.Reader.Names.clear();
  // A row that cannot be recorded fails the item rather than vanish.
  EXPECT_ANY_THROW(f.Creator.WriteCurrentRow());
  f.Creator.EndCreate();
  EXPECT_FALSE(std::filesystem::exists(file));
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
