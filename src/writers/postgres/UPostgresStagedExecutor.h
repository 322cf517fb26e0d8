// Update and Upsert on PostgreSQL, set-based: the rows of a batch are loaded by COPY into a
// temporary table with the target's column types (the stage), then applied with one statement,
// UPDATE ... FROM the stage for Update (rows whose key the target lacks change nothing) and
// INSERT ... ON CONFLICT (key) DO UPDATE for Upsert (which needs a unique index or primary key
// on the key alone). The result is that of one statement per row in row order: a key that comes
// several times in a batch is applied in rounds, its rows in their order, so its later row wins
// and each of its rows is checked; a batch the target refuses is staged and applied again in
// halves, a refused half in halves again, down to single rows written with the statement of one
// row, so exactly the refused rows are reported, and the search stops at the refusal that
// exceeds the error limit as one statement per row stops there. The stage is a temporary table of
// the item's transaction (dropped at its commit or rollback).
#pragma once

#include <string>
#include <vector>

#include "writers/ULoaderExecutor.h"

class TUniConnection;

class TPostgresStagedExecutor : public TLoaderExecutor {
 public:
  void Start() override;
  void Finish() override;

  // Whether the table has a unique index or primary key on the key column alone that
  // INSERT ... ON CONFLICT can stand on (valid, not deferrable, not partial, no expression).
  static bool HasUpsertKey(TUniConnection& connection, const std::string& qualifiedTable,
                           const std::string& keyColumn);

  // Batches applied set-based, and refused batches sought out in halves, in this run (for tests
  // and benchmarks).
  int BatchesApplied() const { return FBatchesApplied; }
  int BatchesRetried() const { return FBatchesRetried; }

 protected:
  std::string LoadTable() override;
  std::vector<std::string> LoadColumns() override;
  TSqlTemplate RowStatement() override;
  void Load() override;
  // A batch is staged and applied by one statement; a refused one is staged again in halves.
  int RowsPerLoad() const override { return 2000; }
  size_t LeadingColumns() const override { return 1; }
  void SetLeadingValues(std::vector<TLoaderValue>& row, int recordIndex) override;
  void BeforeLoadOpens() override;

 private:
  // Applies the staged batch; raises when the target refused it (nothing of it was applied).
  void Apply();
  // The statement applying the rows of from (the stage, or the stage ranked) that meet the
  // condition.
  std::string ApplyStatement(const std::string& from, const std::string& condition) const;
  // The stage with each row's round: its place among the rows of its key.
  std::string RankedStage() const;
  // The first column of the first row of a query (0 for none or NULL).
  long long QueryNumber(const std::string& sql);
  void DropStage();
  // A statement of the run itself, not refusable: in the item's transaction its failure is a
  // fault of the item.
  void RunOwn(const std::string& sql);

  bool FUpsert = false;
  std::string FTarget;                // qualified, quoted
  std::string FStage;                 // qualified, quoted
  std::string FRowColumn;             // the stage's column of record indexes
  std::string FRankColumn;            // the round of a row within its key
  std::string FKey;                   // quoted key column
  std::vector<std::string> FColumns;  // quoted write fields
  int FBatchesApplied = 0;
  int FBatchesRetried = 0;
};
