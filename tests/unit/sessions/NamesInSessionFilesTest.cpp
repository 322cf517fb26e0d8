// Table and column names holding the characters that the session-file texts use themselves
// (commas, semicolons, bars, quotes, brackets, blanks, "#", "=") are written so that they read back
// as they were, in every key that carries names.
#include <gtest/gtest.h>

#include <fstream>

#include "TestServices.h"
#include "platform/UIniFile.h"
#include "sessions/USourceItemsOptions.h"
#include "sessions/UTableDestOptions.h"
#include "sessions/UTableMapsText.h"
#include "sessions/UTableSourceOptions.h"

namespace {

// Each name holds one or more characters that the list, map and field texts use as separators or
// quotes; "plain" holds none of them.
const std::vector<std::string> Names = {"we\"ird]name;x",
                                        "v\"al]ue",
                                        "t\"; drop table victim; --",
                                        "a,b",
                                        "a|b",
                                        "a#b",
                                        "a=b",
                                        "x;y;z",
                                        "\"quoted\"",
                                        "with blank",
                                        "[bracketed]",
                                        "O'Brien",
                                        "a*b",
                                        "trailing\"",
                                        "plain"};

// Each session file starts with only the section header, so every key in it is written by the code
// under test.
std::string NewSession() {
  std::string file = MakeTestFolder("sessionnames") + "/s.ula";
  std::ofstream(file, std::ios::binary) << "[Load]\r\n";
  return file;
}

// A value written into a session file and read back as the option objects do.
std::string ThroughIni(const std::string& key, const std::string& value) {
  std::string file = NewSession();
  // The value is written through TIniFile and read back by a second TIniFile on the same file, so
  // the parse functions below see the text the file layer gives back.
  TIniFile(file).WriteString("Load", key, value);
  return TIniFile(file).ReadString("Load", key, "");
}

}  // namespace

// The whole list is stored in the single SelectedItems key; if the check fails, the stored text is
// printed to show how it was written.
TEST(SessionFileNames, ChosenTablesAndTheirColumns) {
  std::string file = NewSession();
  TSourceItemsOptions items;
  items.SelectedItems = Names;
  items.SaveToFile(file, "Load");
  TSourceItemsOptions itemsRead;
  itemsRead.LoadFromFile(file, "Load");
  EXPECT_EQ(itemsRead.SelectedItems, Names)
      << TIniFile(file).ReadString("Load", "SelectedItems", "");

  for (const std::string& name : Names) {
    std::string columnsFile = NewSession();
    TTableSourceOptions source;
    // The quote in the schema name checks that SourceSchema keeps such a character too.
    source.SetSchema("d\"b");
    source.SetTable(name);
    source.SelectedColumns = {0, 1, 2};
    // The selected names include the table name itself and that name with "2", so column names are
    // tested with every separator as well.
    source.SelectedColumnNames = {name, "id", name + "2"};
    source.SaveToFile(columnsFile, "Load");
    TTableSourceOptions read;
    read.LoadFromFile(columnsFile, "Load");
    EXPECT_EQ(read.GetTable(), name);
    EXPECT_EQ(read.GetSchema(), "d\"b");
    EXPECT_EQ(read.SelectedColumnNames, source.SelectedColumnNames) << name;
  }
}

// Every name appears as a source item, in a "_copy" destination, and as a key of the field maps;
// the field records also place the name after "id|" and "y;", so separators sit inside a record.
TEST(SessionFileNames, TableMapsAndFieldMaps) {
  std::vector<TItemMapItem> items;
  TNameValueList maps;
  for (const std::string& name : Names) {
    items.push_back({true, name, name + "_copy"});
    items.push_back({true, name + "2", "To Be Created"});
    maps.Add(name, FieldMapText({{true, name, name, "mon dd, yyyy", true},
                                 {false, "id|" + name, "", "", false},
                                 {true, "x", "y;" + name, "", false}}));
  }
  // The text from TableMapsText goes through the ini file before ParseTableMaps reads it; every
  // row is included, so none is dropped.
  std::vector<TItemMapItem> itemsRead =
      ParseTableMaps(ThroughIni("TableMaps", TableMapsText(items)));
  EXPECT_EQ(itemsRead, items) << TableMapsText(items);

  TNameValueList mapsRead = ParseFieldsMaps(ThroughIni("FieldsMaps", FieldsMapsText(maps)));
  // ASSERT ends the test here if the maps differ, because every lookup by name below depends on
  // them.
  ASSERT_EQ(mapsRead, maps) << FieldsMapsText(maps);
  for (const std::string& name : Names) {
    std::vector<TFieldMapRecord> records = ParseFieldMap(mapsRead.Value(name));
    ASSERT_EQ(records.size(), 3u) << name;
    EXPECT_EQ(records[0].SourceColumn, name);
    EXPECT_EQ(records[0].DestField, name);
    EXPECT_EQ(records[0].DateFormat, "mon dd, yyyy");
    EXPECT_TRUE(records[0].Flag);
    EXPECT_EQ(records[1].SourceColumn, "id|" + name);
    EXPECT_FALSE(records[1].Include);
    EXPECT_EQ(records[2].DestField, "y;" + name);
  }
}

// For each name a destination with three fields is saved and read back; the name serves as the
// table, the update key, a field name, a NULLIF text and, with "|2" added, a field name holding
// the record separator.
TEST(SessionFileNames, DestinationTableAndFields) {
  for (const std::string& name : Names) {
    std::string file = NewSession();
    TTableDestOptions dest;
    dest.SetSchema("pub\"lic");
    dest.SetTable(name);
    dest.SetLoadType("Upsert");
    dest.SetUpdateKey(name);
    dest.AddFieldAsIs({name, "", "", false});
    dest.AddFieldAsIs({"id", "", name, false});
    // The date format "dd.mm.yyyy;hh" holds the ";" that DestFields uses between parts.
    dest.AddFieldAsIs({name + "|2", "dd.mm.yyyy;hh", "", false});
    dest.SaveToFile(file, "Load");
    TTableDestOptions read;
    read.LoadFromFile(file, "Load");
    EXPECT_EQ(read.GetTable(), name);
    EXPECT_EQ(read.GetSchema(), "pub\"lic");
    EXPECT_EQ(read.GetUpdateKey(), name);
    // If the count is wrong, the stored DestFields text is printed.
    ASSERT_EQ(read.FieldCount(), 3) << TIniFile(file).ReadString("Load", "DestFields", "");
    EXPECT_EQ(read.FieldName(0), name);
    EXPECT_EQ(read.FieldNullIf(1), name);
    EXPECT_EQ(read.FieldName(2), name + "|2");
    EXPECT_EQ(read.FieldDateFormat(2), "dd.mm.yyyy;hh");
    // SameAs after the round trip shows that no option changed on the way.
    EXPECT_TRUE(read.SameAs(dest)) << name;
  }
}
