// The general option objects and the session file they live in.
#include <gtest/gtest.h>

#include <fstream>

#include "TestServices.h"
#include "platform/UMyIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UConvertRowsSelectOptions.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/USessionFileSetting.h"
#include "sessions/USourceQueryOptions.h"

namespace {

// Writes the text in binary mode under the given name in the session test folder and returns the
// path.
std::string WriteSession(const std::string& name, const std::string& text) {
  std::string file = MakeTestFolder("session") + "/" + name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// A table-to-table session file as the program writes it, with keys of every option object.
const char* const RealLookingSession =
    "[Load]\r\n"
    "ConvertType=TableToTable\r\n"
    "SourceType=Table\r\n"
    "DestType=Table\r\n"
    "SourceStoreType=\r\n"
    "Columns=OrderID|CustomerID|OrderDate|Freight\r\n"
    "SelectedColumnNames=OrderID|CustomerID|OrderDate|Freight\r\n"
    "MapColumns=0\r\n"
    "SourceSchema=dbo\r\n"
    "ShowViews=0\r\n"
    "SourceTable=Orders\r\n"
    "DestSchema=public\r\n"
    "DestTable=orders\r\n"
    "LoadType=2\r\n"
    "UpdateKey=OrderID\r\n"
    "SaveToSqlFile=0\r\n"
    "SqlToSqlEncoding=UTF-8\r\n"
    "DestFields=OrderID;orderid;;|CustomerID;customerid;;|OrderDate;orderdate;auto detect;\r\n"
    "LoadRowsType=Part\r\n"
    "LoadRows=100\r\n"
    "SkipRows=5\r\n"
    "ErrorsToAllow=10\r\n"
    "LogFile=/home/user/Documents/Quillmoor/orders.log\r\n"
    "[SourceDB]\r\n"
    "Server=127.0.0.1\r\n";

}  // namespace

// Three option objects each read their own keys from the same Load section; the other keys and the
// SourceDB section stay in the file untouched.
TEST(OptionsModel, RealLookingSessionLoadsAndSavesBackUnchanged) {
  std::string file = WriteSession("orders.uld", RealLookingSession);
  // CreateFromFile builds the object from the ConvertType key; it returns null for a kind it
  // cannot resolve, as with "A" in TypeOptionsShapesAndConstructors.
  auto type = TConvertTypeOptions::CreateFromFile(file);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->ConvertType, "TableToTable");
  EXPECT_TRUE(type->Is1To1());
  TConvertRowsSelectOptions rows;
  rows.LoadFromFile(file, "Load");
  EXPECT_TRUE(rows.IsPart());
  EXPECT_EQ(rows.LoadRows, 100);
  EXPECT_EQ(rows.SkipRows, 5);
  TConvertMiscOptions misc;
  misc.LoadFromFile(file, "Load");
  EXPECT_EQ(misc.ErrorsToAllow, 10);
  EXPECT_EQ(misc.LogFile, "/home/user/Documents/Quillmoor/orders.log");

  // Saving the same state rewrites every value in place: the file stays byte for byte the same.
  type->SaveToFile(file, "Load");
  // Each object is saved in turn, and its keys are rewritten where they stand, so the other
  // objects' lines and the SourceDB section keep their places.
  rows.SaveToFile(file, "Load");
  misc.SaveToFile(file, "Load");
  EXPECT_EQ(ReadFileBytes(file), RealLookingSession);

  // Changing a value changes exactly that line.
  misc.ErrorsToAllow = 0;
  misc.SaveToFile(file, "Load");
  std::string expected = RealLookingSession;
  // 16 is the length of "ErrorsToAllow=10", so only that text is replaced.
  expected.replace(expected.find("ErrorsToAllow=10"), 16, "ErrorsToAllow=0");
  EXPECT_EQ(ReadFileBytes(file), expected);
}

// Saved into an empty file, each object adds its keys after those already written, in the order
// type, rows, misc, under a new section header.
TEST(OptionsModel, FirstSaveWritesKeysInTheirOrder) {
  std::string file = WriteSession("new.ulq", "");
  auto type = TConvertTypeOptions::CreateFromConvertType("QueryToTable");
  TConvertRowsSelectOptions rows;
  rows.LoadRowsType = "All";
  // With LoadRowsType "All", the file gets LoadRows=0 and not 30.
  rows.LoadRows = 30;  // not stored for "All"
  TConvertMiscOptions misc;
  misc.ErrorsToAllow = 50;
  type->SaveToFile(file, "Load");
  rows.SaveToFile(file, "Load");
  misc.SaveToFile(file, "Load");
  EXPECT_EQ(ReadFileBytes(file),
            "[Load]\r\nConvertType=QueryToTable\r\nSourceType=Query\r\nDestType=Table\r\n"
            "SourceStoreType=\r\nLoadRowsType=All\r\nLoadRows=0\r\nSkipRows=0\r\n"
            "ErrorsToAllow=50\r\nLogFile=\r\n");
}

// Section names are matched ignoring case. Load is chosen over Unload wherever each stands in the
// file; Export is not recognized, so [Export][Import] gives Import. An unknown section, an empty
// file or a missing file gives "".
TEST(OptionsModel, SectionNameTestsMarkersInAFixedOrder) {
  struct Case {
    std::string text;
    std::string section;
  };
  const Case cases[] = {{"[Unload]\r\nA=1\r\n[LOAD]\r\n", "Load"},
                        {"[unload]\r\n", "Unload"},
                        {"[Export]\r\n[Import]\r\n", "Import"},
                        {"[convert]\r\n", "Convert"},
                        {"[Other]\r\n", ""},
                        {"", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(TDataConvertModel::GetSectionName(WriteSession("s.uld", c.text)), c.section)
        << c.text;
  // A file that does not exist gives "" rather than an error.
  EXPECT_EQ(TDataConvertModel::GetSectionName("/nonexistent/file.uld"), "");
}

// Loading with no ErrorsToAllow key gives 50, while a new object holds 0; a negative number, and
// blanks around the number, are accepted.
TEST(OptionsModel, MiscDefaultsAndRowSelection) {
  struct Case {
    std::string lines;
    int errorsToAllow;
  };
  for (const Case& c :
       {Case{"", 50}, Case{"ErrorsToAllow=-1\r\n", -1}, Case{"ErrorsToAllow= 7 \r\n", 7}}) {
    TConvertMiscOptions misc;
    misc.LoadFromFile(WriteSession("m.uld", "[Load]\r\n" + c.lines), "Load");
    EXPECT_EQ(misc.ErrorsToAllow, c.errorsToAllow) << c.lines;
  }
  // A value that is no number is refused rather than read as the default.
  TConvertMiscOptions refused;
  // "many" throws instead of falling back to 50.
  EXPECT_THROW(
      refused.LoadFromFile(WriteSession("m.uld", "[Load]\r\nErrorsToAllow=many\r\n"), "Load"),
      EQuillmoorError);
  TConvertMiscOptions fresh;
  EXPECT_EQ(fresh.ErrorsToAllow, 0);

  // IsPart compares with "Part" ignoring case and needs the whole word, so "Parts" and "" are not
  // part.
  for (auto [type, part] : std::vector<std::pair<std::string, bool>>{{"PART", true},
                                                                     {"part", true},
                                                                     {"Part", true},
                                                                     {"All", false},
                                                                     {"", false},
                                                                     {"Parts", false}}) {
    TConvertRowsSelectOptions rows;
    rows.LoadRowsType = type;
    EXPECT_EQ(rows.IsPart(), part) << type;
  }
}

// The kind name is split into a source type and a destination type, and the shape follows from
// them: in these cases TableSet to Table is N-to-1, TableSet to TableSet is N-to-N, and the rest,
// including an unknown name with empty types, are 1-to-1.
TEST(OptionsModel, TypeOptionsShapesAndConstructors) {
  struct Case {
    std::string convertType, source, dest;
    bool oneToOne, nToOne, nToN;
  };
  const Case cases[] = {{"TableToTable", "Table", "Table", true, false, false},
                        {"QueryToTable", "Query", "Table", true, false, false},
                        {"TableSetToTable", "TableSet", "Table", false, true, false},
                        {"TableSetToTableSet", "TableSet", "TableSet", false, false, true},
                        {"Nonsense", "", "", true, false, false}};
  for (const Case& c : cases) {
    auto type = TConvertTypeOptions::CreateFromConvertType(c.convertType);
    EXPECT_EQ(type->SourceType, c.source) << c.convertType;
    EXPECT_EQ(type->DestType, c.dest) << c.convertType;
    EXPECT_EQ(type->Is1To1(), c.oneToOne) << c.convertType;
    EXPECT_EQ(type->IsNTo1(), c.nToOne) << c.convertType;
    EXPECT_EQ(type->IsNToN(), c.nToN) << c.convertType;
  }
  // ItemTypeOf gives the type of one item of a set: a TableSet is made of Tables.
  EXPECT_EQ(TConvertTypeOptions::ItemTypeOf("TableSet"), "Table");
  TConvertTypeOptions partial;
  partial.ConvertType = "TableSetToTable";
  // The partial object has only ConvertType set, yet the copy has SourceType "TableSet" and equals
  // a fully created object of that kind.
  auto copy = TConvertTypeOptions::CopyFrom(partial);
  EXPECT_EQ(copy->SourceType, "TableSet");
  EXPECT_TRUE(copy->SameAs(*TConvertTypeOptions::CreateFromConvertType("TableSetToTable")));
  EXPECT_EQ(copy->DescribeTypes(),
            "ConvertType: TableSetToTable, SourceType: TableSet, DestType: Table, "
            "SourceStoreType: ");
  EXPECT_EQ(
      TConvertTypeOptions::CreateFromFile(WriteSession("x.uld", "[Load]\r\nConvertType=A\r\n")),
      nullptr);
  EXPECT_EQ(copy->Describe(), "DataConvertModel class TConvertTypeOptions");
}

// SameAs with an object of another class throws EInvalidCast instead of returning false; within
// one class, a single field that differs decides the result.
TEST(OptionsModel, SameAsWithAnotherClassIsAnInvalidCast) {
  TConvertMiscOptions misc;
  TConvertRowsSelectOptions rows;
  EXPECT_THROW(misc.SameAs(rows), EInvalidCast);
  TConvertMiscOptions other;
  other.LogFile = "x";
  EXPECT_FALSE(misc.SameAs(other));
  other.LogFile = "";
  EXPECT_TRUE(misc.SameAs(other));
}

TEST(OptionsModel, MultiLineTextsTravelThroughLineBreakMarkers) {
  // A query as typed in the windows (LF), as files of earlier versions hold it (CR LF), and odd
  // mixtures: each is saved and reads back exactly as it was.
  const std::pair<std::string, std::string> cases[] = {
      {"select *\r\nfrom dbo.Orders\r\nwhere Freight > 10",
       "Sql=select *{<br>}from dbo.Orders{<br>}where Freight > 10"},
      {"select *\nfrom dbo.Orders\n", "Sql=select *{<lf>}from dbo.Orders{<lf>}"},
      {"select 1\r\r\n\n-- end", "Sql=select 1{<cr>}{<br>}{<lf>}-- end"},
  };
  // Each form of line break gets its own marker: CR LF becomes {<br>}, a lone LF {<lf>} and a lone
  // CR {<cr>}. In "\r\r\n\n" the CR LF pair is taken before the lone CR and LF, so each key stays
  // on one line and the text reads back unchanged.
  for (const auto& [sql, line] : cases) {
    std::string file = WriteSession("q.ulq", "");
    TSourceQueryOptions saved;
    saved.Sql = sql;
    saved.SaveToFile(file, "Load");
    // The expected bytes show that Sql is the only key these options write.
    EXPECT_EQ(ReadFileBytes(file), "[Load]\r\n" + line + "\r\n");
    TSourceQueryOptions loaded;
    loaded.LoadFromFile(file, "Load");
    EXPECT_EQ(loaded.Sql, sql);
  }
  // A marker typed by the user comes back as a line break.
  EXPECT_EQ(DecodeLineBreaks("a{<br>}b"), "a\r\nb");

  // The question whether a query changed is not fooled by the form of its line breaks; a change
  // of the text still counts.
  TSourceQueryOptions typed, fromOldFile;
  // SameAs treats LF and CR LF as the same, so the two forms of one query are equal; a changed
  // word, or lines joined by a blank instead of a break, still counts as a change.
  typed.Sql = "select *\nfrom t\n";
  fromOldFile.Sql = "select *\r\nfrom t\r\n";
  EXPECT_TRUE(typed.SameAs(fromOldFile));
  fromOldFile.Sql = "select *\r\nfrom u\r\n";
  EXPECT_FALSE(typed.SameAs(fromOldFile));
  fromOldFile.Sql = "select * from t";
  EXPECT_FALSE(typed.SameAs(fromOldFile));
}

// Writing LoadType alone leaves UpdateKey on its line, so a state that writes no UpdateKey does
// not remove the one already in the file.
TEST(OptionsModel, KeysThatANewStateDoesNotWriteKeepTheirOldValue) {
  std::string file = WriteSession("keep.uld", "[Load]\r\nLoadType=2\r\nUpdateKey=OrderID\r\n");
  TMyIniFile ini(file);
  ini.WriteString("Load", "LoadType", "0");
  EXPECT_EQ(ini.ReadString("Load", "UpdateKey", ""), "OrderID");
}

// All four built-in kinds use the section Load; the first carries the .uld filter, and the fourth
// keeps its recent list under SimilarTablesSessions.
TEST(OptionsModel, SessionKindFileSettings) {
  const auto& settings = BuiltInSessionFileSettings();
  ASSERT_EQ(settings.size(), 4u);
  EXPECT_EQ(settings[0].FileFilter, "Import From Table Session(*.uld)|*.uld");
  EXPECT_EQ(settings[3].RegistryListName, "SimilarTablesSessions");
  for (const auto& s : settings) EXPECT_EQ(s.SectionName, "Load");
}
