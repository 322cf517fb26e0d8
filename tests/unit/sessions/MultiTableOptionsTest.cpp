// The texts and keys of the table-set kinds: chosen tables, table maps and field maps.
#include <gtest/gtest.h>

#include <fstream>

#include "TestServices.h"
#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"
#include "sessions/UDelimitedText.h"
#include "sessions/UDestSetContainOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/USourceItemsOptions.h"
#include "sessions/UTableDestOptions.h"
#include "sessions/UTableMapsText.h"

namespace {

// Writes the text in binary mode, so CR LF stays as written, into s.ula in the test folder, and
// returns the path.
std::string WriteSession(const std::string& text) {
  std::string file = MakeTestFolder("multitable") + "/s.ula";
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

}  // namespace

// CommaText puts quotes around a name that holds a blank, a comma or a quote, and doubles the
// quotes inside it; an empty name becomes an empty last field. ParseCommaText reverses this
// exactly, and gives no items for "".
TEST(MultiTableOptions, ItemListsQuoteWhatNeedsIt) {
  std::vector<std::string> names = {"orders", "order lines", "a,b", "say \"hi\"", ""};
  std::string text = CommaText(names);
  EXPECT_EQ(text, "orders,\"order lines\",\"a,b\",\"say \"\"hi\"\"\",");
  EXPECT_EQ(ParseCommaText(text), names);
  EXPECT_TRUE(ParseCommaText("").empty());
}

// Each row holds an include flag, a source item and a destination item; a row with flag 0 is
// dropped on reading, so writing the result gives only the included rows.
TEST(MultiTableOptions, TableMapsKeepIncludedRowsOnly) {
  std::vector<TItemMapItem> items =
      ParseTableMaps("-1;orders;orders|-1;lines;To Be Created|0;old_log;old_log");
  ASSERT_EQ(items.size(), 2u) << "an excluded row does not survive reading";
  EXPECT_EQ(items[1].SourceItem, "lines");
  EXPECT_EQ(items[1].DestItem, "To Be Created");
  EXPECT_EQ(TableMapsText(items), "-1;orders;orders|-1;lines;To Be Created");
  // Earlier versions: "#" between fields; any non-zero integer or "True" includes.
  items = ParseTableMaps("1#a#b|True#c#d|0#e#f");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].DestItem, "d");
  // An empty text, and a flag that is neither an integer nor "True", both throw EConvertError.
  for (const char* bad : {"", "yes;a;b"})
    EXPECT_THROW(ParseTableMaps(bad), EConvertError) << "\"" << bad << "\"";
}

// The maps are keyed by table name and hold one field map text per table; the formats "auto
// detect" and "mon dd, yyyy" contain a blank and a comma that the outer list must carry unchanged.
TEST(MultiTableOptions, FieldsMapsSurviveBlanksAndCommasInFormats) {
  TNameValueList maps;
  // The record parts in order are the include flag, the source column, the destination field, the
  // date format, and the value read back as Flag.
  maps.Add("orders", FieldMapText({{true, "id", "id", "", false},
                                   {true, "placed", "placed", "auto detect", true},
                                   {false, "note", "", "", false}}));
  maps.Add("events", FieldMapText({{true, "at", "at", "mon dd, yyyy", false}}));
  std::string text = FieldsMapsText(maps);
  TNameValueList read = ParseFieldsMaps(text);
  EXPECT_EQ(read, maps) << text;
  std::vector<TFieldMapRecord> records = ParseFieldMap(read.Value("orders"));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].DateFormat, "auto detect");
  EXPECT_TRUE(records[1].Flag);
  EXPECT_FALSE(records[2].Include);
  // Fields 4 and 5 may be missing; "#" of earlier versions.
  records = ParseFieldMap("-1#a#b");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].DestField, "b");
  EXPECT_EQ(records[0].DateFormat, "");
  EXPECT_FALSE(records[0].Flag);
}

// SelectedItems is used when present, even with Tables beside it; otherwise Tables, Collections or
// the included source items of TableMaps supply the list, and q is left out because its row is
// excluded.
TEST(MultiTableOptions, ChosenTablesFallBackToOlderKeys) {
  struct Case {
    std::string lines;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"SelectedItems=a,\"b c\"\r\nTables=x\r\n", {"a", "b c"}},
      {"Tables=x,y\r\n", {"x", "y"}},
      {"Collections=m\r\n", {"m"}},
      {"TableMaps=-1;p;p|0;q;q|-1;r;To Be Created\r\n", {"p", "r"}},
  };
  for (const Case& c : cases) {
    TSourceItemsOptions options;
    options.LoadFromFile(WriteSession("[Load]\r\n" + c.lines), "Load");
    EXPECT_EQ(options.SelectedItems, c.items) << c.lines;
  }
}

// In a schema container, "0" reads as Replace and "1" as Append, the reverse of the table
// destination's numbers; names are kept as they are.
TEST(MultiTableOptions, SchemaContainerLoadTypesAndTableNames) {
  for (auto [stored, loadType] :
       std::vector<std::pair<std::string, std::string>>{{"0", "Replace"},
                                                        {"1", "Append"},
                                                        {"Struct Only", "Struct Only"},
                                                        {"Append", "Append"}}) {
    TSchemaContainOptions container;
    container.LoadFromFile(
        WriteSession("[Load]\r\nDestSchema=public\r\nLoadType=" + stored + "\r\n"), "Load");
    EXPECT_EQ(container.GetLoadType(), loadType) << stored;
    EXPECT_EQ(container.GetDestSchema(), "public");
  }
  TSchemaContainOptions container;
  container.SetDestSchema("archive");
  container.SetLoadType("Append");
  TTableDestOptions dest;
  dest.AddFieldAsIs({"stale", "", "", false});
  // ApplyItem turns each "/" and "\" in the item name into "_" for the destination table, copies
  // the container's schema and load type, and empties the field list the destination held.
  container.ApplyItem(dest, TReferableItems{"sales/2020\\q1", {}});
  EXPECT_EQ(dest.GetTable(), "sales_2020_q1");
  EXPECT_EQ(dest.GetSchema(), "archive");
  EXPECT_EQ(dest.GetLoadType(), "Append");
  EXPECT_EQ(dest.FieldCount(), 0) << "the field lists are emptied for the new item";
}
