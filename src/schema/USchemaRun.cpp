// The shared state of a run that creates tables.
#include "schema/USchemaRun.h"

#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "platform/UStrings.h"

// Passes the statement on with its surrounding blanks trimmed, and reports success because nothing
// runs.
bool TRecordingSqlExecutor::Execute(const std::string& sql) {
  if (FOnStatement) FOnStatement(TrimBlanks(sql));
  return true;
}

namespace {
// The current item index of each thread (a thread runs the items of one run at a time).
thread_local int tCurrentItem = -1;
}  // namespace

TSchemaRun::TSchemaRun(bool dryRun) : FDryRun(dryRun) {}

// The index is thread_local, so it is the calling thread's value, shared by every run object on
// that thread; it is -1 until set.
int TSchemaRun::CurrentItem() const { return tCurrentItem; }

void TSchemaRun::SetCurrentItem(int item) { tCurrentItem = item; }

TSchemaRun::~TSchemaRun() = default;

// A real run returns the factory's executor without taking the lock. A dry run creates one
// recorder on first use, and all threads share it. The recorder reads OnStatement at each
// statement, so a handler set after this call is still used.
TSqlExecutor& TSchemaRun::Executor(TDBObjectFactory& target) {
  if (!FDryRun) return target.GetSqlExecutor();
  std::lock_guard<std::recursive_mutex> guard(FLock);
  if (!FRecorder)
    FRecorder = std::make_unique<TRecordingSqlExecutor>([this](const std::string& sql) {
      if (OnStatement) OnStatement(sql);
    });
  return *FRecorder;
}

// The source schema is lower-cased as a key, so lookups ignore its case while the target keeps its
// own. Mapping the same source again replaces the earlier target.
void TSchemaRun::MapSchema(const std::string& sourceSchema, const std::string& targetSchema) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FSchemaMap[LowerCase(sourceSchema)] = targetSchema;
}

std::string TSchemaRun::TargetSchemaOf(const std::string& sourceSchema) const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  auto found = FSchemaMap.find(LowerCase(sourceSchema));
  return found == FSchemaMap.end() ? std::string() : found->second;
}

std::string TSchemaRun::NativeTableName(const std::string& targetSchema,
                                        const std::string& sourceSchema,
                                        const std::string& sourceTable) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  // The key holds the target schema as given, the source schema lower-cased and the source table
  // as given. The "\n" separator keeps ("a","bc") apart from ("ab","c"). Only the first request
  // claims a name in the schema's set; later ones return the stored name.
  std::string key = targetSchema + "\n" + LowerCase(sourceSchema) + "\n" + sourceTable;
  auto found = FTableNames.find(key);
  if (found != FTableNames.end()) return found->second;
  std::string name = FClaimedTables[targetSchema].Take(NativeName(sourceTable));
  FTableNames[key] = name;
  return name;
}

// The dictionary is read once per target schema. The map node outlives the call, so the returned
// reference stays valid, but the lock is released on return, which is why callers must hold Guard.
TNativeNameSet& TSchemaRun::RelationNames(const std::string& targetSchema,
                                          TDBObjectFactory& target) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  auto found = FRelationNames.find(targetSchema);
  if (found != FRelationNames.end()) return found->second;
  TNativeNameSet& names = FRelationNames[targetSchema];
  for (const std::string& name : target.GetDBDictionary().GetRelationNames(targetSchema))
    names.Add(name);
  return names;
}

// A source table already known, letter case ignored, is overwritten in place. Because deque
// push_back keeps references to existing elements valid, pointers from FindSourceTable survive
// later additions.
void TSchemaRun::AddTable(const TRunTable& table) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  for (TRunTable& known : FTables) {
    if (SameText(known.SourceSchema, table.SourceSchema) &&
        SameText(known.SourceTable, table.SourceTable)) {
      known = table;
      return;
    }
  }
  FTables.push_back(table);
}

// A table spelled exactly as asked is preferred over a match that ignores letter case.
const TRunTable* TSchemaRun::FindSourceTable(const std::string& schema,
                                             const std::string& table) const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  for (const TRunTable& known : FTables)
    if (known.SourceSchema == schema && known.SourceTable == table) return &known;
  for (const TRunTable& known : FTables)
    if (SameText(known.SourceSchema, schema) && SameText(known.SourceTable, table)) return &known;
  return nullptr;
}

// Swapping leaves the run with no pending keys, so a second call returns an empty list.
std::vector<TPendingForeignKey> TSchemaRun::TakeForeignKeys() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  std::vector<TPendingForeignKey> keys;
  keys.swap(FForeignKeys);
  return keys;
}

// Matches schema and table exactly, unlike FindSourceTable.
std::vector<TPendingForeignKey> TSchemaRun::PendingForeignKeysOf(const std::string& schema,
                                                                 const std::string& table) const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  std::vector<TPendingForeignKey> keys;
  for (const TPendingForeignKey& key : FForeignKeys)
    if (key.TargetSchema == schema && key.TargetTable == table) keys.push_back(key);
  return keys;
}

std::vector<TDetachedForeignKey> TSchemaRun::DetachedForeignKeys() const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return FDetached;
}

// Returns a copy, matched exactly on the target names.
std::optional<TRunTable> TSchemaRun::FindTargetTable(const std::string& schema,
                                                     const std::string& table) const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  for (const TRunTable& known : FTables)
    if (known.TargetSchema == schema && known.TargetTable == table) return known;
  return std::nullopt;
}

std::vector<TDetachedForeignKey> TSchemaRun::TakeDetached() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  std::vector<TDetachedForeignKey> keys;
  keys.swap(FDetached);
  return keys;
}

void TSchemaRun::AddForeignKey(const TPendingForeignKey& key) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FForeignKeys.push_back(key);
}

// Detached keys waiting to be put back also count as foreign-key work.
bool TSchemaRun::HasForeignKeys() const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return !FForeignKeys.empty() || !FDetached.empty();
}

void TSchemaRun::AddDetached(const TDetachedForeignKey& key) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FDetached.push_back(key);
}

// Each note is tagged with its thread, so that TakeNotes can give each thread back only its own
// notes.
void TSchemaRun::AddNote(TRunNote note) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  FNotes.emplace_back(std::this_thread::get_id(), std::move(note));
}

// The tally is atomic, so it is counted before the lock is taken.
void TSchemaRun::Warn(int item, const std::string& text) {
  ++Warnings;
  AddNote(TRunNote{false, item, text, {}});
}

// A failure always counts and is noted. Only a failure naming a table also makes that table
// partly.
void TSchemaRun::Fail(int item, const std::string& text, const std::string& table) {
  ++Failures;
  AddNote(TRunNote{true, item, text, table});
  if (!table.empty()) MarkPartly(table);
}

int TSchemaRun::PartlyTables() const {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  return static_cast<int>(FPartly.size());
}

// Compares the exact text, so a table named twice with the same spelling counts once.
void TSchemaRun::MarkPartly(const std::string& table) {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  for (const std::string& known : FPartly)
    if (known == table) return;
  FPartly.push_back(table);
}

// The caller's notes are returned in the order they were made. Other threads' notes stay in the
// run, in their order, until those threads take them.
std::vector<TRunNote> TSchemaRun::TakeNotes() {
  std::lock_guard<std::recursive_mutex> guard(FLock);
  std::thread::id self = std::this_thread::get_id();
  std::vector<TRunNote> notes;
  std::vector<std::pair<std::thread::id, TRunNote>> others;
  for (auto& [thread, note] : FNotes) {
    if (thread == self)
      notes.push_back(std::move(note));
    else
      others.emplace_back(thread, std::move(note));
  }
  FNotes.swap(others);
  return notes;
}
