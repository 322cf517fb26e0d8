// The work on created tables that waits for their rows: restarting identity columns after the
// largest loaded value, adding the CHECK constraints once the table's rows are in, and creating
// the run's foreign keys once every table is loaded. Failures
// become notes of the run (a foreign key that orphan rows refuse names the table, the constraint
// and the number of orphans); nothing here raises for a statement the database refuses.
#pragma once

#include <string>

#include "database/UTableInfo.h"

class TDBObjectFactory;
class TSchemaRun;

// Makes every identity column of the target table continue after the largest (for a negative
// step, the smallest) loaded value, never before its seed. created: the description the run
// created the table from, used in a dry run when the table does not exist yet (nullptr when the
// run did not create it).
void RestartIdentityColumns(TSchemaRun& run, TDBObjectFactory& target, const std::string& schema,
                            const std::string& table, const TTableInfo* created);

class TDBHelper;

// The statement that adds a CHECK constraint of the described table.
std::string AddCheckConstraintSql(const TDBHelper& helper, const TTableInfo& table,
                                  const TCheckConstraintInfo& check);

// Adds the CHECK constraints of a table the run created and loaded (created: its description).
// A constraint that loaded rows break is reported with the table, the constraint and the number
// of those rows, and the table counts as partly; the rows stay.
void CreateCheckConstraints(TSchemaRun& run, TDBObjectFactory& target, const TTableInfo& created);

// Takes off the foreign keys of the table and those that reference it, so that the table can be
// emptied and loaded in any order with the other tables; the run keeps them to put them back.
void DetachForeignKeys(TSchemaRun& run, TDBObjectFactory& target, const std::string& schema,
                       const std::string& table);

// Creates the run's pending foreign keys whose referenced table is in the run or already in the
// target (a key of that name already on the table is left as it is; the others are reported),
// then puts back the detached keys that are not there again.
void CreatePendingForeignKeys(TSchemaRun& run, TDBObjectFactory& target);
