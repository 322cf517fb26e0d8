// The kind-independent part of a conversion source.
#include "sessions/USourceOptions.h"

#include <algorithm>

#include "logging/ULogger.h"
#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UScopeGuard.h"
#include "platform/UStrings.h"
#include "readers/UDataReader.h"
#include "readers/UPartColumnDataReader.h"
#include "readers/UTableStruct.h"
#include "sessions/UDelimitedText.h"

// The adapter is made once and reused by every GetReader call that selects a column subset.
TSourceOptions::TSourceOptions()
    : FColumnSubset(std::make_unique<TPartColumnDataReaderAdapter>()) {}
TSourceOptions::~TSourceOptions() = default;

void TSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  std::vector<std::string> columns;
  // Positions are stored one-based: {0, 2} is written as "1|3".
  for (int position : SelectedColumns) columns.push_back(std::to_string(position + 1));
  TIniFile ini(fileName);
  ini.WriteString(section, "Columns", JoinText(columns, "|"));
  ini.WriteString(section, "SelectedColumnNames", JoinRecordFields(SelectedColumnNames, '|'));
  ini.WriteBool(section, "MapColumns", MapColumns);
}

void TSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(fileName);
  MapColumns = ini.ReadBool(section, "MapColumns", false);
  std::string columns = TrimBlanks(ini.ReadString(section, "Columns", ""));
  // A missing or empty key keeps the selection already held instead of clearing it.
  if (!columns.empty()) {
    SelectedColumns.clear();
    for (const std::string& item : SplitText(columns, "|")) {
      int number = 0;
      // A position that is not a number would select a column nobody chose.
      if (!TryStrToInt(item, number))
        throw EConvertError("TSourceOptions.LoadFromFile, Columns: '" + item +
                            "' is not a column number.");
      // "1|3" loads as {0, 2}. A stored "0" becomes -1, which GetSelectedColumnNames skips.
      SelectedColumns.push_back(number - 1);
    }
  }
  std::string names = TrimBlanks(ini.ReadString(section, "SelectedColumnNames", ""));
  if (!names.empty()) {
    SelectedColumnNames.clear();
    // Only the first field of each record is kept as the name.
    for (const std::vector<std::string>& record : ParseRecords(names, '|', '\0'))
      SelectedColumnNames.push_back(record.front());
  }
}

bool TSourceOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass<TSourceOptions>(*this, other);
  return MapColumns == o.MapColumns && SelectedColumns == o.SelectedColumns &&
         SelectedColumnNames == o.SelectedColumnNames;
}

std::string TSourceOptions::DescribeSelection() const {
  std::vector<std::string> columns;
  for (int position : SelectedColumns) columns.push_back(std::to_string(position + 1));
  return "Columns: " + JoinText(columns, "|") + "\r\n" +
         "SelectedColumnNames: " + JoinText(SelectedColumnNames, "|") + "\r\n" +
         "MapColumns: " + (MapColumns ? "1" : "0");
}

std::string TSourceOptions::Describe() const {
  return TDataConvertModel::Describe() + "\r\n" + DescribeSelection();
}

std::string TSourceOptions::DescribeFieldTypes() const {
  std::string text = "Source Field Type:";
  if (TableStruct)
    for (const std::string& line : TableStruct->GetFieldTypeNames()) text += "\r\n" + line;
  return text;
}

void TSourceOptions::CreateTableStruct() { TableStruct = std::make_unique<TTableStruct>(); }

TNameValueList TSourceOptions::SourceFieldTypes() const {
  TNameValueList types;
  if (TableStruct)
    for (const std::string& field : TableStruct->WriteFields)
      types.Add(field, FieldTypeName(TableStruct->FieldType(field)));
  return types;
}

std::vector<std::string> TSourceOptions::GetSelectedColumnNames() const {
  // Positions outside AllColumnNames are skipped, so the result can be shorter than
  // SelectedColumns.
  std::vector<std::string> names;
  for (int position : SelectedColumns)
    if (position >= 0 && position < static_cast<int>(AllColumnNames.size()))
      names.push_back(AllColumnNames[position]);
  return names;
}

void TSourceOptions::ValidateSelection() {
  for (int position : SelectedColumns)
    if (position >= static_cast<int>(AllColumnNames.size())) {
      ClearSelection();
      return;
    }
}

int TSourceOptions::IndexOfColumn(const std::string& name) const {
  return IndexOfText(AllColumnNames, name);
}

void TSourceOptions::ClearSelection() {
  SelectedColumns.clear();
  SelectedColumnNames.clear();
}

void TSourceOptions::SelectAllColumns() {
  SelectedColumns.clear();
  for (int i = 0; i < static_cast<int>(AllColumnNames.size()); ++i) SelectedColumns.push_back(i);
  SelectedColumnNames = AllColumnNames;
}

bool TSourceOptions::AllColumnsSelected() const {
  // When names are compared, the joined lists must match exactly, in order and letter case.
  // Otherwise only the counts are compared, so {0, 0, 1} over three columns counts as all.
  if (CanCompareNames() && !SelectedColumnNames.empty())
    return TrimBlanks(JoinText(SelectedColumnNames, "\r\n")) ==
           TrimBlanks(JoinText(AllColumnNames, "\r\n"));
  return SelectedColumns.size() == AllColumnNames.size();
}

TDataReader* TSourceOptions::GetReader() {
  if (AllColumnsSelected()) return Reader;
  std::vector<int> positions;
  // The names, not the stored positions, decide the subset, and the positions found replace
  // SelectedColumns. A name that is not found gives -1.
  for (const std::string& name : SelectedColumnNames) positions.push_back(IndexOfColumn(name));
  SelectedColumns = positions;
  std::vector<std::string> columnMap;
  // The map holds zero-based positions as text: names "c", "a" over columns a, b, c give "2", "0".
  for (int position : positions) columnMap.push_back(std::to_string(position));
  return FColumnSubset->GetReader(Reader, columnMap);
}

void TSourceOptions::ReadSample() {
  // Cleared first, so a read that fails leaves nothing from an earlier sample.
  AllColumnNames.clear();
  SampleRows.clear();
  if (!TableStruct) CreateTableStruct();
  TableStruct->Clear();
  if (Reader == nullptr) CreateReader();
  PrepareSampleReader();
  Reader->OpenFirst(SampleRowCount);
  // The reader is closed when the method returns or throws.
  auto close = OnScopeExit([this] { Reader->Close(); });
  for (int i = 0; i < Reader->GetFieldCount(); ++i)
    AllColumnNames.push_back(Reader->GetFieldName(i));
  // A reader that could not count its rows (-1) is sampled as far as it goes.
  int total = Reader->GetTotalRows();
  // A count of 3 reads 3 rows, and -1 reads up to 10. HasNext can still end the loop early.
  int rows = total < 0 ? SampleRowCount : std::min(SampleRowCount, total);
  for (int row = 0; row < rows && Reader->HasNext(); ++row) {
    TSampleRow values;
    // Values are read before Next, so the first row taken is the one the reader stands on after
    // OpenFirst.
    for (int i = 0; i < Reader->GetFieldCount(); ++i) values.push_back(Reader->GetFieldValue(i));
    SampleRows.push_back(std::move(values));
    Reader->Next();
  }
}

TSampleRows TSourceOptions::SelectedSampleRows() const {
  if (AllColumnsSelected()) return SampleRows;
  std::vector<int> positions = SelectedColumns;
  // As in GetReader, names win over positions when any are held.
  if (!SelectedColumnNames.empty()) {
    positions.clear();
    for (const std::string& name : SelectedColumnNames) positions.push_back(IndexOfColumn(name));
  }
  TSampleRows rows;
  rows.reserve(SampleRows.size());
  for (const TSampleRow& row : SampleRows) {
    // A position outside the row yields an empty value, so each row gets one value per position.
    TSampleRow values;
    for (int position : positions)
      values.push_back(position >= 0 && position < static_cast<int>(row.size()) ? row[position]
                                                                                : std::nullopt);
    rows.push_back(std::move(values));
  }
  return rows;
}

void TSourceOptions::PrepareConvert() {
  BeforePrepare();
  // Sampling comes first because ValidateSelection checks positions against the AllColumnNames it
  // fills. The structure is refreshed after the selection is settled, and the reader is prepared
  // last.
  ReadSample();
  ValidateSelection();
  // An empty selection, including one just dropped by validation, becomes every column.
  if (SelectedColumns.empty()) SelectAllColumns();
  RefreshStruct();
  PrepareReader();
}
