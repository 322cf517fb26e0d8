// Which items of a source set were chosen. TSchemaChoiceOptions: tables of one source schema
// (keys "SourceSchema", "ShowViews", "SelectedItems").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sessions/UDataConvertModel.h"

class TSourceOptions;
class TSourceSchemaOptions;
class TSourceItemsOptions;

class TSourceSetChoiceOptions : public TDataConvertModel {
 public:
  virtual std::string FirstItem() const = 0;
  virtual int ItemCount() const = 0;
  // Letter case ignored; -1 when absent.
  virtual int IndexOfItem(const std::string& name) const = 0;
  virtual std::vector<std::string> Items() const = 0;
  virtual std::string ItemDisplayName(const std::string& name) const { return name; }
  virtual std::string DescribeSourceSet() const = 0;
  // Makes the item at index the current source of the source options.
  virtual void SelectInto(TSourceOptions& source, int index) = 0;
};

class TSchemaChoiceOptions : public TSourceSetChoiceOptions {
 public:
  TSchemaChoiceOptions();
  ~TSchemaChoiceOptions() override;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  void AfterLoad() override;
  std::string Describe() const override;
  std::string ClassName() const override { return "TSchemaChoiceOptions"; }

  std::string FirstItem() const override;
  int ItemCount() const override;
  int IndexOfItem(const std::string& name) const override;
  std::vector<std::string> Items() const override;
  // The schema, or the source database's name when the schema is empty.
  std::string DescribeSourceSet() const override;
  // Schema first, then the table at index; raises for an index beyond the list.
  void SelectInto(TSourceOptions& source, int index) override;

  TSourceSchemaOptions& SchemaOptions() { return *FSchemaOptions; }
  TSourceItemsOptions& ItemsOptions() { return *FItemsOptions; }

 private:
  std::unique_ptr<TSourceSchemaOptions> FSchemaOptions;
  std::unique_ptr<TSourceItemsOptions> FItemsOptions;
};
