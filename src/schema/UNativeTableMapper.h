// The description of a PostgreSQL table in the native style from a SQL Server table's description:
// native names for the table, its columns, indexes and constraints; value-faithful types; NOT NULL
// as the source says; defaults translated; identity columns with their seed and increment; indexes
// with sort order, INCLUDE columns and (when it translates) their filter; the foreign keys with
// their columns renamed, the referenced table still under its source name (it is resolved when
// the keys are created, after every table of the run is loaded); the CHECK constraints whose
// expression translates (LIKE patterns as regular expressions), the others left out with a warning.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/UTableInfo.h"
#include "schema/UNativeNames.h"

struct TNativeTable {
  std::unique_ptr<TTableInfo> Info;  // the created table's description
  // The created column of each source column, in source order (the same positions).
  std::vector<std::string> SourceColumns;
  // What the description leaves out of the source, one sentence each (a default without
  // translation, a filtered index whose filter does not translate, an identity PostgreSQL cannot
  // keep, a CHECK constraint whose expression does not translate); each names the table and the
  // column, index or constraint.
  std::vector<std::string> Warnings;
};

class TNativeTableMapper {
 public:
  // schemaNames: the relation names already taken in the destination schema (tables, indexes);
  // the index names chosen here are added to it. destTable is used as given (the caller chooses
  // the native table name). Raises EQuillmoorError naming every column whose type has no
  // faithful PostgreSQL form.
  static TNativeTable Map(const TTableInfo& source, const std::string& destSchema,
                          const std::string& destTable, TNativeNameSet& schemaNames);

  // The native name of a column within its table's column list, as Map gives it (position i of
  // sourceColumns).
  static std::vector<std::string> ColumnNames(const std::vector<std::string>& sourceColumns);
};
