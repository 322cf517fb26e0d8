// The column objects of the many-tables table map: the source column reads the chosen tables, the
// destination column keeps the table map ("TableMaps") and the field map of every table
// ("FieldsMaps"), and creates destination tables that do not exist yet.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/UTableInfo.h"
#include "platform/UNameValueList.h"
#include "sessions/UDataConvertModel.h"
#include "sessions/UTableMapsText.h"

class TSourceSetOptions;
class TDestSetOptions;
class TCreateDestTableCommand;
class TTableCreateHelper;
class TTableCreator;
class TSchemaRun;
struct TNativeTable;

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
  // The run the items belong to (not owned): it receives the tables created, the foreign keys to
  // create after the load and the notes; in a dry run it records the statements instead.
  virtual void SetSchemaRun(TSchemaRun* run) { FRun = run; }
  // The name of a table "To Be Created" for a source item: the source item's own name here.
  virtual std::string NewTableName(const std::string& sourceItem) { return sourceItem; }
  // The name of the table the item writes into; a missing table is created first.
  virtual std::string PrepareDestTable(const std::string& name) = 0;
  // Maps the current source table's columns to the current destination table's fields.
  virtual void ConfigFieldsFor(const std::string& sourceItem) = 0;
  // True when a dry run only described the current item's table: the target does not have it.
  virtual bool DestTableOnlyDescribed() const { return false; }
  // Work deferred until the item's table holds its data.
  virtual void AfterConvertItem() {}
  virtual const TNameValueList& FieldsMaps() const = 0;

 protected:
  TSchemaRun* FRun = nullptr;  // not owned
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

  // In the native style: the source table's native name, numbered when another table of the run
  // took it.
  std::string NewTableName(const std::string& sourceItem) override;
  // A native-style table that cannot be created (a column type without a faithful PostgreSQL
  // form) raises with the reason; the classic style logs failures and goes on.
  std::string PrepareDestTable(const std::string& name) override;
  void ConfigFieldsFor(const std::string& sourceItem) override;
  // The classic style builds the indexes of a created table. The native style builds them too
  // (a refused index is a failure note of the run), restarts the identity columns after the
  // loaded rows, and hands the run the table's foreign keys.
  void AfterConvertItem() override;
  const TNameValueList& FieldsMaps() const override { return FFieldsMaps; }
  void SetFieldsMap(const std::string& sourceItem, const std::string& text);

  bool DestTableCreated() const { return FCreated; }
  bool DestTableOnlyDescribed() const override;
  // True when the session creates its tables in the native style.
  bool NativeStyle() const;
  // The statements that would create the destination table of a source table in the session's
  // style (CREATE TABLE, its indexes and, in the native style, its CHECK constraints), without
  // running anything; raises what describing or
  // mapping the source raises.
  std::string CreateTableSqlFor(const std::string& sourceItem);

 private:
  TCreateDestTableCommand& Command();
  TSchemaRun& Run();
  // The field map of a table whose destination exists but has no stored map: every source column
  // goes to the destination field of the same name (or of the name a created table gives it).
  std::vector<TFieldMapRecord> FieldMapByNames() const;
  void ApplyFieldMap(const std::vector<TFieldMapRecord>& records);
  // Describes the current source table in the native style for a table of the target schema.
  TNativeTable DescribeNative(const std::string& destTable);
  std::string CreateNative(const std::string& name);
  // The current item's table and its columns become a table of the run.
  void RegisterRunTable(const std::vector<TFieldMapRecord>& records);
  void AfterNativeItem();

  TNameValueList FFieldsMaps;
  std::unique_ptr<TTableCreateHelper> FCreateHelper;
  std::unique_ptr<TCreateDestTableCommand> FCommand;
  std::unique_ptr<TSchemaRun> FOwnRun;  // when no run was given
  std::unique_ptr<TTableCreator> FNativeCreator;
  std::unique_ptr<TTableInfo> FNativeInfo;  // the created table's description, until the load ends
  std::string FDestName;                    // the current item's destination table
  bool FCreated = false;
  bool FCreatedFromSource = false;
};
