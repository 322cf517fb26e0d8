// The column objects of the many-tables table map: the source column reads the chosen tables, the
// destination column keeps the table map ("TableMaps") and the field map of every table
// ("FieldsMaps"), and creates destination tables that do not exist yet.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/UNameValueList.h"
#include "sessions/UDataConvertModel.h"
#include "sessions/UTableMapsText.h"

class TSourceSetOptions;
class TDestSetOptions;
class TCreateDestTableCommand;
class TTableCreateHelper;

class TItemMapColumnOptions : public TDataConvertModel {
 public:
  // The item list of the table map (owned by the map options) and the two sets.
  void Bind(std::vector<TItemMapItem>* items, TSourceSetOptions* sourceSet,
            TDestSetOptions* destSet);

 protected:
  std::vector<TItemMapItem>* FItems = nullptr;  // not owned
  TSourceSetOptions* FSourceSet = nullptr;      // not owned
  TDestSetOptions* FDestSet = nullptr;          // not owned
};

class TItemMapSourceColumnOptions : public TItemMapColumnOptions {};

class TItemMapDestColumnOptions : public TItemMapColumnOptions {
 public:
  // The name of the table the item writes into; a missing table is created first.
  virtual std::string PrepareDestTable(const std::string& name) = 0;
  // Maps the current source table's columns to the current destination table's fields.
  virtual void ConfigFieldsFor(const std::string& sourceItem) = 0;
  // Work deferred until the item's table holds its data.
  virtual void AfterConvertItem() {}
  virtual const TNameValueList& FieldsMaps() const = 0;
};

// Reads the chosen tables ("SelectedItems", else "SelectedTables", else "Tables"), each
// included with no destination yet; writes nothing.
class TTableItemMapSourceColumnOptions : public TItemMapSourceColumnOptions {
 public:
  void SaveToFile(const std::string&, const std::string&) override {}
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TTableItemMapSourceColumnOptions"; }
};

class TTableItemMapDestColumnOptions : public TItemMapDestColumnOptions {
 public:
  TTableItemMapDestColumnOptions();
  ~TTableItemMapDestColumnOptions() override;

  // "TableMaps" (replacing the whole item list), then "FieldsMaps".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TTableItemMapDestColumnOptions"; }

  std::string PrepareDestTable(const std::string& name) override;
  void ConfigFieldsFor(const std::string& sourceItem) override;
  void AfterConvertItem() override;
  const TNameValueList& FieldsMaps() const override { return FFieldsMaps; }
  void SetFieldsMap(const std::string& sourceItem, const std::string& text);

  bool DestTableCreated() const { return FCreated; }

 private:
  TCreateDestTableCommand& Command();
  // The field map of a table whose destination exists but has no stored map: every source column
  // goes to the destination field of the same name (or of the name a created table gives it).
  std::vector<TFieldMapRecord> FieldMapByNames() const;
  void ApplyFieldMap(const std::vector<TFieldMapRecord>& records);

  TNameValueList FFieldsMaps;
  std::unique_ptr<TTableCreateHelper> FCreateHelper;
  std::unique_ptr<TCreateDestTableCommand> FCommand;
  bool FCreated = false;
  bool FCreatedFromSource = false;
};
