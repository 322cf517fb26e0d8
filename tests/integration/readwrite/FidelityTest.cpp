// Values from the TDS test server arrive in PostgreSQL unchanged, through every write strategy and
// load type: NULL and empty texts, characters beyond the Basic Multilingual Plane, decimal and
// money extremes, float precision, datetime ticks, datetime2(7), time(7), datetimeoffset with a
// negative offset, the first and last dates, binary bytes, uniqueidentifier, bit, char padding,
// quotes next to ampersands, and the text "null".
#include <gtest/gtest.h>

#include "ReadWriteSides.h"
#include "TestConversion.h"
#include "TestUserFolders.h"
#include "writers/UDBWriteExecutor.h"
#include "writers/UWriteModeSetting.h"
#include "writers/postgres/UPostgresWriter.h"

namespace {

// One column as both sides see it. ReadBack is the PostgreSQL expression whose text result is
// compared, so every check compares PostgreSQL's own text form of the value.
struct TColumn {
  const char* Name;
  const char* SqlServerType;
  const char* PostgresType;
  const char* ReadBack;  // the PostgreSQL expression the check reads
};

// This order is the column order of every create table, insert and read-back. The kRows values and
// the kExpected entries line up with it by position: entry i of an expected row belongs to
// kColumns[i].
const TColumn kColumns[] = {
    {"id", "int primary key", "integer primary key", "id::text"},
    {"t_text", "nvarchar(100) null", "varchar(100)", "t_text"},
    {"t_char", "char(10) null", "varchar(10)", "t_char"},
    {"t_uni", "nvarchar(max) null", "text", "t_uni"},
    {"d38", "decimal(38,10) null", "numeric(38,10)", "d38::text"},
    {"d38i", "decimal(38,0) null", "numeric(38,0)", "d38i::text"},
    {"m", "money null", "numeric(19,4)", "m::text"},
    {"f", "float null", "double precision", "f::text"},
    {"r", "real null", "real", "r::text"},
    {"dt", "datetime null", "timestamp(3)", "dt::text"},
    {"dt2", "datetime2(7) null", "timestamp(6)", "dt2::text"},
    {"tm", "time(7) null", "time(6)", "tm::text"},
    {"dto", "datetimeoffset(7) null", "timestamptz", "dto::text"},
    {"dd", "date null", "date", "dd::text"},
    {"guid", "uniqueidentifier null", "uuid", "upper(guid::text)"},
    {"flag", "bit null", "boolean", "flag::text"},
    {"big", "bigint null", "bigint", "big::text"},
};

// Appended after kColumns only when a case sets WithBinary. encode(..., 'hex') turns each bytea
// into lowercase hex text for the comparison.
const TColumn kBinaryColumns[] = {
    {"bin", "binary(4) null", "bytea", "encode(bin, 'hex')"},
    {"vbin", "varbinary(10) null", "bytea", "encode(vbin, 'hex')"},
    {"img", "image null", "bytea", "encode(img, 'hex')"},
};

// Each row is a full values list in kColumns order, ending in %s where snprintf splices in the
// binary values or nothing. Row 1 is NULL in every nullable column. Rows 2 and 3 carry the
// extremes and edge texts. Their datetime fractions .003 and .007 are values SQL Server datetime
// stores as written.
const char* const kRows[] = {
    "(1, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, "
    "null%s)",
    "(2, N'', 'ab', N'😀 𝄞 ü', 9999999999999999999999999999.9999999999, "
    "99999999999999999999999999999999999999, 922337203685477.5807, 0.1, 0.1, "
    "'2024-03-05 14:07:09.003', '2024-03-05 14:07:09.1234567', '23:59:59.9999999', "
    "'2024-03-05 14:07:09.1234567 -05:30', '0001-01-01', '6F9619FF-8B86-D011-B42D-00C04FD430C8', "
    "1, 9223372036854775807%s)",
    "(3, N'x''&y', 'c', N'null', -9999999999999999999999999999.9999999999, "
    "-99999999999999999999999999999999999999, -922337203685477.5808, 1.7976931348623157E308, "
    "3.4028234E38, '2024-03-05 14:07:09.007', '2021-03-28 02:30:00', '00:00:00', "
    "'9999-12-31 23:59:59.9999999 +14:00', '9999-12-31', 'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11', "
    "0, -9223372036854775808%s)",
};
// Each entry starts with a comma so it can follow the last kColumns value. Entry r goes with
// kRows[r].
const char* const kBinaryValues[] = {", null, null, null", ", 0x0A00FF10, 0x00, 0xDEADBEEF",
                                     ", 0x00000000, 0x, 0x00"};

using TRow = std::vector<TValueText>;
// A default-constructed TValueText holds no value, which is how TPgChecker::Rows reports SQL NULL.
const TValueText N;  // NULL

const std::vector<TRow> kExpected = {
    {"1", N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N},
    {"2", "", "ab        ", "😀 𝄞 ü", "9999999999999999999999999999.9999999999",
     "99999999999999999999999999999999999999", "922337203685477.5807", "0.1", "0.1",
     "2024-03-05 14:07:09.003", "2024-03-05 14:07:09.123456", "23:59:59.999999",
     "2024-03-05 19:37:09.123456+00", "0001-01-01", "6F9619FF-8B86-D011-B42D-00C04FD430C8", "true",
     "9223372036854775807"},
    // The text "null" is a text like any other (the null rules are off by default).
    {"3", "x'&y", "c         ", "null", "-9999999999999999999999999999.9999999999",
     "-99999999999999999999999999999999999999", "-922337203685477.5808", "1.7976931348623157e+308",
     "3.4028235e+38", "2024-03-05 14:07:09.007", "2021-03-28 02:30:00", "00:00:00",
     "9999-12-31 09:59:59.999999+00", "9999-12-31", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", "false",
     "-9223372036854775808"},
};
// Appended to the matching kExpected row when WithBinary is set. The empty varbinary 0x reads back
// as an empty text, not as NULL.
const std::vector<TRow> kExpectedBinary = {
    {N, N, N}, {"0a00ff10", "00", "deadbeef"}, {"00000000", "", "00"}};

// A PostgreSQL writer in a mode the PostgreSQL writer itself never picks.
class TForcedModeWriter : public TPostgresWriter {
 public:
  explicit TForcedModeWriter(std::string mode) : FMode(std::move(mode)) {}
  // Replaces the writer's own mode choice with the fixed mode. The run then uses the case's
  // strategy even though the case's Setting is empty.
  void SetWriteMode() override { FWriteMode = FMode; }

 private:
  std::string FMode;
};

// One parameter set. Setting goes to TWriteModeSetting::Override. A non-empty ForcedMode swaps in
// TForcedModeWriter. ExpectedMode is what WriteMode() must report after the run: for example,
// Append with binary columns under values_array expects one_by_one, and Update or Upsert under
// values_array expects staged.
struct TModeCase {
  std::string Name;
  std::string LoadType;
  std::string Setting;  // the DBImport WriteMode
  bool WithBinary;
  std::string ForcedMode;
  std::string ExpectedMode;
  std::vector<int> PrefilledIds;  // rows of junk the target holds before
};

class Fidelity : public ::testing::TestWithParam<TModeCase> {};

// Joins the kColumns names, followed by the kBinaryColumns names when withBinary is set, with ",
// ". With definitions, each name is followed by its type for the side that postgres selects, e.g.
// "id integer primary key, t_text varchar(100), ...".
std::string ColumnList(bool withBinary, bool definitions, bool postgres) {
  std::string list;
  auto add = [&](const TColumn& c) {
    if (!list.empty()) list += ", ";
    list += c.Name;
    if (definitions) list += std::string(" ") + (postgres ? c.PostgresType : c.SqlServerType);
  };
  for (const auto& c : kColumns) add(c);
  if (withBinary)
    for (const auto& c : kBinaryColumns) add(c);
  return list;
}

// Same order as ColumnList, so field i of a read row matches expected[i].
std::string ReadBackList(bool withBinary) {
  std::string list;
  for (const auto& c : kColumns) list += std::string(list.empty() ? "" : ", ") + c.ReadBack;
  if (withBinary)
    for (const auto& c : kBinaryColumns) list += std::string(", ") + c.ReadBack;
  return list;
}

}  // namespace

TEST_P(Fidelity, EveryValueArrivesUnchanged) {
  const TModeCase& c = GetParam();
  TTestUserFolders folders;
  TReadWriteSides sides;
  ASSERT_TRUE(sides.Ready());
  std::string source = sides.NewSourceTable("fid");
  sides.SourceExec("create table dbo." + source + " (" + ColumnList(c.WithBinary, true, false) +
                   ")");
  for (int row = 0; row < 3; ++row) {
    char values[1024];
    // snprintf cuts the text at the 1024-byte buffer, which has to hold the longest row together
    // with its binary values.
    std::snprintf(values, sizeof values, kRows[row], c.WithBinary ? kBinaryValues[row] : "");
    sides.SourceExec("insert into dbo." + source + " values " + values);
  }
  std::string target = sides.TargetSchema() + ".t";
  sides.Checker().Exec("create table " + target + " (" + ColumnList(c.WithBinary, true, true) +
                       ")");
  // Junk rows fill only a few columns and leave the rest NULL. Replace must leave no trace of ids
  // 7 and 8, since exactly three rows are expected. Update over ids 1 to 3 must overwrite every
  // column, including those the junk left NULL. Upsert must update the prefilled id and insert the
  // others.
  for (int id : c.PrefilledIds)
    sides.Checker().Exec("insert into " + target + " (id, t_text, d38, dt2, flag) values (" +
                         std::to_string(id) + ", 'old', 1, '2000-01-01', true)");

  // The override is cleared right after the run, before any ASSERT below can end the test early.
  TWriteModeSetting::Override(c.Setting);
  TTestConversion conversion(sides, source, "t", c.LoadType, "id");
  if (!c.ForcedMode.empty())
    conversion.UseWriter(std::make_unique<TForcedModeWriter>(c.ForcedMode));
  TConvertStatus status = conversion.Run();
  TWriteModeSetting::Override("");

  EXPECT_EQ(status.ErrorCount, 0) << status.LastError;
  EXPECT_EQ(status.Converted, 3);
  // The downcast relies on DataWriter being a TUniDBWriter, including the forced-mode writer.
  EXPECT_EQ(static_cast<TUniDBWriter&>(*conversion.DataWriter).WriteMode(), c.ExpectedMode);
  auto rows = sides.Checker().Rows("select " + ReadBackList(c.WithBinary) + " from " + target +
                                   " order by id");
  ASSERT_EQ(rows.size(), 3u);
  for (size_t r = 0; r < rows.size(); ++r) {
    TRow expected = kExpected[r];
    if (c.WithBinary)
      expected.insert(expected.end(), kExpectedBinary[r].begin(), kExpectedBinary[r].end());
    ASSERT_EQ(rows[r].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      // Indexes past kColumns map into kBinaryColumns, e.g. i = 17 names bin. The failure message
      // can then name the column.
      const char* column =
          i < std::size(kColumns) ? kColumns[i].Name : kBinaryColumns[i - std::size(kColumns)].Name;
      EXPECT_EQ(rows[r][i], expected[i]) << "row " << r + 1 << ", column " << column;
    }
  }
}

// Each case's Name becomes the test name through the lambda below.
INSTANTIATE_TEST_SUITE_P(
    LoadTypesAndStrategies, Fidelity,
    ::testing::Values(
        TModeCase{"AppendValuesArray", "Append", "values_array", false, "", "values_array", {}},
        TModeCase{"AppendWithBinaryOneByOne", "Append", "values_array", true, "", "one_by_one", {}},
        TModeCase{"AppendLoader", "Append", "loader", true, "", "loader", {}},
        TModeCase{
            "ReplaceValuesArray", "Replace", "values_array", false, "", "values_array", {7, 8}},
        TModeCase{"ReplaceLoader", "Replace", "loader", true, "", "loader", {7}},
        TModeCase{"Update", "Update", "values_array", true, "", "staged", {1, 2, 3}},
        TModeCase{"Upsert", "Upsert", "values_array", true, "", "staged", {2}},
        TModeCase{"UpdateOneByOne", "Update", "", true, "one_by_one", "one_by_one", {1, 2, 3}},
        TModeCase{"UpsertOneByOne", "Upsert", "", true, "one_by_one", "one_by_one", {2}},
        TModeCase{"BatchOperate", "Append", "", true, "batch_operate", "batch_operate", {}},
        TModeCase{"SimpleUpsert", "Upsert", "", true, "simple_upsert", "simple_upsert", {3}}),
    [](const auto& info) { return info.param.Name; });
