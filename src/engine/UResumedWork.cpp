// The deferred work of a run carried through its state file.
#include "engine/UResumedWork.h"

#include <optional>

#include "database/UDBDictionary.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "engine/UConvertSession.h"
#include "engine/UResumeState.h"
#include "platform/UStrings.h"
#include "schema/UDBFieldTypeMap.h"
#include "schema/UDeferredTableWork.h"
#include "schema/URunRecords.h"
#include "schema/USchemaRun.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UItemMapColumnOptions.h"
#include "sessions/UItemMapOptions.h"
#include "sessions/UTableDestOptions.h"

namespace {

TTableDestOptions* TableDest(TConvertSession& session) {
  // Returns null when there is no destination set, or when its destination is not a table.
  if (session.DestSetOptions() == nullptr) return nullptr;
  return dynamic_cast<TTableDestOptions*>(session.DestSetOptions()->DestOptions.get());
}

// Whether the item being run created its destination table.
bool CreatedItsTable(TConvertSession& session) {
  auto* map = dynamic_cast<TNToNItemMapOptions*>(session.ItemMapOptions());
  auto* columns = map != nullptr
                      ? dynamic_cast<TTableItemMapDestColumnOptions*>(map->DestColumns.get())
                      : nullptr;
  // Both casts must succeed: any other map or column kind counts as not having created the table.
  return columns != nullptr && columns->DestTableCreated();
}

}  // namespace

// In a dry run FState is null, so each method below returns at once and the state file never hears
// of it.
TResumedWork::TResumedWork(TResumeState* state, bool resume, std::string session, TSchemaRun& run)
    : FState(run.DryRun() ? nullptr : state),
      FResume(resume),
      FSession(std::move(session)),
      FRun(run) {}

void TResumedWork::TakeOver(const std::vector<std::string>& keys, const std::vector<bool>& skip) {
  if (FState == nullptr) return;
  // Keys detached by earlier runs are put back into the run even without resume=1. The state hands
  // them over only once, so a later TakeOver for another session adds none. Records that do not
  // parse are skipped.
  for (const std::string& record : FState->TakePreviousDetached())
    if (std::optional<TDetachedForeignKey> key = DetachedForeignKeyOf(record))
      FRun.AddDetached(*key);
  if (!FResume) return;
  // Only items being skipped bring back their carried work. Each pending foreign key is tied to
  // the item's index i, and the loop stops at the shorter of keys and skip.
  for (size_t i = 0; i < keys.size() && i < skip.size(); ++i) {
    if (!skip[i]) continue;
    for (const std::string& record : FState->Carried(FSession, keys[i])) {
      if (std::optional<TPendingForeignKey> key = PendingForeignKeyOf(record)) {
        key->Item = static_cast<int>(i);
        FRun.AddForeignKey(*key);
      } else if (std::optional<TRunTable> table = RunTableOf(record)) {
        FRun.AddTable(*table);
      }
    }
  }
}

std::string TResumedWork::DropLeftover(const std::string& key, TDBObjectFactory* target) {
  if (FState == nullptr || !FResume || target == nullptr) return {};
  std::optional<std::pair<std::string, std::string>> created = FState->CreatedTable(FSession, key);
  if (!created) return {};
  const auto& [schema, table] = *created;
  TDBDictionary& dictionary = target->GetDBDictionary();
  bool there = false;
  // Drops the table only if it is still listed in its schema. A table that has already been
  // removed returns nothing.
  for (const std::string& name : dictionary.GetTables(schema)) there = there || name == table;
  if (!there) return {};
  std::string qualified = dictionary.GetDBHelper().GetQualifiedTableName(schema, table);
  try {
    // Nothing of the stopped run references it yet, but a table that an earlier run finished may.
    if (DBTypeSelector(target->GetDBType()) == "postgres")
      DetachForeignKeys(FRun, *target, schema, table);
    // The keys are written to the state before the DROP, so a stop right after still leaves them
    // to be put back by the next run.
    NoteDetached();
    FRun.Executor(*target).Execute("DROP TABLE " + qualified);
  } catch (const std::exception& e) {
    // On failure the item goes on loading into the existing table, and the message tells why.
    return "Table " + schema + "." + table +
           ", created by the previous run for an item it did not finish, could not be dropped to "
           "be created again; it is loaded as it is: " +
           TrimBlanks(e.what());
  }
  return "Dropped table " + schema + "." + table +
         ": the previous run created it for an item it did not finish; it is created again";
}

std::string TResumedWork::NoteDetached() {
  if (FState == nullptr) return {};
  // The state keeps each key once: those it has already are not added again.
  std::vector<std::string> records;
  // Passes every key the run has detached so far. KeysDetached keeps only those it does not hold
  // yet.
  for (const TDetachedForeignKey& key : FRun.DetachedForeignKeys())
    records.push_back(RecordOf(key));
  return FState->KeysDetached(records);
}

std::string TResumedWork::ItemPrepared(const std::string& key, TConvertSession& session) {
  if (FState == nullptr) return {};
  std::string problem = NoteDetached();
  TTableDestOptions* dest = TableDest(session);
  if (dest != nullptr && CreatedItsTable(session)) {
    std::string written = FState->TableCreated(FSession, key, dest->GetSchema(), dest->GetTable());
    // A failed write of the detached keys takes precedence. At most one message is returned.
    if (problem.empty()) problem = written;
  }
  return problem;
}

void TResumedWork::ItemSucceeded(const std::string& key, TConvertSession& session) {
  if (FState == nullptr) return;
  std::vector<std::string> records;
  // Collects the destination's pending foreign keys and its run table as records. The state writes
  // them with the item's end.
  if (TTableDestOptions* dest = TableDest(session)) {
    for (const TPendingForeignKey& pending :
         FRun.PendingForeignKeysOf(dest->GetSchema(), dest->GetTable()))
      records.push_back(RecordOf(pending));
    if (std::optional<TRunTable> table = FRun.FindTargetTable(dest->GetSchema(), dest->GetTable()))
      records.push_back(RecordOf(*table));
  }
  // An empty list removes the item's carried entry.
  FState->SetCarried(FSession, key, std::move(records));
}
