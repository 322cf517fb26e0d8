// What the items of one run share when they create tables: a run is one session, or every session
// of a workspace or of a migration. It keeps the tables of the run (source name -> created name
// and columns), the foreign keys that wait until every table is loaded, the relation names taken
// in each target schema, the notes (warnings and failures) for the log, the tallies of the
// summary, and, for a dry run, hands every statement to OnStatement instead of running it.
//
// Items of a run may run at once on threads of their own: every operation takes the run's lock,
// notes belong to the thread that made them (each thread takes its own), and so does the current
// item index.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "database/USqlExecutor.h"
#include "database/UTableInfo.h"
#include "schema/UNativeNames.h"

class TDBObjectFactory;

// A warning leaves the item's result alone; a failure makes it "Partly".
struct TRunNote {
  bool Failure = false;
  int Item = -1;  // the item index of the session that made it, -1 for none
  std::string Text;
  std::string Table;  // schema.table of the target table it is about, when known
};

// A table of the run: where its rows come from and where they go.
struct TRunTable {
  std::string SourceSchema, SourceTable;
  std::string TargetSchema, TargetTable;
  std::vector<std::string> SourceColumns;  // position by position with TargetColumns
  std::vector<std::string> TargetColumns;
};

// A foreign key of a table of the run, its columns under their target names, the referenced table
// and columns still under their source names.
struct TPendingForeignKey {
  std::string TargetSchema, TargetTable;
  std::string SourceName;  // the constraint's name in the source
  TForeignKeyInfo Key;     // Name: the constraint's name in the target
  int Item = -1;
};

// A foreign key the run took off a table before emptying it, to put back after the load.
struct TDetachedForeignKey {
  std::string Schema, Table;  // the table holding it
  std::string Name;
  std::string Definition;  // as pg_get_constraintdef gives it
  int Item = -1;
};

// An executor that runs nothing and hands each statement on.
class TRecordingSqlExecutor : public TSqlExecutor {
 public:
  explicit TRecordingSqlExecutor(std::function<void(const std::string&)> onStatement)
      : FOnStatement(std::move(onStatement)) {}
  bool Execute(const std::string& sql) override;

 private:
  std::function<void(const std::string&)> FOnStatement;
};

class TSchemaRun {
 public:
  explicit TSchemaRun(bool dryRun = false);
  ~TSchemaRun();
  TSchemaRun(const TSchemaRun&) = delete;
  TSchemaRun& operator=(const TSchemaRun&) = delete;

  bool DryRun() const { return FDryRun; }
  // The executor of the run's statements on the target: the factory's, or in a dry run one that
  // hands them to OnStatement.
  TSqlExecutor& Executor(TDBObjectFactory& target);
  // Where a dry run's statements go (each one whole, without a closing ";").
  std::function<void(const std::string&)> OnStatement;

  // Which target schema a source schema goes to (a migration maps them all; a session its own).
  void MapSchema(const std::string& sourceSchema, const std::string& targetSchema);
  // Empty when the run does not map the schema.
  std::string TargetSchemaOf(const std::string& sourceSchema) const;

  // The native name of a new table for a source table: its native name, or with a number when
  // another source table of the run already took it in that schema. The same source table always
  // gets the same name.
  std::string NativeTableName(const std::string& targetSchema, const std::string& sourceSchema,
                              const std::string& sourceTable);
  // The relation names of a target schema (tables, indexes, sequences, views), read from the
  // target the first time and kept up to date by the run's own names. The set belongs to the run:
  // hold Guard() while using it.
  TNativeNameSet& RelationNames(const std::string& targetSchema, TDBObjectFactory& target);
  // The run's lock, for work that reads and claims names in several steps.
  std::unique_lock<std::recursive_mutex> Guard() const {
    return std::unique_lock<std::recursive_mutex>(FLock);
  }

  void AddTable(const TRunTable& table);
  // The run's table of a source table (letter case ignored), or nullptr; it stays where it is
  // while tables are added.
  const TRunTable* FindSourceTable(const std::string& schema, const std::string& table) const;

  void AddForeignKey(const TPendingForeignKey& key);
  // The keys still to create; the run forgets them.
  std::vector<TPendingForeignKey> TakeForeignKeys();
  // The keys still to create that a target table holds.
  std::vector<TPendingForeignKey> PendingForeignKeysOf(const std::string& schema,
                                                       const std::string& table) const;
  bool HasForeignKeys() const;

  void AddDetached(const TDetachedForeignKey& key);
  std::vector<TDetachedForeignKey> TakeDetached();
  std::vector<TDetachedForeignKey> DetachedForeignKeys() const;
  // The run's table that loads a target table, if any.
  std::optional<TRunTable> FindTargetTable(const std::string& schema,
                                           const std::string& table) const;

  void Warn(int item, const std::string& text);
  // A failure; with the target table (schema.table) it is about, that table counts as partly.
  void Fail(int item, const std::string& text, const std::string& table = {});
  // A table of the run did not arrive whole (an item "Partly" or "Failed", or a key or index
  // refused afterwards); each table counts once.
  void MarkPartly(const std::string& table);
  int PartlyTables() const;
  // The notes the calling thread made since its last call.
  std::vector<TRunNote> TakeNotes();

  // The item index the calling thread's current work belongs to (set by whoever runs the items).
  int CurrentItem() const;
  void SetCurrentItem(int item);

  // For the summary.
  std::atomic<bool> NativeWork{false};  // a table of the run was made or loaded natively
  std::atomic<int> TablesCreated{0};
  std::atomic<int> IndexesCreated{0};
  std::atomic<int> ForeignKeysCreated{0};
  std::atomic<int> CheckConstraintsCreated{0};
  std::atomic<int> Warnings{0};
  std::atomic<int> Failures{0};

 private:
  void AddNote(TRunNote note);

  mutable std::recursive_mutex FLock;
  bool FDryRun;
  std::unique_ptr<TRecordingSqlExecutor> FRecorder;
  std::map<std::string, std::string> FSchemaMap;   // lower-cased source schema -> target schema
  std::map<std::string, std::string> FTableNames;  // target schema + source name -> native name
  std::map<std::string, TNativeNameSet> FClaimedTables;  // target schema -> taken table names
  std::map<std::string, TNativeNameSet> FRelationNames;  // target schema -> relation names
  std::deque<TRunTable> FTables;
  std::vector<TPendingForeignKey> FForeignKeys;
  std::vector<TDetachedForeignKey> FDetached;
  std::vector<std::pair<std::thread::id, TRunNote>> FNotes;
  std::vector<std::string> FPartly;
};
