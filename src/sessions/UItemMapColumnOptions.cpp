// Column options of the many-tables table map.
#include "sessions/UItemMapColumnOptions.h"

#include <stdexcept>

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBObjectFactory.h"
#include "logging/ULogger.h"
#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "schema/UCreateDestTableCommand.h"
#include "schema/UDBFieldTypeMap.h"
#include "schema/UDeferredTableWork.h"
#include "schema/UNativeTableMapper.h"
#include "schema/USchemaRun.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableCreator.h"
#include "schema/UTableCreatorClasses.h"
#include "schema/UTableInfoMapper.h"
#include "schema/UTableStyle.h"
#include "sessions/UDelimitedText.h"
#include "sessions/UDestOptions.h"
#include "sessions/UDestSetContainOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/USourceOptions.h"
#include "sessions/USourceSetOptions.h"
#include "sessions/UTableDestOptions.h"
#include "sessions/UTableSourceOptions.h"

namespace {

// Turns a missing factory into a std::logic_error naming the side, e.g. "No target database", so
// that callers can hold a reference.
TDBObjectFactory& RequireFactory(TDBObjectFactory* factory, const char* side) {
  if (factory == nullptr) throw std::logic_error(std::string("No ") + side + " database");
  return *factory;
}

}  // namespace

// The three pointers are kept as given and never owned; the methods below dereference the sets, so
// they need a binding with non-null sets.
void TItemMapColumnOptions::Bind(std::vector<TItemMapItem>* items, TSourceSetOptions* sourceSet,
                                 TDestSetOptions* destSet) {
  FItems = items;
  FSourceSet = sourceSet;
  FDestSet = destSet;
}

void TTableItemMapSourceColumnOptions::LoadFromFile(const std::string& fileName,
                                                    const std::string& section) {
  TMyIniFile ini(fileName);
  // Three keys are tried in order and the first non-empty list wins; a section with none of them
  // leaves the item list empty.
  std::vector<std::string> names = ParseCommaText(ini.ReadString(section, "SelectedItems", ""));
  if (names.empty()) names = ParseCommaText(ini.ReadString(section, "SelectedTables", ""));
  if (names.empty()) names = ParseCommaText(ini.ReadString(section, "Tables", ""));
  // The shared item list is replaced, not merged: each name becomes an included item with an empty
  // destination.
  FItems->clear();
  for (const std::string& name : names) FItems->push_back(TItemMapItem{true, name, ""});
}

// Only the class is checked; the item list belongs to the map options, whose SameAs compares it.
bool TTableItemMapSourceColumnOptions::SameAs(const TDataConvertModel& other) const {
  SameClass(*this, other);
  return true;
}

TTableItemMapDestColumnOptions::TTableItemMapDestColumnOptions()
    : FCreateHelper(std::make_unique<TTableCreateHelper>()) {}

TTableItemMapDestColumnOptions::~TTableItemMapDestColumnOptions() = default;

void TTableItemMapDestColumnOptions::SaveToFile(const std::string& fileName,
                                                const std::string& section) {
  TIniFile ini(fileName);
  // The table map is written from the shared item list, so the chosen tables and their destination
  // names are saved together under one key.
  ini.WriteString(section, "TableMaps", TableMapsText(*FItems));
  ini.WriteString(section, "FieldsMaps", FieldsMapsText(FFieldsMaps));
}

// Loading replaces the whole item list from "TableMaps", so this must run after the source
// column's LoadFromFile; TNToNItemMapOptions::LoadFromFile calls it second.
void TTableItemMapDestColumnOptions::LoadFromFile(const std::string& fileName,
                                                  const std::string& section) {
  TMyIniFile ini(fileName);
  *FItems = ParseTableMaps(ini.ReadString(section, "TableMaps", ""));
  FFieldsMaps = ParseFieldsMaps(ini.ReadString(section, "FieldsMaps", ""));
}

// Only the field maps are compared; the table map is compared by TNToNItemMapOptions::SameAs.
bool TTableItemMapDestColumnOptions::SameAs(const TDataConvertModel& other) const {
  return FFieldsMaps == SameClass(*this, other).FFieldsMaps;
}

void TTableItemMapDestColumnOptions::SetFieldsMap(const std::string& sourceItem,
                                                  const std::string& text) {
  FFieldsMaps.SetValue(sourceItem, text);
}

// Made on first use and kept for the life of these options, bound to the factories present at that
// first call; both must exist then, or a logic_error is thrown.
TCreateDestTableCommand& TTableItemMapDestColumnOptions::Command() {
  if (!FCommand)
    FCommand = std::make_unique<TCreateDestTableCommand>(
        RequireFactory(TargetDBFactory(), "target"), &RequireFactory(SourceDBFactory(), "source"));
  return *FCommand;
}

// A run given through SetSchemaRun wins; otherwise one private run is made on first use and reused
// for every item.
TSchemaRun& TTableItemMapDestColumnOptions::Run() {
  if (FRun != nullptr) return *FRun;
  if (!FOwnRun) FOwnRun = std::make_unique<TSchemaRun>();
  return *FOwnRun;
}

namespace {

// Both casts are reference casts, so a destination set that is not a TNItemDestSetOptions holding
// a TSchemaContainOptions throws std::bad_cast.
TSchemaContainOptions& Container(TDestSetOptions* destSet) {
  return dynamic_cast<TSchemaContainOptions&>(
      *dynamic_cast<TNItemDestSetOptions&>(*destSet).ContainOptions);
}

}  // namespace

// Unlike Container, this uses pointer casts, so any missing piece (another set type, another
// container, no target) answers false rather than throwing.
bool TTableItemMapDestColumnOptions::NativeStyle() const {
  auto* set = dynamic_cast<TNItemDestSetOptions*>(FDestSet);
  if (set == nullptr) return false;
  auto* container = dynamic_cast<TSchemaContainOptions*>(set->ContainOptions.get());
  TDBObjectFactory* target = TargetDBFactory();
  // Only a target whose type selects "postgres" can be native; every other target uses the classic
  // style, whatever table style the session names.
  if (container == nullptr || target == nullptr ||
      DBTypeSelector(target->GetDBType()) != "postgres")
    return false;
  return TTableStyleSetting::ForSession(container->GetTableStyle()) == TTableStyle::Native;
}

// True only for a table this item would create, within a run given from outside that is a dry run;
// the private run never counts.
bool TTableItemMapDestColumnOptions::DestTableOnlyDescribed() const {
  return FCreated && FRun != nullptr && FRun->DryRun();
}

std::string TTableItemMapDestColumnOptions::NewTableName(const std::string& sourceItem) {
  // Outside the native style a new table keeps the source item's name unchanged.
  if (!NativeStyle()) return sourceItem;
  std::string sourceSchema;
  // A source that is not a table contributes an empty source schema.
  if (auto* table = dynamic_cast<TTableSourceOptions*>(&FSourceSet->Source()))
    sourceSchema = table->GetSchema();
  return Run().NativeTableName(Container(FDestSet).GetDestSchema(), sourceSchema, sourceItem);
}

// Per item: clear the previous item's state, keep the table if the container lists it, otherwise
// create it natively, from the source table or from the source's columns, counting each creation
// in the run.
std::string TTableItemMapDestColumnOptions::PrepareDestTable(const std::string& name) {
  FCreated = false;
  FCreatedFromSource = false;
  FNativeInfo.reset();
  FNativeCreator.reset();
  FDestName = name;
  auto& container = Container(FDestSet);
  // Refreshed first so that a table created by an earlier item of the same run is found and not
  // created again.
  container.RefreshTables();
  if (container.HasTable(name)) {
    // Emptied and loaded while the other tables of the run are loaded in any order: its foreign
    // keys come off now and back after the load.
    if (NativeStyle() && SameText(container.GetLoadType(), "Replace"))
      DetachForeignKeys(Run(), RequireFactory(TargetDBFactory(), "target"),
                        container.GetDestSchema(), name);
    return name;
  }
  // Set before any creation step runs.
  FCreated = true;
  TSourceOptions& source = FSourceSet->Source();
  TDBObjectFactory& sourceFactory = RequireFactory(SourceDBFactory(), "source");
  TDBObjectFactory& targetFactory = RequireFactory(TargetDBFactory(), "target");
  // The native path needs a table source; a native-style session with another source goes on to
  // the classic creators.
  if (NativeStyle() && dynamic_cast<TTableSourceOptions*>(&source) != nullptr)
    return CreateNative(name);
  // Classic statements go through the run's executor for the target, which in a dry run records
  // them.
  Command().TableCreator().SetSqlExecutor(&Run().Executor(targetFactory));
  if (auto* table = dynamic_cast<TTableSourceOptions*>(&source)) {
    // Marks that index statements are kept for this table; AfterConvertItem calls CreateIndexes
    // only for such tables.
    FCreatedFromSource = true;
    std::string created = Command().CreateFromSource(
        sourceFactory.GetDBDictionary().GetProviderName(), table->GetSchema(), table->GetTable(),
        targetFactory.GetDBDictionary().GetProviderName(), container.GetDestSchema(), name);
    ++Run().TablesCreated;
    return created;
  }
  // Other sources: their structure is refreshed, their field types mapped to the target provider,
  // and the proposed columns (with the creator's default type to fall back on) make the table.
  source.UpdateStruct();
  FCreateHelper->MapFieldTypes(source.SourceFieldTypes(),
                               targetFactory.GetDBDictionary().GetProviderName());
  std::string created = Command().CreateFromColumns(
      container.GetDestSchema(), name,
      FCreateHelper->ProposedColumns(Command().TableCreator().GetDefaultFieldType()));
  ++Run().TablesCreated;
  return created;
}

// Needs a table source: the reference cast throws std::bad_cast for any other.
TNativeTable TTableItemMapDestColumnOptions::DescribeNative(const std::string& destTable) {
  auto& table = dynamic_cast<TTableSourceOptions&>(FSourceSet->Source());
  TDBObjectFactory& sourceFactory = RequireFactory(SourceDBFactory(), "source");
  TDBObjectFactory& targetFactory = RequireFactory(TargetDBFactory(), "target");
  std::string schema = Container(FDestSet).GetDestSchema();
  std::unique_ptr<TTableInfo> info =
      sourceFactory.GetDBDictionary().GetTableInfo(table.GetSchema(), table.GetTable());
  // Tables of the run made at once claim their index and key names one after another.
  auto guard = Run().Guard();
  // The guard taken above is held while the run's name set is read and extended, so the table's
  // name is in it before the mapper claims index and key names from it.
  TNativeNameSet& names = Run().RelationNames(schema, targetFactory);
  // Adding the table's own name keeps the mapper from giving it to an index or constraint.
  if (!names.Contains(destTable)) names.Add(destTable);
  return TNativeTableMapper::Map(*info, schema, destTable, names);
}

std::string TTableItemMapDestColumnOptions::CreateNative(const std::string& name) {
  TDBObjectFactory& targetFactory = RequireFactory(TargetDBFactory(), "target");
  TNativeTable table = DescribeNative(name);
  // Mapping warnings are recorded against the run's current item and do not stop the creation.
  for (const std::string& warning : table.Warnings) Run().Warn(Run().CurrentItem(), warning);
  // Kept past this call: the creator holds a raw pointer to it, and AfterNativeItem still needs
  // its checks and foreign keys.
  FNativeInfo = std::move(table.Info);
  FNativeCreator = NewStyledTableCreator(targetFactory.GetDBType(), TTableStyle::Native);
  FNativeCreator->SetSqlExecutor(&Run().Executor(targetFactory));
  FNativeCreator->SetTableInfo(FNativeInfo.get());
  // Only the table is made here; its indexes wait for AfterNativeItem, once the rows are loaded.
  FNativeCreator->CreateTableOnly();
  FCreatedFromSource = true;
  ++Run().TablesCreated;
  return name;
}

// Builds text only: the creator gets a description and is asked for SQL, never given an executor.
std::string TTableItemMapDestColumnOptions::CreateTableSqlFor(const std::string& sourceItem) {
  TDBObjectFactory& sourceFactory = RequireFactory(SourceDBFactory(), "source");
  TDBObjectFactory& targetFactory = RequireFactory(TargetDBFactory(), "target");
  auto* table = dynamic_cast<TTableSourceOptions*>(&FSourceSet->Source());
  // A source that is not a table has nothing to describe, so it is refused with the item's name.
  if (table == nullptr) throw EQuillmoorError("The source of " + sourceItem + " is not a table.");
  std::string schema = Container(FDestSet).GetDestSchema();
  std::unique_ptr<TTableInfo> info;
  std::unique_ptr<TTableCreator> creator;
  if (NativeStyle()) {
    std::string sourceSchema = table->GetSchema();
    std::unique_ptr<TTableInfo> source =
        sourceFactory.GetDBDictionary().GetTableInfo(sourceSchema, sourceItem);
    // The names the run would give, without taking them.
    TNativeNameSet names = [&] {
      // The set is copied out while the guard is held, so names added to the copy leave the run's
      // set untouched.
      auto guard = Run().Guard();
      return Run().RelationNames(schema, targetFactory);
    }();
    // In the native style NewTableName may itself number the name when another table of the run
    // took it.
    std::string name = NewTableName(sourceItem);
    names.Add(name);
    info = std::move(TNativeTableMapper::Map(*source, schema, name, names).Info);
    creator = NewStyledTableCreator(targetFactory.GetDBType(), TTableStyle::Native);
  } else {
    TTableInfoMapper mapper(&sourceFactory, &targetFactory);
    info = mapper.Map(sourceFactory.GetDBDictionary().GetProviderName(), table->GetSchema(),
                      sourceItem, targetFactory.GetDBDictionary().GetProviderName(), schema,
                      ReplaceAll(ReplaceAll(sourceItem, "\\", "_"), "/", "_"));
    creator = TDBObjectFactory::NewTableCreator(targetFactory.GetDBType());
  }
  creator->SetTableInfo(info.get());
  creator->BuildSql();
  std::string text = creator->GetSqlText();
  // The creator's pointer to the local description is cleared before that description is destroyed
  // on return.
  creator->SetTableInfo(nullptr);
  return text;
}

// Each included record selects its source column by its position in the record list and adds one
// destination field, so records must follow the source's full column order: records 0 and 2
// included give SelectedColumns {0, 2}.
void TTableItemMapDestColumnOptions::ApplyFieldMap(const std::vector<TFieldMapRecord>& records) {
  TSourceOptions& source = FSourceSet->Source();
  TDestOptions& dest = FDestSet->Dest();
  source.ClearSelection();
  dest.ClearFields();
  for (size_t k = 0; k < records.size(); ++k) {
    const TFieldMapRecord& r = records[k];
    if (!r.Include) continue;
    source.SelectedColumns.push_back(static_cast<int>(k));
    source.SelectedColumnNames.push_back(r.SourceColumn);
    dest.AddField(TDestItemInfo{r.DestField, r.DateFormat, "", r.Flag});
  }
}

// Three case-insensitive tries per column: the exact name, then in the native style the column's
// native form, then the target creator's cleaned name; a column matching none stays excluded.
std::vector<TFieldMapRecord> TTableItemMapDestColumnOptions::FieldMapByNames() const {
  TSourceOptions& source = FSourceSet->Source();
  auto& dest = dynamic_cast<TTableDestOptions&>(FDestSet->Dest());
  std::vector<std::string> fields = dest.GetTableFieldNames();
  std::unique_ptr<TTableCreator> creator;
  if (TargetDBFactory() != nullptr)
    creator = TDBObjectFactory::NewTableCreator(TargetDBFactory()->GetDBType());
  bool native = NativeStyle();
  // Built for the whole column list at once, so nativeNames[k] lines up with AllColumnNames[k].
  std::vector<std::string> nativeNames = TNativeTableMapper::ColumnNames(source.AllColumnNames);
  std::vector<TFieldMapRecord> records;
  for (size_t k = 0; k < source.AllColumnNames.size(); ++k) {
    const std::string& column = source.AllColumnNames[k];
    TFieldMapRecord r;
    r.SourceColumn = column;
    int found = IndexOfText(fields, column);
    if (found < 0 && native) found = IndexOfText(fields, nativeNames[k]);
    if (found < 0 && creator) found = IndexOfText(fields, creator->CleanFieldName(column));
    if (found >= 0) {
      r.Include = true;
      r.DestField = fields[found];
      // A matched date field gets automatic date detection; other fields keep an empty date
      // format.
      if (dest.IsDateField(r.DestField)) r.DateFormat = TDestOptions::AutoDetect;
    }
    records.push_back(r);
  }
  return records;
}

// A created table maps column k to field k by position; an existing table uses its stored map or,
// without one, name matching. In the native style the result is also registered with the run.
void TTableItemMapDestColumnOptions::ConfigFieldsFor(const std::string& sourceItem) {
  TSourceOptions& source = FSourceSet->Source();
  TDestOptions& dest = FDestSet->Dest();
  if (FCreated) {
    source.SelectAllColumns();
    dest.ClearFields();
    dest.SelectAllFields();
    std::vector<TFieldMapRecord> records;
    for (size_t k = 0; k < source.AllColumnNames.size(); ++k) {
      TFieldMapRecord r;
      r.SourceColumn = source.AllColumnNames[k];
      // Source columns past the destination's field count are kept in the map but excluded.
      if (static_cast<int>(k) < dest.FieldCount()) {
        r.Include = true;
        r.DestField = dest.FieldName(static_cast<int>(k));
        r.DateFormat = dest.FieldDateFormat(static_cast<int>(k));
        r.Flag = dest.FieldFlag(static_cast<int>(k));
      } else if (FNativeInfo && k < FNativeInfo->FieldNames.size()) {
        // A dry run describes the table without creating it: its columns are the description's.
        r.DestField = FNativeInfo->FieldNames[k];
      }
      records.push_back(r);
    }
    // The created table's map is stored under the source item, so a session saved afterwards has
    // it.
    FFieldsMaps.SetValue(sourceItem, FieldMapText(records));
    if (NativeStyle()) RegisterRunTable(records);
    return;
  }
  std::string stored = FFieldsMaps.Value(sourceItem);
  // A table that exists but has no stored map (created by an earlier run of a "To Be Created"
  // session, which does not rewrite the session file) is mapped by column names.
  std::vector<TFieldMapRecord> records =
      TrimBlanks(stored).empty() ? FieldMapByNames() : ParseFieldMap(stored);
  // When a stored map exists, its records replace the source selection and destination fields.
  ApplyFieldMap(records);
  if (NativeStyle()) RegisterRunTable(records);
}

// Pairs are taken from every record with a destination field, included or not, so the columns
// named by a dry run's description are registered too.
void TTableItemMapDestColumnOptions::RegisterRunTable(const std::vector<TFieldMapRecord>& records) {
  TRunTable table;
  if (auto* source = dynamic_cast<TTableSourceOptions*>(&FSourceSet->Source())) {
    table.SourceSchema = source->GetSchema();
    table.SourceTable = source->GetTable();
  }
  table.TargetSchema = Container(FDestSet).GetDestSchema();
  table.TargetTable = FDestName;
  for (const TFieldMapRecord& r : records) {
    if (r.DestField.empty()) continue;
    table.SourceColumns.push_back(r.SourceColumn);
    table.TargetColumns.push_back(r.DestField);
  }
  Run().AddTable(table);
}

// The native branch does all its own deferred work, indexes included.
void TTableItemMapDestColumnOptions::AfterConvertItem() {
  if (NativeStyle()) {
    AfterNativeItem();
    return;
  }
  // Only a table created for this item has index statements kept for it.
  if (FCreated && FCreatedFromSource) Command().CreateIndexes();
}

// Order: indexes, CHECK constraints, identity restarts, then foreign keys handed to the run; the
// item's native state is released at the end.
void TTableItemMapDestColumnOptions::AfterNativeItem() {
  TSchemaRun& run = Run();
  run.NativeWork = true;
  TDBObjectFactory& target = RequireFactory(TargetDBFactory(), "target");
  std::string schema = Container(FDestSet).GetDestSchema();
  std::string table = schema + "." + FDestName;
  // Indexes are run one at a time, so a refused index becomes a failure note of the table and the
  // rest are still tried.
  if (FCreated && FNativeCreator) {
    const std::vector<std::string>& names = FNativeCreator->GetIndexNames();
    for (size_t i = 0; i < FNativeCreator->GetIndexSqls().size(); ++i) {
      try {
        FNativeCreator->ExecuteIndexSql(i);
        ++run.IndexesCreated;
      } catch (const std::exception& e) {
        run.Fail(run.CurrentItem(),
                 "index " + names[i] + " of table " + table +
                     " was not created: " + TrimBlanks(e.what()),
                 table);
      }
    }
  }
  // CHECK constraints, like the indexes, once the rows are in: a row that breaks one costs the
  // constraint (reported with the number of such rows), never the rows.
  if (FCreated && FNativeInfo) CreateCheckConstraints(run, target, *FNativeInfo);
  // A table that existed before is passed no description.
  RestartIdentityColumns(run, target, schema, FDestName, FCreated ? FNativeInfo.get() : nullptr);

  // The foreign keys wait for every table of the run.
  std::vector<TForeignKeyInfo> keys;
  if (FCreated && FNativeInfo) {
    keys = FNativeInfo->ForeignKeys;
  } else if (auto* source = dynamic_cast<TTableSourceOptions*>(&FSourceSet->Source())) {
    // A table that was there already: the source's keys over the columns its rows went to.
    try {
      std::unique_ptr<TTableInfo> info = RequireFactory(SourceDBFactory(), "source")
                                             .GetDBDictionary()
                                             .GetTableInfo(source->GetSchema(), source->GetTable());
      // The column pairs registered by ConfigFieldsFor turn each source key column into its loaded
      // destination column; without a registered table every column maps to "".
      const TRunTable* mapped = run.FindSourceTable(source->GetSchema(), source->GetTable());
      TNativeNameSet names;
      // The primary key's name is reserved first, so no foreign key is given it.
      names.Add(FDestName + "_pkey");
      for (const TForeignKeyInfo& key : info->ForeignKeys) {
        TForeignKeyInfo renamed = key;
        renamed.SourceName = key.Name;
        renamed.Columns.clear();
        for (const std::string& column : key.Columns) {
          std::string to;
          for (size_t i = 0; mapped != nullptr && i < mapped->SourceColumns.size(); ++i)
            if (SameText(mapped->SourceColumns[i], column)) to = mapped->TargetColumns[i];
          renamed.Columns.push_back(to);
        }
        // A key with any unmapped column is skipped with a warning rather than made over part of
        // its columns.
        if (IndexOfText(renamed.Columns, "") >= 0) {
          run.Warn(run.CurrentItem(), "table " + table + ": foreign key " + key.Name +
                                          " is not created: not all its columns are loaded");
          continue;
        }
        // The name is built from the table and its mapped columns, labelled "fkey", and taken from
        // this table's own name set so two keys of the table do not share it.
        renamed.Name = names.TakeLabelled(NativeObjectBase(FDestName, renamed.Columns), "fkey");
        keys.push_back(renamed);
      }
    } catch (const std::exception& e) {
      // A failure to read the source's keys only warns; the item's load stands.
      run.Warn(run.CurrentItem(),
               "table " + table + ": its foreign keys could not be read: " + e.what());
    }
  }
  // Each key is queued with the current item and the source key name; the run creates them once
  // every table is loaded.
  for (const TForeignKeyInfo& key : keys)
    run.AddForeignKey(
        TPendingForeignKey{schema, FDestName, key.SourceName, key, run.CurrentItem()});
  // Released here so the next item's PrepareDestTable starts without this table's description.
  FNativeCreator.reset();
  FNativeInfo.reset();
}
