// The keys of the database source and destination options, read and written without databases.
#include <gtest/gtest.h>

#include <fstream>

#include "TestServices.h"
#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"
#include "sessions/UDestFieldsText.h"
#include "sessions/UDestTableOptions.h"
#include "sessions/UQuerySourceOptions.h"
#include "sessions/UTableDestOptions.h"
#include "sessions/UTableSourceOptions.h"

namespace {

// Writes the text in binary mode, so the CR LF pairs reach the file as given, into s.uld in the
// test folder, and returns the file's path.
std::string WriteSession(const std::string& text) {
  std::string file = MakeTestFolder("dboptions") + "/s.uld";
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

}  // namespace

// Each case pairs one DestFields value with the names, date formats and NULLIF texts expected for
// each record; records are split on "|", and the parts of a record on a single separator
// character.
TEST(DBOptions, DestFieldsReadsEverySeparatorAndRecordShape) {
  struct Case {
    std::string value;
    std::vector<std::string> names, formats, nullIfs;
  };
  const Case cases[] = {
      {"id;int4;;|created;timestamp;auto detect;",
       {"id", "created"},
       {"", "auto detect"},
       {"", ""}},
      // Earlier versions: "," (or "#", "*") between fields when the value holds no ";".
      {"a,int4,yyyy-mm-dd,|b,text,,", {"a", "b"}, {"yyyy-mm-dd", ""}, {"", ""}},
      {"a#int4#dd.mm.yyyy#-", {"a"}, {"dd.mm.yyyy"}, {"-"}},
      {"a*int4**N/A", {"a"}, {""}, {"N/A"}},
      // Three parts: the third is the NULLIF text, there is no date format.
      {"code;varchar;none", {"code"}, {""}, {"none"}},
  };
  // For example, "a*int4**N/A" splits on "*" into a, int4, an empty date format and N/A, giving
  // one record.
  for (const Case& c : cases) {
    std::vector<TDestItemInfo> fields = ParseDestFields(c.value);
    ASSERT_EQ(fields.size(), c.names.size()) << c.value;
    for (size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(fields[i].Name, c.names[i]) << c.value;
      EXPECT_EQ(fields[i].DateFormat, c.formats[i]) << c.value;
      EXPECT_EQ(fields[i].NullIf, c.nullIfs[i]) << c.value;
    }
  }
  // The last value fails on its second record "d", because a three-part record on its own is
  // accepted, as the "code;varchar;none" case shows.
  for (const char* bad : {"id;int4", "id", "a;b;c|d"}) {
    try {
      ParseDestFields(bad);
      // This line is reached only when the parse returned instead of throwing.
      ADD_FAILURE() << "no error for " << bad;
    } catch (const EQuillmoorError& e) {
      EXPECT_STREQ(e.what(), "TTableDestOptions.LoadFromFile, Parse Fields Error.") << bad;
    }
  }
}

// The old Fields key, with commas, is read into a table destination; the object is then saved and
// read again to show that the written form loads back to an equal object.
TEST(DBOptions, TableDestinationRoundTripsItsKeys) {
  std::string file = WriteSession(
      "[Load]\r\nDestSchema=sales\r\nDestTable=orders\r\nLoadType=3\r\nUpdateKey=id\r\n"
      "Fields=id,int4,,|shipped,date,mm/dd/yyyy,-\r\n");
  TTableDestOptions dest;
  dest.LoadFromFile(file, "Load");
  EXPECT_EQ(dest.GetSchema(), "sales");
  EXPECT_EQ(dest.TableOptions().DestSchema, "sales") << "the table options keep a copy";
  // The stored number 3 comes back as the name "Upsert"; LoadTypeNumbers checks the other three
  // numbers.
  EXPECT_EQ(dest.GetLoadType(), "Upsert");
  EXPECT_EQ(dest.GetUpdateKey(), "id");
  // Field indexes are zero-based, so index 1 is the "shipped" record.
  ASSERT_EQ(dest.FieldCount(), 2);
  EXPECT_EQ(dest.FieldDateFormat(1), "mm/dd/yyyy");
  EXPECT_EQ(dest.FieldNullIf(1), "-");
  EXPECT_EQ(dest.FieldNullIf(0), "");

  std::string saved = MakeTestFolder("dboptions") + "/saved.uld";
  // The save writes DestFields with ";" between parts and an empty type part, and does not write
  // the Fields key back. SaveToSqlFile and SqlToSqlEncoding appear with empty values.
  dest.SaveToFile(saved, "Load");
  EXPECT_EQ(ReadFileBytes(saved),
            "[Load]\r\nDestSchema=sales\r\nDestTable=orders\r\nLoadType=3\r\nUpdateKey=id\r\n"
            "SaveToSqlFile=\r\nSqlToSqlEncoding=\r\nDestFields=id;;;|shipped;;mm/dd/yyyy;-\r\n");
  TTableDestOptions again;
  again.LoadFromFile(saved, "Load");
  // The two objects compare equal after the round trip; changing only the update key is enough to
  // make SameAs false.
  EXPECT_TRUE(again.SameAs(dest));
  again.SetUpdateKey("other");
  EXPECT_FALSE(again.SameAs(dest));
}

// Each case reads one LoadType line into a fresh object and then saves it into an empty file; with
// no key the type is Append, and it is saved as LoadType=0.
TEST(DBOptions, LoadTypeNumbers) {
  struct Case {
    std::string line;
    std::string loadType;  // after reading into a new object
    std::string written;   // LoadType line of the next save ("" for none)
  };
  const Case cases[] = {{"", "Append", "LoadType=0"},
                        {"LoadType=1\r\n", "Replace", "LoadType=1"},
                        {"LoadType=2\r\n", "Update", "LoadType=2"},
                        {"LoadType=3\r\n", "Upsert", "LoadType=3"}};
  for (const Case& c : cases) {
    TDestTableOptions options;
    options.LoadFromFile(WriteSession("[Load]\r\n" + c.line), "Load");
    EXPECT_EQ(options.LoadType, c.loadType) << c.line;
    std::string file = WriteSession("");
    options.SaveToFile(file, "Load");
    // Searching for the line together with its CR LF makes sure the whole value was written, not
    // something that merely starts with it.
    EXPECT_NE(ReadFileBytes(file).find(c.written + "\r\n"), std::string::npos) << c.line;
  }
  // Another value is refused rather than guessed at.
  for (const std::string value : {"7", "-1", "abc"}) {
    // A number out of range and a text each throw a message naming the section, the key and the
    // value, for example "[Load] LoadType=7".
    TDestTableOptions refused;
    try {
      refused.LoadFromFile(WriteSession("[Load]\r\nLoadType=" + value + "\r\n"), "Load");
      ADD_FAILURE() << "LoadType=" << value << " was read";
    } catch (const EQuillmoorError& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid session value [Load] LoadType=" + value +
                                           ": expected a whole number from 0 to 3");
    }
  }
  // With Append, the update key is left out of the file even though it is set.
  TDestTableOptions options;
  options.LoadType = "Append";
  options.UpdateKey = "id";
  std::string file = WriteSession("");
  options.SaveToFile(file, "Load");
  EXPECT_EQ(ReadFileBytes(file).find("UpdateKey"), std::string::npos)
      << "a key is written only for Update and Upsert";
  // A load type other than the four numbered names, such as "Struct Only", writes no LoadType line
  // at all.
  options.LoadType = "Struct Only";
  file = WriteSession("");
  options.SaveToFile(file, "Load");
  EXPECT_EQ(ReadFileBytes(file).find("LoadType"), std::string::npos);
}

// Columns holds one-based positions in the file and zero-based ones in memory: "2|3" reads as {1,
// 2} and is saved back as "2|3".
TEST(DBOptions, ColumnSelectionIsStoredOneBased) {
  std::string file = WriteSession(
      "[Load]\r\nColumns=2|3\r\nSelectedColumnNames=b|c\r\nMapColumns=1\r\nSourceSchema=dbo\r\n"
      "SourceTable=Orders\r\n");
  TTableSourceOptions source;
  source.LoadFromFile(file, "Load");
  EXPECT_EQ(source.SelectedColumns, (std::vector<int>{1, 2}));
  EXPECT_EQ(source.SelectedColumnNames, (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(source.MapColumns);
  EXPECT_EQ(source.GetTable(), "Orders");
  // After loading, ItemName follows the source table's name.
  EXPECT_EQ(source.ItemName, "Orders");
  std::string saved = WriteSession("");
  source.SaveToFile(saved, "Load");
  // The save also writes ShowViews=0, which the input lacked, between SourceSchema and
  // SourceTable.
  EXPECT_EQ(ReadFileBytes(saved),
            "[Load]\r\nColumns=2|3\r\nSelectedColumnNames=b|c\r\nMapColumns=1\r\n"
            "SourceSchema=dbo\r\nShowViews=0\r\nSourceTable=Orders\r\n");

  // A selection beyond the source's columns falls back to every column.
  source.AllColumnNames = {"a", "b"};
  // With only two columns known, position 2 is out of range, so the whole selection is cleared; an
  // empty selection means every column.
  source.ValidateSelection();
  EXPECT_TRUE(source.SelectedColumns.empty());

  // A column name in Columns, where positions are expected, throws EConvertError instead of being
  // skipped.
  TTableSourceOptions bad;
  EXPECT_THROW(bad.LoadFromFile(WriteSession("[Load]\r\nColumns=OrderID|2\r\n"), "Load"),
               EConvertError);
}

// In the Unload section, the table comes from Table and the column names come from UnloadFields, a
// comma list of quoted names.
TEST(DBOptions, OldUnloadSessionsNameColumnsInTheirOwnKeys) {
  TTableSourceOptions source;
  source.LoadFromFile(WriteSession("[Unload]\r\nTable=Orders\r\nUnloadFields=\"id\",\"name\"\r\n"),
                      "Unload");
  EXPECT_EQ(source.GetTable(), "Orders");
  EXPECT_EQ(source.GetSelectedColumnNames(), (std::vector<std::string>{"id", "name"}));
}

// A new query source gives its item the name "Data".
TEST(DBOptions, QuerySourceTextAndDescription) {
  TQuerySourceOptions query;
  EXPECT_EQ(query.ItemName, "Data");
  struct Case {
    std::string sql, readerSql;
  };
  // ReaderSql trims blanks and drops only one trailing ";", so "select 1;;" keeps its first
  // semicolon.
  for (const Case& c : {Case{" select 1; ", "select 1"}, Case{"select 1;;", "select 1;"},
                        Case{"select 1", "select 1"}}) {
    query.SetSql(c.sql);
    EXPECT_EQ(query.ReaderSql(), c.readerSql) << c.sql;
  }
  // A 100-character text is cut to 80 characters followed by " ...", while 84 characters come back
  // whole.
  std::string hundred(100, 'x');
  query.SetSql(hundred);
  EXPECT_EQ(query.DescribeSource(), std::string(80, 'x') + " ...");
  query.SetSql(std::string(84, 'x'));
  EXPECT_EQ(query.DescribeSource(), std::string(84, 'x'));
  // Characters, not bytes, are counted.
  std::string wide;
  // Each character here takes two bytes, so 90 characters make 180 bytes, and the first 80
  // characters are the first 160 bytes.
  for (int i = 0; i < 90; ++i) wide += "\xC3\xA9";
  query.SetSql(wide);
  EXPECT_EQ(query.DescribeSource(), wide.substr(0, 160) + " ...");

  // The CR LF inside the query has to survive the save and the load.
  query.SetSql("select *\r\nfrom t");
  std::string file = WriteSession("");
  query.SaveToFile(file, "Load");
  TQuerySourceOptions again;
  again.LoadFromFile(file, "Load");
  EXPECT_EQ(again.GetSql(), "select *\r\nfrom t");
  again.SetSql("  select *\r\nfrom t ");
  // Both texts are trimmed before they are compared, so blanks at either end do not count as a
  // change.
  EXPECT_TRUE(again.SameAs(query)) << "texts compare trimmed";
}
