// What holds the destination tables of a many-tables session. TSchemaContainOptions: a schema of
// the target database with the load type of every table ("Replace", "Append", "Struct Only") and
// the names of the tables it already has.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sessions/UDataConvertModel.h"

class TDestOptions;
class TDestSchemaOptions;
struct TReferableItems;

// The load type of all tables of a destination schema, written as its name; "0" and "1" of
// earlier versions read as "Replace" and "Append". With it the style of the tables the session
// creates ("TableStyle": "classic" or "native"; empty in files of earlier versions, which then
// take the configured style).
class TDestBatchDBOptions : public TDataConvertModel {
 public:
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TDestBatchDBOptions"; }

  std::string LoadType = "Replace";
  std::string TableStyle;
};

class TDestSetContainOptions : public TDataConvertModel {
 public:
  // Configures the destination options for the item.
  virtual void ApplyItem(TDestOptions& dest, const TReferableItems& item) = 0;
  virtual std::string DescribeDestSet() const = 0;
};

class TSchemaContainOptions : public TDestSetContainOptions {
 public:
  TSchemaContainOptions();
  ~TSchemaContainOptions() override;

  // "DestSchema", then "LoadType" (text), then "TableStyle".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  // Refreshes the table list.
  void AfterLoad() override { RefreshTables(); }
  std::string Describe() const override;
  std::string ClassName() const override { return "TSchemaContainOptions"; }

  // Table name ("\" and "/" become "_"), schema and load type go to the table destination; its
  // field lists are emptied.
  void ApplyItem(TDestOptions& dest, const TReferableItems& item) override;
  std::string DescribeDestSet() const override;

  void RefreshTables();
  bool HasTable(const std::string& name) const;
  std::string GetDestSchema() const;
  void SetDestSchema(const std::string& schema);
  std::string GetLoadType() const;
  void SetLoadType(const std::string& loadType);
  // The "TableStyle" text as stored (empty when the session names none).
  std::string GetTableStyle() const;
  void SetTableStyle(const std::string& style);

  std::vector<std::string> Tables;

 private:
  std::unique_ptr<TDestSchemaOptions> FSchemaOptions;
  std::unique_ptr<TDestBatchDBOptions> FBatchDBOptions;
};
