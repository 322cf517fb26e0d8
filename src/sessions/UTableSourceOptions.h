// A source table of the source database: schema and table, the selected columns, the sample, the
// table's structure and the reader whose SELECT lists only the selected columns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sessions/USourceOptions.h"

class TDBHelper;
class TUniDBReader;
class TDBTableStruct;
class TSourceSchemaOptions;
class TSourceTableOptions;

class TTableSourceOptions : public TSourceOptions {
 public:
  TTableSourceOptions();
  ~TTableSourceOptions() override;

  // The column keys, then "SourceSchema", "ShowViews", "SourceTable".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string Describe() const override;
  std::string ClassName() const override { return "TTableSourceOptions"; }

  // Samples the table; a table the source database no longer has raises
  // "Source table <schema>.<table> does not exist." instead of leaving an empty sample.
  void AfterLoad() override;
  // The SELECT already lists only the selected columns.
  TDataReader* GetReader() override { return Reader; }
  void CreateTableStruct() override;
  void CreateReader() override;
  void PrepareReader() override;
  void PrepareSampleReader() override;
  // Fills the structure from the source table, with the selected columns as its fields.
  void RefreshStruct() override;
  std::vector<std::string> GetSelectedColumnNames() const override;
  // "DB: <source database>, Table: <schema>.<table>".
  std::string DescribeSource() const override;
  std::string SourceName() const override;
  void SetItemName(const std::string& name) override { SetTable(name); }
  // "select " + the quoted selected columns joined with "," + " from " + the qualified table.
  virtual std::string BuildSelectSql() const;

  std::string GetSchema() const;
  // Sets the schema options' schema and the table options' copy of it.
  void SetSchema(const std::string& schema);
  std::string GetTable() const;
  // Also makes the table the current item.
  void SetTable(const std::string& table);
  // The source database's kind ("MsSql").
  std::string GetDBType() const;
  // The schema and table quoted by the source dialect.
  std::string QualifiedTableName() const;

  TSourceSchemaOptions& SchemaOptions() { return *FSchemaOptions; }
  TSourceTableOptions& TableOptions() { return *FTableOptions; }

 private:
  const TDBHelper& DBHelper() const;
  // The reader told the table and the statement.
  void PrepareTableReader(const std::string& sql);
  void ReadLegacyColumnKeys(const std::string& fileName, const std::string& section);

  std::unique_ptr<TSourceSchemaOptions> FSchemaOptions;
  std::unique_ptr<TSourceTableOptions> FTableOptions;
  mutable std::unique_ptr<TDBHelper> FDBHelper;
  std::unique_ptr<TUniDBReader> FReader;
  // Column names of the keys "SelectedFields"/"UnloadFields" of old "Unload" sessions.
  bool FFromLegacyColumns = false;
  std::vector<std::string> FLegacyColumnNames;
};
