// The catalog: which databases, schemas, tables, views, columns, indexes, constraints, alias types
// and modules (procedures, functions, triggers) exist, kept in SQLite tables beside the data (so
// DDL and catalog change in one transaction). CatalogViews.h turns them into SQL Server's views.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SqlTypes.h"

namespace tds {

struct ColumnInfo {
  int ColumnId = 0;
  std::string Name;
  SqlType Type;
  bool Nullable = true;
  bool Identity = false;
  int64_t Seed = 1, Increment = 1;
  std::string DefaultDefinition;  // SQL Server's stored form, e.g. ((0)); empty when none
  std::string DefaultName;
  bool RowGuidCol = false;
  std::string TypeAlias;   // the alias type the column was declared with (its base type is Type), or empty
  int64_t UserTypeId = 0;  // the alias type's user_type_id; 0 when the column has a system type
};

struct TableInfo {
  std::string Db, Schema, Name;
  int64_t ObjectId = 0;
  std::string StorageName;  // the SQLite table or view
  bool IsView = false;
  std::vector<ColumnInfo> Columns;

  const ColumnInfo* FindColumn(const std::string& name) const;
  // "db.schema.name" as SQL Server names a table in messages.
  std::string FullName() const { return Db + "." + Schema + "." + Name; }
};

struct IndexInfo {
  int64_t ObjectId = 0;
  int IndexId = 0;
  std::string Name;
  bool Unique = false, PrimaryKey = false, UniqueConstraint = false;
  std::string StorageName;
  std::vector<int> KeyColumnIds;
  std::string FilterDefinition;  // a filtered index's WHERE in SQL Server's stored form, or empty
};

// Referential actions as sys.foreign_keys numbers them.
enum ReferentialAction { kNoAction = 0, kCascade = 1, kSetNull = 2, kSetDefault = 3 };

struct ForeignKeyInfo {
  int64_t ObjectId = 0;
  std::string Name;
  int64_t ParentObjectId = 0, ReferencedObjectId = 0;
  std::vector<int> ParentColumns, ReferencedColumns;
  int DeleteAction = kNoAction, UpdateAction = kNoAction;
  int KeyIndexId = 0;  // the unique index of the referenced table the key points at
  bool Disabled = false, NotTrusted = false;
};

// A CHECK constraint: its SQL Server stored definition, e.g. ([qty]>(0)).
struct CheckInfo {
  int64_t ObjectId = 0;
  std::string Name;
  int64_t ParentObjectId = 0;
  int ParentColumnId = 0;  // the column of a column-level constraint, 0 for a table-level one
  std::string Definition;
  bool Disabled = false, NotTrusted = false, SystemNamed = false;
};

// An alias type (sp_addtype, CREATE TYPE ... FROM).
struct AliasTypeInfo {
  std::string Db, Schema, Name;
  int64_t UserTypeId = 0;
  SqlType Base;
  bool Nullable = true;
};

// A procedure, function or trigger: stored with its text, never run.
struct ModuleInfo {
  std::string Db, Schema, Name;
  int64_t ObjectId = 0;
  std::string Type;            // P, FN, IF, TF or TR
  int64_t ParentObjectId = 0;  // a trigger's table
  std::string Definition;      // the text of the batch that created it
  bool UsesQuotedIdentifier = true;
  bool InsteadOf = false;  // INSTEAD OF trigger
  std::string Events;      // a trigger's events, "INSERT,UPDATE"
  std::string ReturnType;  // a scalar function's return type declaration; TABLE for the others
};

class Catalog {
 public:
  explicit Catalog(sqlite3* db) : db_(db) {}

  // Creates the catalog tables and the system databases in a new storage file.
  static void Initialize(sqlite3* db);

  std::optional<std::string> DatabaseName(const std::string& name);  // canonical spelling
  void CreateDatabase(const std::string& name);
  void DropDatabase(const std::string& name);

  bool SchemaExists(const std::string& db, const std::string& schema);
  std::optional<std::string> SchemaName(const std::string& db, const std::string& schema);
  void CreateSchema(const std::string& db, const std::string& schema);
  void DropSchema(const std::string& db, const std::string& schema);
  bool SchemaHasObjects(const std::string& db, const std::string& schema);

  // Any object with that name in the schema (tables, views, constraints).
  bool ObjectNameTaken(const std::string& db, const std::string& schema, const std::string& name);
  std::optional<TableInfo> FindTable(const std::string& db, const std::string& schema, const std::string& name);
  std::optional<TableInfo> FindTableById(int64_t objectId);

  int64_t AddTable(const std::string& db, const std::string& schema, const std::string& name,
                   const std::string& storageName, bool isView, const std::vector<ColumnInfo>& columns,
                   const std::string& definition);
  void AddColumns(const TableInfo& table, const std::vector<ColumnInfo>& columns);
  void DropColumn(const TableInfo& table, const std::string& column);
  void ChangeColumn(const TableInfo& table, const ColumnInfo& column);
  void DropObject(int64_t objectId);

  // A constraint object (PK, UQ, F, D) of a table; returns its object id.
  int64_t AddConstraintObject(const TableInfo& table, const std::string& name, const std::string& type);
  void SetDefault(const TableInfo& table, int columnId, const std::string& name, const std::string& definition,
                  int64_t constraintId);
  void AddIndex(const TableInfo& table, const IndexInfo& index, const std::vector<std::pair<int, bool>>& keys,
                const std::vector<int>& included, bool clustered, int64_t constraintId);
  std::vector<IndexInfo> Indexes(int64_t objectId);
  std::optional<IndexInfo> FindIndex(int64_t objectId, const std::string& name);
  void DropIndex(int64_t objectId, int indexId);
  // A constraint of the table by name: its type (PK, UQ, F, D, C) and object id.
  std::optional<std::pair<std::string, int64_t>> FindConstraint(const TableInfo& table, const std::string& name);
  void AddForeignKey(const ForeignKeyInfo& fk, const std::string& db);
  std::vector<ForeignKeyInfo> ForeignKeysReferencing(int64_t objectId);
  std::vector<ForeignKeyInfo> ForeignKeysOf(int64_t objectId);
  std::optional<ForeignKeyInfo> ForeignKeyById(int64_t objectId);
  void SetForeignKeyState(int64_t objectId, bool disabled, bool notTrusted);

  int64_t AddCheck(const TableInfo& table, const CheckInfo& check);
  std::vector<CheckInfo> ChecksOf(int64_t tableObjectId);
  void SetCheckState(int64_t objectId, bool disabled, bool notTrusted);
  void DropCheck(int64_t objectId);

  std::optional<AliasTypeInfo> FindAliasType(const std::string& db, const std::string& schema, const std::string& name);
  void AddAliasType(const AliasTypeInfo& type);
  void DropAliasType(const AliasTypeInfo& type);
  // A column of some table declared with the alias type, as "table.column"; empty when none.
  std::string AliasTypeUser(const AliasTypeInfo& type);

  // Adds a procedure, function or trigger; returns its object id.
  int64_t AddModule(const ModuleInfo& module);
  std::optional<ModuleInfo> FindModule(const std::string& db, const std::string& schema, const std::string& name);
  void ChangeModule(const ModuleInfo& module);
  std::vector<TableInfo> TablesOfDatabase(const std::string& db);
  std::string StorageNameOfIndex(int64_t objectId, int indexId);

  static int64_t NewObjectId();

 private:
  std::vector<ColumnInfo> ColumnsOf(int64_t objectId);
  void InsertColumn(const TableInfo& table, const ColumnInfo& c);
  sqlite3* db_;
};

// Quotes an identifier for SQLite ("a""b").
std::string QuoteSqliteName(const std::string& name);
// Quotes a text literal for SQLite ('a''b').
std::string QuoteSqliteText(const std::string& text);

// Identity values live outside transactions, as SQL Server's do: a rolled back insert leaves a gap.
class IdentityRegistry {
 public:
  static void Register(int64_t objectId, int64_t seed, int64_t increment);
  static int64_t Next(int64_t objectId);
  static void Seen(int64_t objectId, int64_t value);  // an explicit value under IDENTITY_INSERT
  static void Reset(int64_t objectId);
  static void Forget(int64_t objectId);
  static std::optional<int64_t> Current(int64_t objectId);
  static bool Known(int64_t objectId);
};

}  // namespace tds
