// Writes the cached edits of a query window's grid to the database: INSERT, UPDATE and DELETE
// statements on the one table the query reads, the rows found by the table's primary key (by all
// comparable columns when the result does not hold the whole key).
#pragma once

#include <string>
#include <vector>

#include "dac/USqlLexer.h"
#include "ui/UQueryTableModel.h"

class TDBDictionary;
class TUniConnection;

// The table a SELECT reads when it reads exactly one ("from [schema.]table", no join, no second
// table); false otherwise. Quoted parts lose their quotes; unquoted PostgreSQL names are folded to
// lower case as the server does.
bool FindUpdatingTable(const std::string& sql, TSqlDialect dialect, std::string& schema,
                       std::string& table);

class TQueryUpdater {
 public:
  // Prepares the statements for the result of `sql` (its columns as the model has them); raises
  // when the result cannot be written back.
  TQueryUpdater(TUniConnection& connection, TDBDictionary& dictionary, const std::string& sql,
                const std::vector<TQueryTableModel::TColumn>& columns);

  // Writes one change; raises with the database's message, or when no row or more than one row
  // matched.
  void Apply(const TQueryTableModel::TChange& change);
  const std::vector<int>& KeyColumns() const { return FKeyColumns; }

 private:
  std::string WhereClause(const std::vector<TQueryTableModel::TValue>& original,
                          std::vector<std::pair<std::string, TQueryTableModel::TValue>>& params,
                          std::vector<TFieldType>& types) const;
  long long Run(const std::string& sql,
                const std::vector<std::pair<std::string, TQueryTableModel::TValue>>& params,
                const std::vector<TFieldType>& types);

  TUniConnection& FConnection;
  TDBDictionary& FDictionary;
  std::vector<TQueryTableModel::TColumn> FColumns;
  std::string FQualifiedTable;
  std::vector<int> FKeyColumns;
};
