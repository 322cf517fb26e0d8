// The PostgreSQL writer keeps each row's value storage from row to row: a value a row does not
// give must still be NULL, not the text the row before it gave, in every write mode: as sent, as
// sent again when the server refuses a batch and its rows go again in halves, and in the values
// of a refused row.
#include <gtest/gtest.h>

#include "ReadWriteSides.h"
#include "readers/UTableStruct.h"
#include "writers/UDBConvertObjectFactory.h"
#include "writers/UDBWriter.h"
#include "writers/URefusedRows.h"
#include "writers/UUniDBWriter.h"
#include "writers/UWriteModeSetting.h"

namespace {

struct TLeftOutCase {
  const char* Name;
  const char* LoadType;
  const char* Setting;
  const char* ExpectedMode;
};

class LeftOutValues : public ::testing::TestWithParam<TLeftOutCase> {};

// Each row gives the values of the listed columns only (by index), in that order.
using TGivenRow = std::vector<std::pair<int, TValueText>>;

}  // namespace

TEST_P(LeftOutValues, AreNullAfterARowThatGaveThem) {
  const TLeftOutCase& c = GetParam();
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string target = sides.TargetSchema() + ".t";
  sides.Checker().Exec("create table " + target +
                       " (id integer primary key, name text, note varchar(40), amount numeric "
                       "check (amount >= 0))");
  // Update and Upsert find the rows they change.
  if (std::string(c.LoadType) != "Append")
    for (int id = 1; id <= 5; ++id)
      sides.Checker().Exec("insert into " + target + " values (" + std::to_string(id) +
                           ", 'old', 'old', 9)");

  TWriteModeSetting::Override(c.Setting);
  TDBTableStruct tableStruct;
  tableStruct.SetFactory(&sides.Target());
  tableStruct.Clear();
  tableStruct.SchemaName = sides.TargetSchema();
  tableStruct.TableName = "t";
  tableStruct.LoadType = c.LoadType;
  tableStruct.UpdateKey = "id";
  tableStruct.FillStruct();
  TDBConvertObjectFactory factory;
  factory.SetConnection(&sides.TargetConnection());
  std::unique_ptr<TDBWriter> writer = factory.CreateWriter();
  writer->SetTableStruct(&tableStruct);

  // Texts longer than a short string's inline room, so that a kept buffer would show.
  const std::vector<TGivenRow> rows = {
      {{0, "1"}, {1, "a name longer than sixteen"}, {2, "a note longer than sixteen"}, {3, "1.5"}},
      {{0, "2"}},
      {{0, "3"}, {1, std::nullopt}, {2, ""}},
      {{3, "4.25"}, {0, "4"}, {1, "x"}},
      // Refused by the check: its batch goes again in halves from the rows as they were given.
      {{0, "5"}, {3, "-1"}},
  };
  std::vector<TRefusedRow> refused;
  auto refusable = [&](const auto& write) {
    try {
      write();
    } catch (const ERowsRefused& e) {
      refused.insert(refused.end(), e.Rows().begin(), e.Rows().end());
    }
  };
  writer->SetRefusalsAllowed(10);
  writer->BeforeWork();
  for (const TGivenRow& row : rows) {
    writer->BeginRecord();
    for (const auto& [column, value] : row) writer->SetValue(column, value);
    refusable([&] { writer->Write(); });
  }
  refusable([&] { writer->AfterWork(); });
  TWriteModeSetting::Override("");

  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].RecordIndex, 4);
  EXPECT_EQ(refused[0].Values, (std::vector<TValueText>{"5", std::nullopt, std::nullopt, "-1"}));

  EXPECT_EQ(static_cast<TUniDBWriter&>(*writer).WriteMode(), c.ExpectedMode);
  auto read = sides.Checker().Rows("select id::text, name, note, amount::text from " + target +
                                   " where id <= 4 order by id");
  std::vector<std::vector<TValueText>> expected = {
      {"1", "a name longer than sixteen", "a note longer than sixteen", "1.5"},
      {"2", std::nullopt, std::nullopt, std::nullopt},
      {"3", std::nullopt, "", std::nullopt},
      {"4", "x", std::nullopt, "4.25"},
  };
  EXPECT_EQ(read, expected);
}

INSTANTIATE_TEST_SUITE_P(WriteModes, LeftOutValues,
                         ::testing::Values(TLeftOutCase{"ValuesArray", "Append", "values_array",
                                                        "values_array"},
                                           TLeftOutCase{"Loader", "Append", "loader", "loader"},
                                           TLeftOutCase{"StagedUpsert", "Upsert", "", "staged"}),
                         [](const auto& info) { return info.param.Name; });
