// The program's shared table description, as read from a database's catalog and as written into
// CREATE TABLE and CREATE INDEX statements: columns with type texts, nullability, defaults,
// primary key and identity columns, the secondary indexes, the foreign keys and the CHECK
// constraints.
#pragma once

#include <string>
#include <vector>

#include "platform/UNameValueList.h"

// A foreign key: its columns and the referenced table's columns, position by position, and what
// happens to the referencing rows when the referenced row is deleted or its key updated ("NO
// ACTION", "CASCADE", "SET NULL" or "SET DEFAULT").
struct TForeignKeyInfo {
  std::string Name;
  std::string SourceName;  // the name in the database it was read from, when it was renamed
  std::vector<std::string> Columns;
  std::string RefSchema;
  std::string RefTable;
  std::vector<std::string> RefColumns;
  std::string OnDelete = "NO ACTION";
  std::string OnUpdate = "NO ACTION";
  bool Disabled = false;  // switched off in the source: it checks nothing there
};

// A CHECK constraint. From the SQL Server dictionary, Expression is the definition as the catalog
// stores it (([qty]>(0))); in a native description, the PostgreSQL expression over the created
// columns.
struct TCheckConstraintInfo {
  std::string Name;
  std::string SourceName;  // the name in the database it was read from, when it was renamed
  std::string Expression;
  std::string Column;        // the column of a column constraint, empty for a table constraint
  bool SystemNamed = false;  // the database made the name up (CK__plants__sku__1A2B3C4D)
  bool Disabled = false;     // switched off in the source: it checks nothing there
};

class TTableInfo {
 public:
  std::string Schema;
  std::string TableName;
  std::vector<std::string> FieldNames;  // in catalog order
  TNameValueList FieldTypes;            // column -> type text, such as nvarchar(50)
  TNameValueList NotNull;               // column -> -1 NOT NULL / 0
  TNameValueList PrimaryKey;            // column -> -1 for each primary-key column
  TNameValueList Identity;              // column -> -1 for each identity column
  TNameValueList Defaults;              // column -> the catalog's default expression, unchanged
  TNameValueList IndexColumns;          // index -> key columns joined by ","
  TNameValueList IndexKinds;            // index -> "UNIQUE" or "NON_UNIQUE"

  // What a database tells beyond the lists above (SQL Server): where a list has no entry the
  // source said nothing of it.
  TNameValueList IdentitySeed;       // identity column -> its first value
  TNameValueList IdentityIncrement;  // identity column -> its step
  TNameValueList IndexKeyOrders;     // index -> "ASC" or "DESC" per key column, joined by ","
  TNameValueList IndexIncludes;      // index -> included (non-key) columns joined by ","
  TNameValueList IndexFilters;  // index -> the WHERE of a filtered index, as the catalog has it
  std::vector<TForeignKeyInfo> ForeignKeys;
  std::vector<TCheckConstraintInfo> CheckConstraints;
  TNameValueList Collations;  // text column -> its collation (SQL_Latin1_General_CP1_CI_AS)
};

// One column, filled from a table description.
struct TFieldInfo {
  std::string Name;
  std::string FieldType;
  bool NotNull = false;
  bool PrimaryKey = false;
  bool Identity = false;
  std::string DefaultValue;
};
