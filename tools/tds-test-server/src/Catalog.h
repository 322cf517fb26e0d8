// The catalog: which databases, schemas, tables, views, columns, indexes and constraints exist,
// kept in SQLite tables beside the data (so DDL and catalog change in one transaction), and the
// SQL Server catalog views (INFORMATION_SCHEMA, sys.*) as queries over those tables.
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
};

struct ForeignKeyInfo {
  int64_t ObjectId = 0;
  std::string Name;
  int64_t ParentObjectId = 0, ReferencedObjectId = 0;
  std::vector<int> ParentColumns, ReferencedColumns;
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
  void AddForeignKey(const ForeignKeyInfo& fk, const std::string& db, int deleteAction, int updateAction);
  std::vector<ForeignKeyInfo> ForeignKeysReferencing(int64_t objectId);
  std::vector<ForeignKeyInfo> ForeignKeysOf(int64_t objectId);
  std::vector<TableInfo> TablesOfDatabase(const std::string& db);
  std::string StorageNameOfIndex(int64_t objectId, int indexId);

  static int64_t NewObjectId();

 private:
  std::vector<ColumnInfo> ColumnsOf(int64_t objectId);
  void InsertColumn(const TableInfo& table, const ColumnInfo& c);
  sqlite3* db_;
};

// The subquery that stands for a catalog view, such as INFORMATION_SCHEMA.COLUMNS or
// sys.indexes, in database db; nullopt when schema.name is not a catalog view.
std::optional<std::string> CatalogViewSql(const std::string& schema, const std::string& name, const std::string& db);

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
