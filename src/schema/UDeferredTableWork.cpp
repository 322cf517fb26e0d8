// Identity restarts and foreign keys after the load.
#include "schema/UDeferredTableWork.h"

#include <optional>

#include "dac/UUniError.h"
#include "dac/UUniField.h"
#include "dac/UUniQuery.h"
#include "database/UDBDictionary.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "platform/UStrings.h"
#include "schema/UNativeNames.h"
#include "schema/USchemaRun.h"

namespace {

// Builds an SQL string literal by doubling each single quote, so O'Brien becomes 'O''Brien'. The
// catalog queries below use it to insert schema, table and constraint names.
std::string Literal(const std::string& text) { return "'" + ReplaceAll(text, "'", "''") + "'"; }

// Runs sql on the target's connection and returns every row, with each field as text. A NULL field
// becomes an empty string, so it cannot be told apart from an empty value. All rows are read into
// memory before returning. Parameter checking is off because the statements carry their values as
// literals, not as parameters.
std::vector<std::vector<std::string>> Rows(TDBObjectFactory& target, const std::string& sql) {
  TUniQuery query(&target.GetConnection());
  query.SetParamCheck(false);
  query.SetSQL(sql);
  query.Open();
  std::vector<std::vector<std::string>> rows;
  for (; !query.Eof(); query.Next()) {
    std::vector<std::string> row;
    for (int i = 0; i < query.FieldCount(); ++i)
      row.push_back(query.Fields(i).IsNull() ? std::string() : query.Fields(i).AsString());
    rows.push_back(row);
  }
  return rows;
}

// The sequence settings of one identity column, as read from pg_sequence.
struct TIdentityColumn {
  std::string Name;
  long long Start = 1, Step = 1, Min = 0, Max = 0;
  bool Bounded = false;  // Min and Max known
};

}  // namespace

// For each identity column of the table, the identity is restarted just after the largest loaded
// value, or after the smallest one for a descending sequence. In a dry run where the table does
// not exist, only the statements that would run are issued. These statements come from the
// identity columns of created that are marked true.
void RestartIdentityColumns(TSchemaRun& run, TDBObjectFactory& target, const std::string& schema,
                            const std::string& table, const TTableInfo* created) {
  const TDBHelper& helper = target.GetDBDictionary().GetDBHelper();
  std::string qualified = helper.GetQualifiedTableName(schema, table);
  std::vector<TIdentityColumn> columns;
  bool exists = true;
  try {
    // pg_depend entries with deptype 'i' link each identity column to its own sequence. The rows
    // come back in column order.
    for (const auto& row : Rows(
             target,
             "select a.attname, s.seqstart, s.seqincrement, s.seqmin, s.seqmax from pg_attribute a "
             "join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace "
             "join pg_depend d on d.refobjid = c.oid and d.refobjsubid = a.attnum and d.deptype = "
             "'i' join pg_sequence s on s.seqrelid = d.objid where a.attidentity <> '' and "
             "n.nspname = " +
                 Literal(schema) + " and c.relname = " + Literal(table) + " order by a.attnum")) {
      TIdentityColumn column;
      column.Name = row[0];
      // Bounded is true only when all four values parse. Because && stops at the first failure, a
      // failed Start parse leaves the later fields at their defaults; the column is then skipped
      // below.
      column.Bounded = TryStrToInt64(row[1], column.Start) && TryStrToInt64(row[2], column.Step) &&
                       TryStrToInt64(row[3], column.Min) && TryStrToInt64(row[4], column.Max);
      columns.push_back(column);
    }
    // Only a dry run with no identity columns found needs this check, because there the table may
    // have been described rather than created.
    if (columns.empty() && run.DryRun())
      exists = !Rows(target,
                     "select 1 from pg_class c join pg_namespace n on n.oid = "
                     "c.relnamespace where n.nspname = " +
                         Literal(schema) + " and c.relname = " + Literal(table))
                    .empty();
  } catch (const std::exception& e) {
    // When the catalog cannot be read, the table only gets a warning and no identity column is
    // restarted.
    run.Warn(run.CurrentItem(), "table " + schema + "." + table +
                                    ": its identity columns could not be read: " + e.what());
    return;
  }
  if (run.DryRun() && !exists) {
    // The table is only described: the statement says what would happen.
    if (created != nullptr)
      for (const auto& [column, identity] : created->Identity)
        if (created->Identity.BoolValue(column))
          run.Executor(target).Execute("ALTER TABLE " + qualified + " ALTER COLUMN " +
                                       helper.QuoteName(column) +
                                       " RESTART WITH <the value after the largest loaded one>");
    return;
  }
  for (const TIdentityColumn& column : columns) {
    std::string quoted = helper.QuoteName(column.Name);
    std::string where = "table " + schema + "." + table + ": the identity column " + column.Name;
    try {
      // A negative step counts down. For example, with step -1 and loaded values -1 to -50, min
      // gives -50 and the next value is -51.
      auto rows = Rows(target, std::string("select ") + (column.Step < 0 ? "min(" : "max(") +
                                   quoted + ") from " + qualified);
      std::string loaded = rows.empty() ? std::string() : rows[0][0];
      long long last = 0;
      // The column is skipped when the table is empty (max returns NULL, which reads as empty
      // text), when the bounds are unknown, or when the loaded value is not an integer.
      if (loaded.empty() || !column.Bounded || !TryStrToInt64(loaded, last)) continue;
      // The next value after the last loaded one; never one the sequence would not reach first.
      __int128 next = static_cast<__int128>(last) + column.Step;
      // The restart value never comes before Start in the sequence's direction. For example, with
      // Start 100, step 1 and a loaded max of 5, next is 6 and is raised to 100.
      if (column.Step > 0 && next < column.Start) next = column.Start;
      if (column.Step < 0 && next > column.Start) next = column.Start;
      // A value outside Min..Max produces only a warning, and the column keeps its current
      // sequence position.
      if (next > column.Max || next < column.Min) {
        run.Warn(run.CurrentItem(), where + " can not continue after its loaded value " + loaded +
                                        ": the type has no further value");
        continue;
      }
      // The value lies within Min..Max, which are long long values, so the cast back does not lose
      // digits.
      run.Executor(target).Execute("ALTER TABLE " + qualified + " ALTER COLUMN " + quoted +
                                   " RESTART WITH " + std::to_string(static_cast<long long>(next)));
    } catch (const std::exception& e) {
      // A failure here fails only this column; the remaining identity columns are still tried.
      run.Fail(run.CurrentItem(), where + " was not restarted after the load: " + e.what(),
               schema + "." + table);
    }
  }
}

namespace {

// A referenced table as found in the target. FromRun tells whether it came from the run's own
// tables rather than from a lookup in the target.
struct TResolved {
  std::string Schema, Table;
  std::vector<std::string> Columns;
  bool FromRun = false;
};

// Compares names exactly, including case, against the schemas in the target's dictionary.
bool SchemaExists(TDBObjectFactory& target, const std::string& schema) {
  for (const std::string& name : target.GetDBDictionary().GetSchemas())
    if (name == schema) return true;
  return false;
}

// Compares names exactly against the tables of the schema in the target's dictionary.
bool TableExists(TDBObjectFactory& target, const std::string& schema, const std::string& table) {
  for (const std::string& name : target.GetDBDictionary().GetTables(schema))
    if (name == table) return true;
  return false;
}

// The referenced table in the target: the run's own table, else a table already in the target
// under the schema the run maps the source schema to, its native name, its own name, or (for
// SQL Server's dbo) public.
std::optional<TResolved> ResolveReference(TSchemaRun& run, TDBObjectFactory& target,
                                          const TForeignKeyInfo& key) {
  // For a table of this run, each referenced source column is mapped by position to its target
  // column, with case ignored. A column that cannot be mapped makes the whole reference
  // unresolved; there is no fallback to the lookup in the target.
  if (const TRunTable* table = run.FindSourceTable(key.RefSchema, key.RefTable)) {
    TResolved resolved{table->TargetSchema, table->TargetTable, {}, true};
    for (const std::string& column : key.RefColumns) {
      std::string found;
      for (size_t i = 0; i < table->SourceColumns.size() && found.empty(); ++i)
        if (SameText(table->SourceColumns[i], column) && i < table->TargetColumns.size())
          found = table->TargetColumns[i];
      if (found.empty()) return std::nullopt;
      resolved.Columns.push_back(found);
    }
    return resolved;
  }
  std::vector<std::string> schemas;
  // Candidate schemas are kept in order, with empty and repeated entries dropped. For RefSchema
  // "dbo", the order is the run's mapping, then NativeName("dbo"), then "dbo", then "public".
  for (const std::string& schema :
       {run.TargetSchemaOf(key.RefSchema), NativeName(key.RefSchema), key.RefSchema,
        SameText(key.RefSchema, "dbo") ? std::string("public") : ""})
    if (!schema.empty() && IndexOfText(schemas, schema) < 0) schemas.push_back(schema);
  for (const std::string& schema : schemas) {
    if (!SchemaExists(target, schema)) continue;
    // The native spelling is tried first. The columns take the same spelling as the table that was
    // found.
    for (bool native : {true, false}) {
      std::string table = native ? NativeName(key.RefTable) : key.RefTable;
      if (!TableExists(target, schema, table)) continue;
      TResolved resolved{schema, table, {}, false};
      for (const std::string& column : key.RefColumns)
        resolved.Columns.push_back(native ? NativeName(column) : column);
      return resolved;
    }
  }
  return std::nullopt;
}

// Returns the names quoted by the helper and joined with ", ".
std::string Quoted(const TDBHelper& helper, const std::vector<std::string>& names) {
  std::vector<std::string> quoted;
  for (const std::string& name : names) quoted.push_back(helper.QuoteName(name));
  return JoinText(quoted, ", ");
}

}  // namespace

// Drops every foreign key that is defined on the table or points at it, recording each one in the
// run so that RestoreDetachedForeignKeys can add it back. The definition text comes from
// pg_get_constraintdef, so the ADD statement can reuse it unchanged.
void DetachForeignKeys(TSchemaRun& run, TDBObjectFactory& target, const std::string& schema,
                       const std::string& table) {
  const TDBHelper& helper = target.GetDBDictionary().GetDBHelper();
  std::string qualified = helper.GetQualifiedTableName(schema, table);
  std::vector<std::vector<std::string>> keys;
  try {
    keys =
        Rows(target,
             "select n.nspname, c.relname, k.conname, pg_get_constraintdef(k.oid) from "
             "pg_constraint k join pg_class c on c.oid = k.conrelid join pg_namespace n on n.oid "
             "= c.relnamespace where k.contype = 'f' and (k.conrelid = " +
                 Literal(qualified) + "::regclass or k.confrelid = " + Literal(qualified) +
                 "::regclass) order by n.nspname, c.relname, k.conname");
  } catch (const std::exception& e) {
    // When the catalog cannot be read, the table gets a warning and no key is dropped.
    run.Warn(run.CurrentItem(),
             "table " + schema + "." + table +
                 ": its foreign keys could not be read: " + TrimBlanks(e.what()));
    return;
  }
  for (const auto& key : keys) {
    // The key is recorded only after its drop succeeds. If Execute throws, the exception leaves
    // this function and the key is not recorded.
    run.Executor(target).Execute("ALTER TABLE " + helper.GetQualifiedTableName(key[0], key[1]) +
                                 " DROP CONSTRAINT " + helper.QuoteName(key[2]));
    run.AddDetached(TDetachedForeignKey{key[0], key[1], key[2], key[3], run.CurrentItem()});
  }
}

namespace {

// Adds back each detached key with its saved definition. A key is skipped when a constraint with
// the same name already exists on the table, because it was made again from the source.
void RestoreDetachedForeignKeys(TSchemaRun& run, TDBObjectFactory& target) {
  const TDBHelper& helper = target.GetDBDictionary().GetDBHelper();
  for (const TDetachedForeignKey& key : run.TakeDetached()) {
    std::string qualified = helper.GetQualifiedTableName(key.Schema, key.Table);
    try {
      // In a dry run there is no check, so the ADD statement is always issued and only describes
      // the action.
      if (!run.DryRun() &&
          !Rows(target, "select 1 from pg_constraint where conrelid = " + Literal(qualified) +
                            "::regclass and conname = " + Literal(key.Name))
               .empty())
        continue;  // made again from the source
    } catch (const std::exception&) {
      // The ::regclass cast raises an error when the table no longer exists.
      continue;  // the table is gone (dropped to be created again)
    }
    try {
      run.Executor(target).Execute("ALTER TABLE " + qualified + " ADD CONSTRAINT " +
                                   helper.QuoteName(key.Name) + " " + key.Definition);
    } catch (const std::exception& e) {
      // The failure is charged to the item that detached the key, not to the current one.
      run.Fail(key.Item,
               "foreign key " + key.Name + " of table " + key.Schema + "." + key.Table +
                   ", taken off for the load, was not put back: " + TrimBlanks(e.what()),
               key.Schema + "." + key.Table);
    }
  }
}

}  // namespace

// The check expression is inserted as it is, inside brackets.
std::string AddCheckConstraintSql(const TDBHelper& helper, const TTableInfo& table,
                                  const TCheckConstraintInfo& check) {
  return "ALTER TABLE " + helper.GetQualifiedTableName(table.Schema, table.TableName) +
         " ADD CONSTRAINT " + helper.QuoteName(check.Name) + " CHECK (" + check.Expression + ")";
}

void CreateCheckConstraints(TSchemaRun& run, TDBObjectFactory& target, const TTableInfo& created) {
  const TDBHelper& helper = target.GetDBDictionary().GetDBHelper();
  std::string table = created.Schema + "." + created.TableName;
  std::string qualified = helper.GetQualifiedTableName(created.Schema, created.TableName);
  for (const TCheckConstraintInfo& check : created.CheckConstraints) {
    std::string named = "CHECK constraint " + check.Name + " of table " + table +
                        (check.SourceName.empty() || check.SourceName == check.Name
                             ? std::string()
                             : " (" + check.SourceName + " in the source)");
    try {
      run.Executor(target).Execute(AddCheckConstraintSql(helper, created, check));
      ++run.CheckConstraintsCreated;
    } catch (const EUniError& e) {
      std::string reason = TrimBlanks(e.what());
      // 23514 is PostgreSQL's check_violation state. Any other error is reported as it comes.
      if (e.SqlState != "23514") {
        run.Fail(run.CurrentItem(), named + " was not created: " + reason, table);
        continue;
      }
      // Rows for which the expression is false (NULL passes a CHECK).
      std::string broken = "?";
      try {
        auto rows = Rows(
            target, "select count(*) from " + qualified + " where not (" + check.Expression + ")");
        if (!rows.empty()) broken = rows[0][0];
      } catch (const std::exception&) {
      }
      // Chooses singular or plural: "1 row ... does" versus "3 rows ... do".
      bool one = broken == "1";
      run.Fail(run.CurrentItem(),
               named + " was not created: " + broken + (one ? " row" : " rows") + " of " + table +
                   (one ? " does" : " do") + " not satisfy " + check.Expression + " (" + reason +
                   ")",
               table);
    } catch (const std::exception& e) {
      run.Fail(run.CurrentItem(), named + " was not created: " + TrimBlanks(e.what()), table);
    }
  }
}

// Takes every pending foreign key from the run. Disabled or unresolvable keys get a warning and
// keys already present are skipped; the others are added. When the data violates a key (23503),
// the report counts the rows with no match. The detached keys are restored last, so that keys just
// made from the source are found by name and are not added a second time.
void CreatePendingForeignKeys(TSchemaRun& run, TDBObjectFactory& target) {
  const TDBHelper& helper = target.GetDBDictionary().GetDBHelper();
  for (const TPendingForeignKey& pending : run.TakeForeignKeys()) {
    const TForeignKeyInfo& key = pending.Key;
    std::string table = pending.TargetSchema + "." + pending.TargetTable;
    std::string qualified = helper.GetQualifiedTableName(pending.TargetSchema, pending.TargetTable);
    std::string named = "foreign key " + key.Name + " of table " + table + " (" +
                        pending.SourceName + " in the source)";
    if (key.Disabled) {
      run.Warn(pending.Item, named + " is not created: it is disabled in the source");
      continue;
    }
    std::optional<TResolved> reference;
    try {
      reference = ResolveReference(run, target, key);
    } catch (const std::exception& e) {
      run.Fail(pending.Item, named + " is not created: " + e.what(), table);
      continue;
    }
    if (!reference) {
      run.Warn(pending.Item, named + " is not created: it references " + key.RefSchema + "." +
                                 key.RefTable +
                                 ", which is neither a table of this run nor in the target");
      continue;
    }
    try {
      // In a dry run the table may not exist; without this test, the ::regclass cast would fail.
      if (!run.DryRun() || TableExists(target, pending.TargetSchema, pending.TargetTable)) {
        auto existing =
            Rows(target, "select 1 from pg_constraint where conrelid = " + Literal(qualified) +
                             "::regclass and conname = " + Literal(key.Name));
        // A constraint with the same name already exists, so the key is skipped and is not counted
        // as created.
        if (!existing.empty()) continue;  // there already
      }
    } catch (const std::exception&) {
      // The table is not there: the statement below says why.
    }
    std::string referenced = helper.GetQualifiedTableName(reference->Schema, reference->Table);
    std::string sql = "ALTER TABLE " + qualified + " ADD CONSTRAINT " + helper.QuoteName(key.Name) +
                      " FOREIGN KEY (" + Quoted(helper, key.Columns) + ") REFERENCES " +
                      referenced + " (" + Quoted(helper, reference->Columns) + ") ON DELETE " +
                      key.OnDelete + " ON UPDATE " + key.OnUpdate;
    try {
      run.Executor(target).Execute(sql);
      ++run.ForeignKeysCreated;
    } catch (const EUniError& e) {
      std::string reason = TrimBlanks(e.what());
      if (e.SqlState == "23503") {
        // Rows whose key columns are all set and that match no referenced row.
        std::vector<std::string> conditions;
        std::vector<std::string> matches;
        // Key columns are paired by position with the resolved referenced columns.
        for (size_t i = 0; i < key.Columns.size(); ++i) {
          conditions.push_back("c." + helper.QuoteName(key.Columns[i]) + " is not null");
          matches.push_back("p." + helper.QuoteName(reference->Columns[i]) + " = c." +
                            helper.QuoteName(key.Columns[i]));
        }
        std::string orphans = "?";
        try {
          // A row whose key has any NULL column satisfies a foreign key, so only rows with every
          // key column set are counted. For key (a, b) referencing (x, y), the query is: c.a is
          // not null and c.b is not null and not exists (select 1 from … p where p.x = c.a and p.y
          // = c.b).
          auto rows =
              Rows(target, "select count(*) from " + qualified + " c where " +
                               JoinText(conditions, " and ") + " and not exists (select 1 from " +
                               referenced + " p where " + JoinText(matches, " and ") + ")");
          if (!rows.empty()) orphans = rows[0][0];
        } catch (const std::exception&) {
        }
        bool one = orphans == "1";
        run.Fail(pending.Item,
                 named + " was not created: " + orphans + (one ? " row" : " rows") + " of " +
                     table + (one ? " has" : " have") + " no matching row in " + reference->Schema +
                     "." + reference->Table + " (" + reason + ")",
                 table);
      } else {
        run.Fail(pending.Item, named + " was not created: " + reason, table);
      }
    } catch (const std::exception& e) {
      run.Fail(pending.Item, named + " was not created: " + TrimBlanks(e.what()), table);
    }
  }
  // Runs after the pending keys, so that the existence test finds keys that were made again from
  // the source.
  RestoreDetachedForeignKeys(run, target);
}
