// Creates a missing destination table without a dialog, during a many-tables conversion: from the
// source table's description (its indexes only later, after the data are loaded) or from a
// column list.
#pragma once

#include <memory>
#include <string>

#include "platform/UNameValueList.h"
#include "schema/UTableCreator.h"

class TDBObjectFactory;

class TCreateDestTableCommand {
 public:
  // Statements run through the destination factory's SQL executor, with a table creator of its
  // kind (owned). Source tables are described by the source factory's dictionary: the one given,
  // or else the application's source factory. Neither factory is owned.
  explicit TCreateDestTableCommand(TDBObjectFactory& destFactory,
                                   TDBObjectFactory* sourceFactory = nullptr);

  // Creates the table without its secondary indexes (they are built and kept for CreateIndexes);
  // returns the created table's name: destTable, less any quote characters (" [ ]).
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
  TDBObjectFactory& FDestFactory;
  TDBObjectFactory* FSourceFactory;
  std::unique_ptr<TTableCreator> FCreator;
};
