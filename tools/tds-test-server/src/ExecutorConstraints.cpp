// Keys and constraints: primary keys and unique constraints as unique SQLite indexes, foreign
// keys and CHECK constraints as SQLite triggers that raise SQL Server's error 547, enabling and
// disabling them (CHECK/NOCHECK CONSTRAINT), and putting the triggers back after a rebuild.
#include <algorithm>
#include <set>

#include "DefinitionText.h"
#include "Executor.h"
#include "ExecutorSupport.h"
#include "TsqlParser.h"
#include "TsqlTranslator.h"

namespace tds {
namespace {

// Suffixes of the four triggers a foreign key can own. DropForeignKeyTriggers drops each one with
// IF EXISTS, so a key that never had a given trigger is still fully cleaned up. CHECK triggers use
// .cki and .cku and are not in this list.
const char* kTriggerSuffixes[] = {".ins", ".upd", ".del", ".key"};

// Maps the catalog's action text to its constant. Any other text, including an empty string, gives
// kNoAction; for example "SET_NULL" gives kSetNull and "RESTRICT" gives kNoAction.
int ActionNumber(const std::string& action) {
  return action == "CASCADE"       ? kCascade
         : action == "SET_NULL"    ? kSetNull
         : action == "SET_DEFAULT" ? kSetDefault
                                   : kNoAction;
}

// Searches by ColumnId rather than by position, so it still works after columns are dropped. It
// returns an empty string when no column has the id.
std::string ColumnName(const TableInfo& t, int columnId) {
  for (const auto& c : t.Columns)
    if (c.ColumnId == columnId) return c.Name;
  return {};
}

// Builds the text of error 547. For example, verb "INSERT", kind "CHECK", name "CK_t", db "d",
// table "dbo.t" and column "a" give: The INSERT statement conflicted with the CHECK constraint
// "CK_t". The conflict occurred in database "d", table "dbo.t", column 'a'. An empty column leaves
// out the whole column clause.
std::string Conflict(const std::string& verb, const char* kind, const std::string& name, const std::string& db,
                     const std::string& table, const std::string& column) {
  return "The " + verb + " statement conflicted with the " + kind + " constraint \"" + name +
         "\". The conflict occurred in database \"" + db + "\", table \"" + table + "\"" +
         (column.empty() ? std::string() : ", column '" + column + "'") + ".";
}

// Trigger body that aborts the SQLite statement. The message text carries 547, 16 and 0 ahead of
// the message, the same number, severity and state that the direct SqlError(547, ..., 16, 0)
// throws in this file use.
std::string Raise(const std::string& message) { return "SELECT RAISE(ABORT, " + T("QMERR|547|16|0|" + message) + ")"; }

}  // namespace

void Executor::AddKeyConstraint(TableInfo& table, const ConstraintDef& c, bool primary) {
  // Without a given name, a name is generated with the prefix PK or UQ.
  std::string name = c.Name.empty() ? NewConstraintName(primary ? "PK" : "UQ", table.Name, "") : c.Name;
  // The name clash is checked before any SQLite index exists, so a refused constraint leaves
  // nothing behind.
  if (catalog_.ObjectNameTaken(table.Db, table.Schema, name))
    throw SqlError(2714, "There is already an object named '" + name + "' in the database.");
  auto indexes = catalog_.Indexes(table.ObjectId);
  // A table can have only one primary key, whichever way the earlier one was declared.
  if (primary)
    for (const auto& i : indexes)
      if (i.PrimaryKey) throw SqlError(1779, "Table '" + table.Name + "' already has a primary key defined on it.");
  std::vector<std::pair<int, bool>> keys;
  std::string cols;
  // Each key column must exist, and a primary key column must be NOT NULL. keys keeps each
  // column's id and direction for the catalog. cols builds the SQLite column list, for example
  // "a", "b" DESC.
  for (const auto& [colName, desc] : c.Columns) {
    const ColumnInfo* col = table.FindColumn(colName);
    if (!col) throw SqlError(1911, "Column name '" + colName + "' does not exist in the target table or view.");
    if (primary && col->Nullable)
      throw SqlError(8111, "Cannot define PRIMARY KEY constraint on nullable column in table '" + table.Name + "'.");
    keys.emplace_back(col->ColumnId, desc);
    cols += (cols.empty() ? "" : ", ") + Q(col->Name) + (desc ? " DESC" : "");
  }
  // Index id 1 is the clustered slot. An existing index counts as clustered only when it has id 1
  // and a storage name.
  bool hasClustered = std::any_of(indexes.begin(), indexes.end(), [&](const IndexInfo& i) {
    return catalog_.StorageNameOfIndex(table.ObjectId, i.IndexId).size() > 0 && i.IndexId == 1;
  });
  // An explicit CLUSTERED or NONCLUSTERED wins. Otherwise a primary key takes the clustered slot
  // if it is free, and a unique constraint stays nonclustered.
  bool clustered = c.ClusteredSpecified ? c.Clustered : (primary && !hasClustered);
  if (clustered && hasClustered)
    throw SqlError(1902, "Cannot create more than one clustered index on table '" + table.Name + "'.");
  // A nonclustered index gets one more than the largest existing id, and at least 2. For example,
  // existing ids 1 and 3 give 4. Because the loop can raise a clustered index's id above 1, the
  // next statement forces it back to 1.
  int indexId = clustered ? 1 : 2;
  for (const auto& i : indexes) indexId = std::max(indexId, i.IndexId + 1);
  if (clustered) indexId = 1;
  IndexInfo idx;
  idx.ObjectId = table.ObjectId;
  idx.IndexId = indexId;
  idx.Name = name;
  idx.Unique = true;
  idx.PrimaryKey = primary;
  idx.UniqueConstraint = !primary;
  // The storage name is the table's storage name plus the constraint name, which keeps index names
  // distinct per table in SQLite.
  idx.StorageName = table.StorageName + "." + name;
  try {
    // The index is created before anything is written to the catalog. Existing duplicate rows
    // therefore fail here, and the catalog is left unchanged.
    ExecMany("CREATE UNIQUE INDEX " + Q(idx.StorageName) + " ON " + Q(table.StorageName) + " (" + cols + ")");
  } catch (const SqlError& e) {
    // Only SQLite's duplicate-key failure becomes error 1505. Any other error is rethrown
    // unchanged.
    if (std::string(e.what()).find("UNIQUE constraint failed") != std::string::npos)
      throw SqlError(
          1505, "The CREATE UNIQUE INDEX statement terminated because a duplicate key was found for the object name '" +
                    table.Schema + "." + table.Name + "' and the index name '" + name + "'.");
    throw;
  }
  // The constraint object comes first because the index row is linked to it through cid.
  int64_t cid = catalog_.AddConstraintObject(table, name, primary ? "PK" : "UQ");
  catalog_.AddIndex(table, idx, keys, {}, clustered, cid);
}

void Executor::AddForeignKey(TableInfo& table, const ConstraintDef& c, bool checkExisting) {
  // RequireTable resolves the referenced name for this session and fails if no such table exists.
  Translator tr(state_, catalog_);
  TableInfo ref = tr.RequireTable(c.RefTable);
  // A generated name uses the first referencing column.
  std::string name =
      c.Name.empty() ? NewConstraintName("FK", table.Name, c.Columns.empty() ? "" : c.Columns[0].first) : c.Name;
  if (catalog_.ObjectNameTaken(table.Db, table.Schema, name))
    throw SqlError(2714, "There is already an object named '" + name + "' in the database.");
  ForeignKeyInfo fk;
  fk.Name = name;
  fk.ParentObjectId = table.ObjectId;
  fk.ReferencedObjectId = ref.ObjectId;
  auto refIndexes = catalog_.Indexes(ref.ObjectId);
  std::vector<std::string> refCols = c.RefColumns;
  // Without REFERENCES columns, the referenced table's primary key columns are used in key order.
  // If that table has no primary key, refCols stays empty, and the count check below rejects any
  // key that has columns.
  if (refCols.empty()) {
    for (const auto& i : refIndexes)
      if (i.PrimaryKey)
        for (int id : i.KeyColumnIds) refCols.push_back(ColumnName(ref, id));
  }
  if (refCols.size() != c.Columns.size())
    throw SqlError(8139,
                   "Number of referencing columns in foreign key differs from number of referenced columns, table '" +
                       table.Name + "'.");
  // Referencing and referenced columns are paired by position.
  for (size_t k = 0; k < c.Columns.size(); ++k) {
    const ColumnInfo* pc = table.FindColumn(c.Columns[k].first);
    const ColumnInfo* rc = ref.FindColumn(refCols[k]);
    if (!pc)
      throw SqlError(1769, "Foreign key '" + name + "' references invalid column '" + c.Columns[k].first +
                               "' in referencing table '" + table.Name + "'.");
    if (!rc)
      throw SqlError(1770, "Foreign key '" + name + "' references invalid column '" + refCols[k] +
                               "' in referenced table '" + ref.Name + "'.");
    fk.ParentColumns.push_back(pc->ColumnId);
    fk.ReferencedColumns.push_back(rc->ColumnId);
  }
  // The key must point at a primary key, unique constraint or unique index of the referenced
  // table with exactly these columns; the catalog names it (REFERENTIAL_CONSTRAINTS).
  std::set<int> wanted(fk.ReferencedColumns.begin(), fk.ReferencedColumns.end());
  // Primary keys are moved to the front, so when a primary key and a unique index cover the same
  // columns, the primary key is chosen. The stable partition keeps the other indexes in their
  // catalog order.
  std::stable_partition(refIndexes.begin(), refIndexes.end(), [](const IndexInfo& i) { return i.PrimaryKey; });
  // A match needs a unique, unfiltered index over the same set of columns. Order does not matter,
  // so FK (b, a) can use key (a, b). The size check rejects a key list that repeats a column,
  // because repeats shrink wanted.
  for (const auto& i : refIndexes)
    if (i.Unique && i.FilterDefinition.empty() &&
        std::set<int>(i.KeyColumnIds.begin(), i.KeyColumnIds.end()) == wanted &&
        i.KeyColumnIds.size() == wanted.size()) {
      fk.KeyIndexId = i.IndexId;
      break;
    }
  // KeyIndexId stays 0 when no index matched.
  if (!fk.KeyIndexId)
    throw SqlError(1776, "There are no primary or candidate keys in the referenced table '" + ref.Schema + "." +
                             ref.Name + "' that match the referencing column list in the foreign key '" + name + "'.");
  fk.DeleteAction = ActionNumber(c.OnDelete);
  fk.UpdateAction = ActionNumber(c.OnUpdate);
  // With WITH NOCHECK, existing rows are not scanned, and the key is marked not trusted.
  fk.NotTrusted = !checkExisting;
  if (checkExisting) {
    // The scan looks for an orphan: a child row whose key columns are all non-null and that has no
    // matching parent row. A row with any NULL in its key columns is never an orphan. For two
    // columns this gives "c.a IS NOT NULL AND c.b IS NOT NULL" and "p.x = c.a AND p.y = c.b".
    std::string nullFree, match;
    for (size_t k = 0; k < fk.ParentColumns.size(); ++k) {
      std::string pc = Q(ColumnName(table, fk.ParentColumns[k])), rc = Q(ColumnName(ref, fk.ReferencedColumns[k]));
      nullFree += (k ? " AND c." : "c.") + pc + " IS NOT NULL";
      match += (k ? " AND p." : "p.") + rc + " = c." + pc;
    }
    SqliteStatement orphan(state_.Db, "SELECT 1 FROM " + Q(table.StorageName) + " c WHERE " + nullFree +
                                          " AND NOT EXISTS (SELECT 1 FROM " + Q(ref.StorageName) + " p WHERE " + match +
                                          ") LIMIT 1");
    // The error names the referenced table and its first referenced column.
    if (orphan.Step())
      throw SqlError(547,
                     Conflict("ALTER TABLE", "FOREIGN KEY", name, table.Db, ref.Schema + "." + ref.Name,
                              ColumnName(ref, fk.ReferencedColumns[0])),
                     16, 0);
  }
  // The key is stored in the catalog before its triggers are created, because
  // CreateForeignKeyTriggers looks up both tables by id.
  fk.ObjectId = catalog_.AddConstraintObject(table, name, "F");
  catalog_.AddForeignKey(fk, table.Db);
  CreateForeignKeyTriggers(fk);
}

// A child row needs its parent (.ins, .upd on the child); a parent row with children is kept or
// its children follow the key's actions (.key for updates, .del for deletes, on the parent).
void Executor::CreateForeignKeyTriggers(const ForeignKeyInfo& fk) {
  auto child = catalog_.FindTableById(fk.ParentObjectId);
  auto parent = catalog_.FindTableById(fk.ReferencedObjectId);
  // If either table is missing from the catalog, no triggers are created and nothing is reported.
  if (!child || !parent) return;
  // The fragments are built once per column pair. condNew matches a parent to the new child row.
  // condOld and condOldBare match children to the old parent key; the bare form is used inside
  // trigger bodies. keyChanged uses IS NOT, so a change from NULL to a value counts as a change.
  std::string condNew, condOld, condOldBare, anyNull, keyChanged, setNull, setDefault, setNew;
  for (size_t k = 0; k < fk.ParentColumns.size(); ++k) {
    const ColumnInfo* pc = child->FindColumn(ColumnName(*child, fk.ParentColumns[k]));
    std::string p = Q(pc->Name), r = Q(ColumnName(*parent, fk.ReferencedColumns[k]));
    std::string sep = k ? ", " : "";
    condNew += (k ? " AND " : "") + std::string("p.") + r + " = NEW." + p;
    condOld += (k ? " AND " : "") + std::string("c.") + p + " = OLD." + r;
    condOldBare += (k ? " AND " : "") + p + " = OLD." + r;
    anyNull += (k ? " OR " : "") + std::string("NEW.") + p + " IS NULL";
    keyChanged += (k ? " OR " : "") + std::string("OLD.") + r + " IS NOT NEW." + r;
    setNull += sep + p + " = NULL";
    // SET DEFAULT writes the column's default expression, or NULL when the column has no default.
    setDefault += sep + p + " = " + (pc->DefaultDefinition.empty() ? "NULL" : DefaultExpressionSql(*pc, *child));
    setNew += sep + p + " = NEW." + r;
  }
  std::string childName = child->Schema + "." + child->Name, parentName = parent->Schema + "." + parent->Name;
  std::string childFirst = ColumnName(*child, fk.ParentColumns[0]);
  std::string parentFirst = ColumnName(*parent, fk.ReferencedColumns[0]);
  // Every trigger name starts with the child's storage name, including the triggers that live on
  // the parent table. This lets DropForeignKeyTriggers find all of them from the child alone.
  std::string prefix = child->StorageName + "." + fk.Name;
  // The trigger fires only when no key column of the new row is NULL and no parent row matches it.
  std::string orphan = "WHEN NOT (" + anyNull + ") AND NOT EXISTS (SELECT 1 FROM " + Q(parent->StorageName) +
                       " p WHERE " + condNew + ")";
  // These are BEFORE triggers on the child, so an orphan insert or update is refused before the
  // row is written.
  for (const char* verb : {"INSERT", "UPDATE"})
    ExecMany("CREATE TRIGGER " + Q(prefix + (verb[0] == 'I' ? ".ins" : ".upd")) + " BEFORE " + verb + " ON " +
             Q(child->StorageName) + " " + orphan + " BEGIN " +
             Raise(Conflict(verb, "FOREIGN KEY", fk.Name, child->Db, parentName, parentFirst)) + "; END");
  // This condition is true when some child still holds the old parent key.
  std::string children = "EXISTS (SELECT 1 FROM " + Q(child->StorageName) + " c WHERE " + condOld + ")";
  // Statements inside a SQLite trigger take no alias: bare names are the child's columns.
  auto follow = [&](int action, const std::string& verb) {
    // CASCADE on update copies the new parent key into the children. For example, parent key 5
    // changed to 6 sets the children's 5 to 6.
    std::string set = action == kCascade ? setNew : action == kSetNull ? setNull : setDefault;
    // CASCADE on delete removes the children. SET NULL and SET DEFAULT on delete update the
    // children instead.
    if (verb == "DELETE" && action == kCascade)
      return "DELETE FROM " + Q(child->StorageName) + " WHERE " + condOldBare + ";";
    return "UPDATE " + Q(child->StorageName) + " SET " + set + " WHERE " + condOldBare + ";";
  };
  // NO ACTION gives a BEFORE trigger that refuses a key change while children exist. Other actions
  // give an AFTER trigger that rewrites the children. In both cases keyChanged means updates to
  // non-key columns of the parent pass untouched.
  if (fk.UpdateAction == kNoAction)
    ExecMany("CREATE TRIGGER " + Q(prefix + ".key") + " BEFORE UPDATE ON " + Q(parent->StorageName) + " WHEN (" +
             keyChanged + ") AND " + children + " BEGIN " +
             Raise(Conflict("UPDATE", "REFERENCE", fk.Name, child->Db, childName, childFirst)) + "; END");
  else
    ExecMany("CREATE TRIGGER " + Q(prefix + ".key") + " AFTER UPDATE ON " + Q(parent->StorageName) + " WHEN (" +
             keyChanged + ") BEGIN " + follow(fk.UpdateAction, "UPDATE") + " END");
  // Deletes follow the same split: with NO ACTION a parent that has children is refused, otherwise
  // its children follow the action after the delete.
  if (fk.DeleteAction == kNoAction)
    ExecMany("CREATE TRIGGER " + Q(prefix + ".del") + " BEFORE DELETE ON " + Q(parent->StorageName) + " WHEN " +
             children + " BEGIN " + Raise(Conflict("DELETE", "REFERENCE", fk.Name, child->Db, childName, childFirst)) +
             "; END");
  else
    ExecMany("CREATE TRIGGER " + Q(prefix + ".del") + " AFTER DELETE ON " + Q(parent->StorageName) + " BEGIN " +
             follow(fk.DeleteAction, "DELETE") + " END");
}

void Executor::DropForeignKeyTriggers(const ForeignKeyInfo& fk) {
  auto child = catalog_.FindTableById(fk.ParentObjectId);
  // If the child table is no longer in the catalog, nothing is dropped.
  if (!child) return;
  for (const char* suffix : kTriggerSuffixes)
    ExecMany("DROP TRIGGER IF EXISTS " + Q(child->StorageName + "." + fk.Name + suffix));
}

void Executor::DropForeignKey(const ForeignKeyInfo& fk) {
  // The triggers are dropped first, and then the catalog rows keyed by the constraint's object id
  // are removed from all three catalog tables.
  DropForeignKeyTriggers(fk);
  std::string id = std::to_string(fk.ObjectId);
  ExecMany("DELETE FROM qm_foreign_keys WHERE object_id = " + id +
           "; DELETE FROM qm_fk_columns WHERE constraint_object_id = " + id +
           "; DELETE FROM qm_objects WHERE object_id = " + id);
}

std::string Executor::ConditionSql(const TableInfo& table, const std::string& definition,
                                   const std::string& rowPrefix) {
  // Translates a stored definition with the table pushed under its own name. rowPrefix "NEW."
  // gives trigger SQL, and an empty prefix gives SQL that scans the table's rows directly.
  ExprPtr e = ParseExpression(definition);
  Translator tr(state_, catalog_);
  tr.PushTable(table, table.Name);
  tr.RowPrefix = rowPrefix;
  return tr.TranslateExpr(*e);
}

void Executor::AddCheckConstraint(TableInfo& table, const ConstraintDef& c, bool checkExisting) {
  // The expression must be a scalar condition, and every column it references must exist in the
  // table.
  RequireScalarCondition(*c.CheckExpr);
  std::vector<std::string> columns = ReferencedColumns(*c.CheckExpr);
  for (const auto& name : columns)
    if (!table.FindColumn(name)) throw InvalidColumn(name);
  CheckInfo check;
  // A column-level CHECK may reference only its own column; otherwise error 8141 is raised.
  if (!c.ForColumn.empty()) {
    const ColumnInfo* owner = table.FindColumn(c.ForColumn);
    check.ParentColumnId = owner->ColumnId;
    for (const auto& name : columns)
      if (!Same(name, owner->Name))
        throw SqlError(8141, "Column CHECK constraint for column '" + owner->Name +
                                 "' references another column, table '" + table.Name + "'.");
  }
  check.Name = c.Name.empty() ? NewConstraintName("CK", table.Name, c.ForColumn) : c.Name;
  // SystemNamed records whether the name was generated.
  check.SystemNamed = c.Name.empty();
  if (catalog_.ObjectNameTaken(table.Db, table.Schema, check.Name))
    throw SqlError(2714, "There is already an object named '" + check.Name + "' in the database.");
  check.Definition = CheckDefinitionText(*c.CheckExpr);
  check.ParentObjectId = table.ObjectId;
  check.NotTrusted = !checkExisting;
  std::string condition = ConditionSql(table, check.Definition, "");
  if (checkExisting) {
    // The scan uses "= 0", so only rows for which the condition is false fail; rows where it is
    // NULL pass. The error names a column only when exactly one column is referenced.
    SqliteStatement broken(state_.Db,
                           "SELECT 1 FROM " + Q(table.StorageName) + " WHERE (" + condition + ") = 0 LIMIT 1");
    if (broken.Step())
      throw SqlError(547,
                     Conflict("ALTER TABLE", "CHECK", check.Name, table.Db, table.Schema + "." + table.Name,
                              columns.size() == 1 ? table.FindColumn(columns[0])->Name : std::string()),
                     16, 0);
  }
  // The check is stored in the catalog first, then its triggers are created.
  check.ObjectId = catalog_.AddCheck(table, check);
  CreateCheckTriggers(table, check);
}

// A row whose condition is false is refused; true and unknown (NULL) pass, as in SQL Server.
void Executor::CreateCheckTriggers(const TableInfo& table, const CheckInfo& check) {
  // A disabled check gets no triggers. This is what lets RestoreTriggers and NOCHECK simply call
  // this method and still honour the disabled state.
  if (check.Disabled) return;
  std::string condition = ConditionSql(table, check.Definition, "NEW.");
  ExprPtr e = ParseExpression(check.Definition);
  std::vector<std::string> columns = ReferencedColumns(*e);
  std::string column;
  // The conflict message names a column only when the check references exactly one column.
  if (columns.size() == 1)
    if (const ColumnInfo* c = table.FindColumn(columns[0])) column = c->Name;
  for (const char* verb : {"INSERT", "UPDATE"})
    ExecMany("CREATE TRIGGER " + Q(table.StorageName + "." + check.Name + (verb[0] == 'I' ? ".cki" : ".cku")) +
             " BEFORE " + verb + " ON " + Q(table.StorageName) + " WHEN (" + condition + ") = 0 BEGIN " +
             Raise(Conflict(verb, "CHECK", check.Name, table.Db, table.Schema + "." + table.Name, column)) + "; END");
}

void Executor::DropCheckTriggers(const TableInfo& table, const CheckInfo& check) {
  for (const char* suffix : {".cki", ".cku"})
    ExecMany("DROP TRIGGER IF EXISTS " + Q(table.StorageName + "." + check.Name + suffix));
}

// ALTER TABLE t [WITH CHECK | WITH NOCHECK] CHECK | NOCHECK CONSTRAINT name, ... | ALL.
void Executor::SetConstraintsEnabled(const TableInfo& table, const AlterTableStatement& s) {
  // CHECK CONSTRAINT enables, and NOCHECK CONSTRAINT disables.
  bool enable = s.A == AlterTableStatement::Action::EnableConstraints;
  auto checks = catalog_.ChecksOf(table.ObjectId);
  auto keys = catalog_.ForeignKeysOf(table.ObjectId);
  std::vector<std::string> names = s.Names;
  // ALL appends every CHECK and foreign key of the table after any names already listed.
  if (s.AllConstraints) {
    for (const auto& c : checks) names.push_back(c.Name);
    for (const auto& k : keys) names.push_back(k.Name);
  }
  for (const auto& name : names) {
    auto check = std::find_if(checks.begin(), checks.end(), [&](const CheckInfo& c) { return Same(c.Name, name); });
    auto key = std::find_if(keys.begin(), keys.end(), [&](const ForeignKeyInfo& k) { return Same(k.Name, name); });
    // A name that is neither a CHECK nor a foreign key of this table gets 11415 if it is some
    // other constraint of the table, and 4917 otherwise.
    if (check == checks.end() && key == keys.end()) {
      if (catalog_.FindConstraint(table, name))
        throw SqlError(11415, "Object '" + name +
                                  "' cannot be disabled or enabled. This action applies only to foreign key and "
                                  "check constraints.");
      throw SqlError(4917, "Constraint '" + name + "' does not exist.");
    }
    if (check != checks.end()) {
      CheckInfo c = *check;
      // The triggers are always dropped and then recreated after the state is saved.
      // CreateCheckTriggers skips disabled checks, so after NOCHECK the check has no triggers.
      DropCheckTriggers(table, c);
      // Only enabling WITH CHECK rescans the existing rows.
      if (enable && s.WithCheck) {
        SqliteStatement broken(state_.Db, "SELECT 1 FROM " + Q(table.StorageName) + " WHERE (" +
                                              ConditionSql(table, c.Definition, "") + ") = 0 LIMIT 1");
        if (broken.Step())
          throw SqlError(547, Conflict("ALTER TABLE", "CHECK", c.Name, table.Db, table.Schema + "." + table.Name, ""),
                         16, 0);
      }
      c.Disabled = !enable;
      // Disabling always makes the check not trusted. Enabling WITH CHECK makes it trusted.
      // Enabling without WITH CHECK keeps the earlier trust: NotTrusted true stays true, and false
      // stays false.
      c.NotTrusted = !enable || !(s.WithCheck || !c.NotTrusted);
      catalog_.SetCheckState(c.ObjectId, c.Disabled, c.NotTrusted);
      CreateCheckTriggers(table, c);
    } else {
      ForeignKeyInfo k = *key;
      DropForeignKeyTriggers(k);
      if (enable && s.WithCheck) {
        auto parent = catalog_.FindTableById(k.ReferencedObjectId);
        std::string nullFree, match;
        for (size_t n = 0; n < k.ParentColumns.size(); ++n) {
          std::string pc = Q(ColumnName(table, k.ParentColumns[n])),
                      rc = Q(ColumnName(*parent, k.ReferencedColumns[n]));
          nullFree += (n ? " AND c." : "c.") + pc + " IS NOT NULL";
          match += (n ? " AND p." : "p.") + rc + " = c." + pc;
        }
        SqliteStatement orphan(state_.Db, "SELECT 1 FROM " + Q(table.StorageName) + " c WHERE " + nullFree +
                                              " AND NOT EXISTS (SELECT 1 FROM " + Q(parent->StorageName) + " p WHERE " +
                                              match + ") LIMIT 1");
        if (orphan.Step())
          throw SqlError(547,
                         Conflict("ALTER TABLE", "FOREIGN KEY", k.Name, table.Db, parent->Schema + "." + parent->Name,
                                  ColumnName(*parent, k.ReferencedColumns[0])),
                         16, 0);
      }
      k.Disabled = !enable;
      k.NotTrusted = !enable || !(s.WithCheck || !k.NotTrusted);
      catalog_.SetForeignKeyState(k.ObjectId, k.Disabled, k.NotTrusted);
      // CreateForeignKeyTriggers does not look at Disabled itself, so the triggers are recreated
      // only when enabling.
      if (enable) CreateForeignKeyTriggers(k);
    }
  }
}

void Executor::RestoreTriggers(const TableInfo& table) {
  // Both kinds of key are collected: keys where this table is the child, and keys from other
  // tables that reference it. Parent-side triggers live on the parent's storage, so a rebuild of
  // either table drops them. A self-referencing key appears in both lists, which is why it is
  // skipped in the second one.
  std::vector<ForeignKeyInfo> keys = catalog_.ForeignKeysOf(table.ObjectId);
  for (const auto& k : catalog_.ForeignKeysReferencing(table.ObjectId))
    if (k.ParentObjectId != table.ObjectId) keys.push_back(k);
  for (const auto& k : keys) {
    DropForeignKeyTriggers(k);
    // A disabled foreign key is left without triggers.
    if (!k.Disabled) CreateForeignKeyTriggers(k);
  }
  // Every check is recreated, and CreateCheckTriggers itself skips the disabled ones.
  for (const auto& c : catalog_.ChecksOf(table.ObjectId)) {
    DropCheckTriggers(table, c);
    CreateCheckTriggers(table, c);
  }
}

void Executor::RequireColumnUnused(const TableInfo& table, const ColumnInfo& column) {
  // Any index that has this column as one of its columns blocks the change, and the first such
  // index found is named in the error.
  SqliteStatement used(state_.Db,
                       "SELECT i.name FROM qm_index_columns ic JOIN qm_indexes i ON i.object_id = ic.object_id "
                       "AND i.index_id = ic.index_id WHERE ic.object_id = ? AND ic.column_id = ?");
  used.Bind(1, table.ObjectId).Bind(2, int64_t(column.ColumnId));
  if (used.Step())
    throw SqlError(5074, "The index '" + used.Text(0) + "' is dependent on column '" + column.Name + "'.");
  // Each check's stored definition is parsed again to find the columns it references.
  for (const auto& c : catalog_.ChecksOf(table.ObjectId)) {
    ExprPtr e = ParseExpression(c.Definition);
    for (const auto& name : ReferencedColumns(*e))
      if (Same(name, column.Name))
        throw SqlError(5074, "The object '" + c.Name + "' is dependent on column '" + column.Name + "'.");
  }
  // Foreign keys of this table that use the column as a referencing column also block the change.
  for (const auto& k : catalog_.ForeignKeysOf(table.ObjectId))
    if (std::find(k.ParentColumns.begin(), k.ParentColumns.end(), column.ColumnId) != k.ParentColumns.end())
      throw SqlError(5074, "The object '" + k.Name + "' is dependent on column '" + column.Name + "'.");
}

}  // namespace tds
