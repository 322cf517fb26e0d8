// The database dictionary: which databases, schemas, tables and views exist, and the description
// of one table (columns with types, nullability and defaults, primary key, identity columns,
// indexes) as a TTableInfo. It also builds the few statements that address a whole table.
// TDBDictionary is the contract; TUniDBDictionary reads through the data-access layer, and each
// database kind adds its catalog statements. Every list and table description returned belongs to
// the caller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/UTableInfo.h"
#include "platform/UNameValueList.h"

class TUniConnection;
class TUniQuery;
class TDBHelper;

// A view, procedure, function or trigger: code of the database that a copy of its tables does not
// carry, with its source text as the database keeps it.
struct TSqlModuleInfo {
  std::string Schema;
  std::string Name;
  std::string Kind;        // "view", "procedure", "function" or "trigger"
  std::string Definition;  // the CREATE statement; empty when the database does not show it
};

class TDBDictionary {
 public:
  TDBDictionary();
  virtual ~TDBDictionary();
  TDBDictionary(const TDBDictionary&) = delete;
  TDBDictionary& operator=(const TDBDictionary&) = delete;

  // Indexes through the data-access layer's metadata: IndexKinds from kind "Indexes", IndexColumns
  // (columns joined by ",") from kind "IndexColumns". The primary key's index is among them.
  virtual void ReadIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
  // A schema or table name as a metadata restriction; base: unchanged.
  virtual std::string GetMetaName(const std::string& name) const { return name; }
  virtual std::string GetConnectionName() const = 0;
  virtual std::vector<std::string> GetSchemas() = 0;
  // A schema of the database system itself rather than of its users (the object trees hide them).
  virtual bool IsSystemSchema(const std::string& schema) const { return false; }
  virtual std::string GetDefaultSchema() = 0;
  virtual std::vector<std::string> GetTables(const std::string& schema) = 0;
  virtual std::vector<std::string> GetViews(const std::string& schema) = 0;
  // Column name = type text, in catalog order.
  virtual TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table) = 0;
  virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema,
                                                   const std::string& table) = 0;
  // The column of every unique index over a single column (the primary key's included when it
  // has one column), in index order; unique indexes over several columns are not offered.
  virtual std::vector<std::string> GetUniqueKeyColumns(const std::string& schema,
                                                       const std::string& table);
  virtual std::string GetDropTableSql(const std::string& schema, const std::string& table) const;
  // Every name of the schema's namespace of tables (tables and views here; PostgreSQL adds its
  // indexes and sequences, which share that namespace).
  virtual std::vector<std::string> GetRelationNames(const std::string& schema);
  // The views, procedures, functions and triggers of a schema, by kind and name; base: none.
  virtual std::vector<TSqlModuleInfo> GetSqlModules(const std::string& schema) { return {}; }

  // Binds the dictionary to a connection (not owned) and creates the dialect helper of its
  // provider.
  void SetConnection(TUniConnection* connection);
  TUniConnection* GetConnection() const { return FConnection; }
  const TDBHelper& GetDBHelper() const { return *FDBHelper; }

  std::string GetSelectAllSql(const std::string& schema, const std::string& table) const;
  std::string GetCountSql(const std::string& schema, const std::string& table) const;
  std::string GetQualifiedTableName(const std::string& schema, const std::string& table) const;
  // The column names of the table in order, from an empty select; never raises (a failure gives
  // what was gathered, usually nothing).
  std::vector<std::string> GetFieldNames(const std::string& schema, const std::string& table);
  std::string GetProviderName() const;
  // False for file databases (Access, SQLite, DBF).
  bool IsServerDatabase() const;
  std::string GetDatabaseName() const;
  bool CanCountRecords(const std::string& table) const;

  // What the user has chosen in the windows (the object tree's schema list and selection); the
  // create-table dialog proposes CurrentSchemaName, or GetDefaultSchema while it is empty.
  std::string CurrentSchemaName;
  std::string CurrentTableName;

 protected:
  // The connection; raises when the dictionary is not bound to one.
  TUniConnection& Connection() const;
  // A name as the text of a string literal in a catalog statement (quotes doubled).
  std::string LiteralText(const std::string& name) const;

 private:
  TUniConnection* FConnection = nullptr;
  std::unique_ptr<TDBHelper> FDBHelper;
};

class TUniDBDictionary : public TDBDictionary {
 public:
  // user@server:port:database of the connection.
  std::string GetConnectionName() const override;
  std::vector<std::string> GetTables(const std::string& schema) override;
  std::vector<std::string> GetViews(const std::string& schema) override;

  // A new query on the connection that takes statements as written (no parameters).
  std::unique_ptr<TUniQuery> NewQuery() const;
  // The tables of a schema of a kind ("TABLE" or "VIEW") through the metadata "Tables".
  std::vector<std::string> GetTableNames(const std::string& schema, const std::string& tableType);
  // The release year of a SQL Server ("Microsoft SQL Server 2019 (RTM) - ..." gives 2019);
  // 0 when the version text names none.
  int GetServerVersion();
  virtual std::vector<std::string> GetDatabases() = 0;

 protected:
  // The values of one column over every row of a statement.
  std::vector<std::string> ColumnValues(const std::string& sql, const std::string& column) const;
  // The kind's type text of one catalog row (datetimePrecision: DATETIME_PRECISION, empty when
  // the statement does not read it).
  virtual std::string CatalogTypeText(const std::string& dataType, const std::string& precision,
                                      const std::string& scale, const std::string& maxLength,
                                      const std::string& datetimePrecision,
                                      bool exactDecimal) const = 0;
  // Column name = type text from a statement with the columns COLUMN_NAME, DATA_TYPE,
  // NUMERIC_PRECISION, NUMERIC_SCALE and CHARACTER_MAXIMUM_LENGTH (and, where the kind's types
  // carry fractions of a second, DATETIME_PRECISION).
  TNameValueList ReadFieldTypes(const std::string& sql) const;
  // Names, types, nullability and defaults from a statement that also has COLUMN_DEFAULT and
  // IS_NULLABLE (and, where the kind has them, the collations from COLLATION_NAME).
  void ReadColumns(const std::string& sql, TTableInfo& info) const;
  // Index key columns in key order: the primary key's go to PrimaryKey, the others to
  // IndexColumns and IndexKinds. The names are the statement's columns for index, column and
  // the unique and primary-key flags.
  void ReadIndexColumns(const std::string& sql, const std::string& indexField,
                        const std::string& columnField, const std::string& uniqueField,
                        const std::string& primaryField, TTableInfo& info) const;
};
