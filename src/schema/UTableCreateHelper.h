// Turns the column list of a source without database types (a query: column = field type such
// as ftString) into destination types, and proposes the column list of a new table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/UNameValueList.h"
#include "schema/UFieldKindTypeMap.h"

class TTableCreateHelper {
 public:
  TTableCreateHelper();

  // MappedTypes := every column with its field type translated for the destination kind.
  void MapFieldTypes(const TNameValueList& columns, const std::string& destDBType);
  // The columns a new table is proposed with: MappedTypes when there are any; otherwise FieldNames,
  // each with the given type, an empty name at position i named "Field_" + i and a repeated name
  // given "_" + the smallest free number from 2.
  TNameValueList ProposedColumns(const std::string& defaultFieldType) const;

  std::string Schema;
  std::string TableName;
  TNameValueList MappedTypes;
  std::vector<std::string> FieldNames;

 private:
  std::unique_ptr<TFieldKindTypeMap> FFieldKindTypeMap;
};
