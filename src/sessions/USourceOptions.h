// One source of a conversion (a table or a query on the source database) with its column
// selection: what is persisted in the session file, the sample of the source's first rows, and the
// reader the conversion reads through. TSourceOptions holds what does not depend on the kind of
// source; the table and query kinds derive from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/UNameValueList.h"
#include "platform/UValueText.h"
#include "sessions/UDataConvertModel.h"

class TDataReader;
class TTableStruct;
class TPartColumnDataReaderAdapter;

class TSourceOptions : public TDataConvertModel {
 public:
  TSourceOptions();
  ~TSourceOptions() override;

  // Keys "Columns" (positions + 1 joined with "|"), "SelectedColumnNames", "MapColumns".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  // Loading a session samples the source.
  void AfterLoad() override { ReadSample(); }
  std::string Describe() const override;

  // Makes TableStruct (the database kinds make a database table structure).
  virtual void CreateTableStruct();
  // The reader to convert from: the source reader, or a column subset of it when only some
  // columns are selected.
  virtual TDataReader* GetReader();
  virtual void CreateReader() = 0;
  // Configures the reader to read the selected columns.
  virtual void PrepareReader() = 0;
  // Configures the reader for sampling; the base prepares it as for reading.
  virtual void PrepareSampleReader() { PrepareReader(); }
  // Gives the source's table structure the selected column names.
  virtual void RefreshStruct() {}
  // The names of the selected columns, looked up by position in AllColumnNames.
  virtual std::vector<std::string> GetSelectedColumnNames() const;
  // Drops a selection that no longer fits the source (a position beyond its columns).
  virtual void ValidateSelection();
  virtual bool CanCompareNames() const { return true; }
  virtual void BeforePrepare() {}
  // Position of a name in AllColumnNames (letter case ignored), or -1.
  virtual int IndexOfColumn(const std::string& name) const;
  // Refreshes the structure before a destination table is created from a non-table source.
  virtual void UpdateStruct() { RefreshStruct(); }
  // Column name = field-type name (such as "ftString") of every selected column, from the
  // source's table structure.
  virtual TNameValueList SourceFieldTypes() const;
  virtual std::string DescribeSource() const = 0;
  virtual std::string SourceName() const = 0;
  // Makes a table of a table set the current item.
  virtual void SetItemName(const std::string& name) = 0;

  // Samples the source: AllColumnNames and at most 10 rows.
  void ReadSample();
  // The sample with the columns the reader gives, in its order (the selected columns when only
  // some are read): column i of it belongs to write field i of the destination.
  TSampleRows SelectedSampleRows() const;
  // Run for every conversion item before converting: sample, validate the selection (no selection
  // means every column), refresh the structure and prepare the reader.
  void PrepareConvert();
  // Every column in source order.
  void SelectAllColumns();
  void ClearSelection();
  // True when the selection covers every column of the source.
  bool AllColumnsSelected() const;

  static constexpr int SampleRowCount = 10;

  std::string SetType = "SetType1To1";
  std::string ItemName;
  std::string ItemTitle;
  bool MapColumns = false;
  std::vector<int> SelectedColumns;  // zero-based positions, in output order
  std::vector<std::string> SelectedColumnNames;
  std::vector<std::string> AllColumnNames;
  TSampleRows SampleRows;
  TDataReader* Reader = nullptr;  // created and owned by the subclass
  std::unique_ptr<TTableStruct> TableStruct;

 protected:
  // The text of the persisted column selection for Describe.
  std::string DescribeSelection() const;
  // "Source Field Type:" and the selected fields with their field types.
  std::string DescribeFieldTypes() const;

 private:
  // The reader over the selected columns only, when not all of them are read.
  std::unique_ptr<TPartColumnDataReaderAdapter> FColumnSubset;
};
