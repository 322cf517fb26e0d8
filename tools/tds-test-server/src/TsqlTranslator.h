// Translates parsed T-SQL queries and expressions into SQLite SQL: resolves table names to
// storage tables and catalog views, maps SQL Server functions and operators onto SQLite and
// the qm_* functions, and infers the SQL Server type of each result column where it can.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Catalog.h"
#include "SessionState.h"
#include "TsqlAst.h"

namespace tds {

struct ResolvedName {
  std::string Db, Schema, Name;
  bool Temporary = false;
};

struct TranslatedQuery {
  std::string Sql;
  // One entry per result column when every column could be counted (stars expanded);
  // an entry is empty when the type must come from the data.
  std::vector<std::optional<SqlType>> Types;
  bool TypesComplete = false;
};

class Translator {
 public:
  Translator(SessionState& state, Catalog& catalog) : state_(state), catalog_(catalog) {}

  // Database, schema and object name of a multi-part name in this session (temporary tables
  // get their session-private names). Throws 208 for a database that does not exist.
  ResolvedName Resolve(const std::vector<std::string>& parts);
  // A user table or view; throws 208 "Invalid object name" when absent.
  TableInfo RequireTable(const std::vector<std::string>& parts);

  TranslatedQuery TranslateSelect(const Select& select);
  // An expression outside any query, or over the table pushed with PushTable.
  std::string TranslateExpr(const Expr& e);
  std::optional<SqlType> InferType(const Expr& e);

  // Makes a table's columns visible to the expressions translated next (UPDATE, DELETE).
  void PushTable(const TableInfo& table, const std::string& alias);
  // FROM clause of UPDATE/DELETE; returns its SQL and leaves its sources in scope.
  std::string TranslateFromList(const std::vector<std::unique_ptr<TableRef>>& from);
  std::string TranslateCtes(const std::vector<CommonTableExpr>& ctes);
  void PopScope();
  // An empty scope for the FROM sources of UPDATE and DELETE.
  void PushFrame() { frames_.emplace_back(); }
  // SELECT ... INTO: the executor creates the table and the translation leaves INTO out.
  bool AllowInto = false;
  // Inside a SQLite trigger: every column is a column of the row, NEW."c".
  std::string RowPrefix;

 private:
  struct Source {
    std::string Alias;  // lower case
    std::vector<std::pair<std::string, std::optional<SqlType>>> Columns;
    bool ColumnsKnown = false;
  };
  struct Frame {
    std::vector<Source> Sources;
  };

  std::string Query(const Select& s, std::vector<std::optional<SqlType>>* types, bool* complete);
  std::string Spec(const QuerySpec& spec, bool topAsLimit, std::vector<std::optional<SqlType>>* types, bool* complete);
  std::string TableSource(const TableRef& r);
  std::string Function(const Expr& e);
  std::string Plus(const Expr& e, const char* op);
  std::string LiteralSql(const Expr& e);
  std::string OverSql(const Expr& e);
  const Source* FindSource(const std::string& alias) const;
  std::optional<SqlType> ColumnType(const std::vector<std::string>& parts) const;
  std::vector<std::pair<std::string, std::optional<SqlType>>> ItemColumns(const QuerySpec& spec, bool& known);

  SessionState& state_;
  Catalog& catalog_;
  std::vector<Frame> frames_;
  std::map<std::string, std::vector<std::pair<std::string, std::optional<SqlType>>>> ctes_;
};

// The SQL Server type of a literal.
std::optional<SqlType> LiteralType(const Expr& e);

}  // namespace tds
