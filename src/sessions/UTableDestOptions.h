// A destination table of the target database: schema and table, the load type and key, the
// destination fields with their date formats and NULLIF texts ("DestFields"), the table's
// structure, and the writer that puts rows into it (the database, or an SQL script file).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/UNameValueList.h"
#include "sessions/UDestOptions.h"

class TDestSchemaOptions;
class TDestTableOptions;
class TDBTableStruct;
class TDBWriter;
class TSqlWriter;
class TDateFormatMatcher;

class TTableDestOptions : public TDestOptions {
 public:
  TTableDestOptions();
  ~TTableDestOptions() override;

  // "DestSchema", the table keys, then "DestFields".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // "DestFields" (else "Fields") replaces the field lists; a record it cannot parse raises
  // "TTableDestOptions.LoadFromFile, Parse Fields Error.".
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  // Refreshes the destination table's structure from the target database.
  void AfterLoad() override { RefreshTarget(); }
  std::string Describe() const override;
  std::string ClassName() const override { return "TTableDestOptions"; }

  void CreateWriters() override;
  void PrepareWriter() override;
  bool WritesData() const override;
  std::string DescribeTarget() const override;
  std::string TargetName() const override;
  void SelectAllFields() override;
  bool IsDateField(const std::string& name) const override;

  void RefreshTarget();

  std::string GetSchema() const;
  // Sets the schema options' schema and the table options' copy of it.
  void SetSchema(const std::string& schema);
  std::string GetTable() const;
  void SetTable(const std::string& table);
  std::string GetLoadType() const;
  void SetLoadType(const std::string& loadType);
  std::string GetUpdateKey() const;
  void SetUpdateKey(const std::string& key);
  std::string GetSaveToSqlFile() const;
  std::string GetSqlToSqlEncoding() const;
  // The destination table's field names, and field name = database type text.
  std::vector<std::string> GetTableFieldNames() const;
  TNameValueList GetTableFieldDBTypes() const;

  TDestSchemaOptions& SchemaOptions() { return *FSchemaOptions; }
  TDestTableOptions& TableOptions() { return *FTableOptions; }
  TDBTableStruct& TableStruct() { return *FTableStruct; }

 private:
  std::unique_ptr<TDestSchemaOptions> FSchemaOptions;
  std::unique_ptr<TDestTableOptions> FTableOptions;
  std::unique_ptr<TDBTableStruct> FTableStruct;
  std::unique_ptr<TDBWriter> FDBWriter;
  std::unique_ptr<TSqlWriter> FSqlWriter;
  std::unique_ptr<TDateFormatMatcher> FDateFormatMatcher;
};
