// The program's shared table description, as read from a database's catalog and as written into
// CREATE TABLE and CREATE INDEX statements: columns with type texts, nullability, defaults,
// primary key and identity columns, and the secondary indexes.
#pragma once

#include <string>
#include <vector>

#include "platform/UNameValueList.h"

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
