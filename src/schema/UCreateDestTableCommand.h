// Creates a missing destination table without a dialog, during a many-tables conversion: from the
// source table's description (its indexes only later, after the data are loaded) or from a
// column list.
#pragma once

#include <memory>
#include <string>

#include "platform/UNameValueList.h"
#include "schema/USchemaSqlExecutor.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfoMapper.h"

class TCreateDestTableCommand {
 public:
  // The destination kind's creator (owned), the destination's SQL executor (not owned) and the
  // reader of source table descriptions.
  TCreateDestTableCommand(std::unique_ptr<TTableCreator> creator, TSchemaSqlExecutor* executor,
                          TTableInfoReader sourceReader);

  // Creates the table without its secondary indexes (they are built and kept for CreateIndexes);
  // returns destTable.
  std::string CreateFromSource(const std::string& sourceDBType, const std::string& sourceSchema,
                               const std::string& sourceTable, const std::string& destDBType,
                               const std::string& destSchema, const std::string& destTable);
  // Creates a table of cleaned names from column=type entries (a bare name takes the creator's
  // default type); no column is NOT NULL, keyed or an identity. Returns the cleaned table name.
  std::string CreateFromColumns(const std::string& destSchema, const std::string& destTable,
                                const TNameValueList& columns);
  // Runs the index statements kept by the last CreateFromSource.
  void CreateIndexes();

  TTableCreator& TableCreator() { return *FCreator; }

 private:
  std::unique_ptr<TTableCreator> FCreator;
  TTableInfoReader FSourceReader;
};
