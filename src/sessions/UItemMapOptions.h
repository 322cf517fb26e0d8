// Which source item goes to which destination item. One to one: the single source into the single
// destination. N to 1: every chosen table into one shared destination table. N to N: the table map
// (source table -> destination table or "To Be Created") with a field map per table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sessions/UDataConvertModel.h"
#include "sessions/UTableMapsText.h"

class TOptionObjectFactory;
class TConvertTypeOptions;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapSourceColumnOptions;
class TItemMapDestColumnOptions;
class TSchemaRun;

class TItemMapOptions : public TDataConvertModel {
 public:
  virtual void SetSourceSet(TSourceSetOptions* sourceSet) { SourceSet = sourceSet; }
  virtual void SetDestSet(TDestSetOptions* destSet) { DestSet = destSet; }
  virtual int GetItemCount() const;
  virtual void SelectItem(int index) = 0;
  virtual void AfterConvertItem(int index) {}
  // The run the session's items belong to (not owned); only kinds that create tables use it.
  virtual void SetSchemaRun(TSchemaRun*) {}
  // Item i's source as "schema.table" (or as the set names it), without selecting the item.
  virtual std::string ItemTitle(int index);
  // The destination table item i writes into, letter case ignored, without selecting or
  // creating anything: items with equal texts write into one table. Empty for the kinds whose
  // items all write into the one destination.
  virtual std::string ItemTargetKey(int index) { return {}; }

  TSourceSetOptions* SourceSet = nullptr;  // not owned
  TDestSetOptions* DestSet = nullptr;      // not owned
};

// Persists nothing.
class TStatelessItemMapOptions : public TItemMapOptions {
 public:
  void SaveToFile(const std::string&, const std::string&) override {}
  void LoadFromFile(const std::string&, const std::string&) override {}
  bool SameAs(const TDataConvertModel& other) const override;
};

class T1To1ItemMapOptions : public TStatelessItemMapOptions {
 public:
  std::string ClassName() const override { return "T1To1ItemMapOptions"; }
  void SelectItem(int) override {}
};

class TNTo1ItemMapOptions : public TStatelessItemMapOptions {
 public:
  std::string ClassName() const override { return "TNTo1ItemMapOptions"; }
  // Selects the source table and marks the destination as shared, first and last item.
  void SelectItem(int index) override;
};

class TNToNItemMapOptions : public TItemMapOptions {
 public:
  TNToNItemMapOptions(TOptionObjectFactory& factory, const TConvertTypeOptions& types);
  ~TNToNItemMapOptions() override;

  // The source column options (nothing), then the destination column options ("TableMaps",
  // "FieldsMaps").
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  // The table maps row by row, then the field maps entry by entry.
  bool SameAs(const TDataConvertModel& other) const override;
  std::string Describe() const override;
  std::string ClassName() const override { return "TNToNItemMapOptions"; }

  void SetSourceSet(TSourceSetOptions* sourceSet) override;
  void SetDestSet(TDestSetOptions* destSet) override;
  // The included rows only.
  int GetItemCount() const override;
  // The i-th included row: its source table becomes current, its destination table is created
  // when missing, made current, and its fields are mapped. A table "To Be Created" is named by the
  // destination column (in the native style, after PostgreSQL's conventions).
  void SelectItem(int index) override;
  // Builds the indexes of a table created for the item, now that it holds its data.
  void AfterConvertItem(int index) override;
  void SetSchemaRun(TSchemaRun* run) override;
  std::string ItemTitle(int index) override;
  // The named destination table, or the name a "To Be Created" table gets.
  std::string ItemTargetKey(int index) override;

  // Position of the i-th included row in Items; raises
  // "TNToNItemMapOptions.GetOriginIndex(<i>)".
  int GetOriginIndex(int index) const;
  void SetDestItem(int index, const std::string& name);

  std::vector<TItemMapItem> Items;
  std::unique_ptr<TItemMapSourceColumnOptions> SourceColumns;
  std::unique_ptr<TItemMapDestColumnOptions> DestColumns;

  static constexpr const char* ToBeCreated = "To Be Created";
};
