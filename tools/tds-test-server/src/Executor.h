// Runs T-SQL batches for one session: parses, evaluates control flow and variables, translates
// each statement to SQLite, keeps the catalog in step with DDL, and reports results, counts and
// errors to a ResultSink with SQL Server's rules for which errors stop a batch.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Catalog.h"
#include "ResultSink.h"
#include "SessionState.h"
#include "TsqlAst.h"

namespace tds {

struct Parameter {
  std::string Name;  // lower case, with @
  SqlType Type;
  Value Current;
  bool Output = false;
};

// The client cancelled the running batch (attention).
struct BatchCancelled {};

class Executor {
 public:
  Executor(SessionState& state, ResultSink& sink);

  // Runs a batch; errors go to the sink. Throws Cancelled on attention.
  void ExecuteBatch(const std::string& sql);
  // sp_executesql: runs sql with the parameters declared; output parameters get their final values.
  void ExecuteWithParameters(const std::string& sql, std::vector<Parameter>& params);
  // Rows of a bulk load into a table named by an earlier INSERT BULK statement.
  int64_t BulkInsert(const std::vector<std::string>& columnNames, const std::vector<std::vector<Value>>& rows);
  bool BulkPending() const { return !bulkTable_.empty(); }
  void ClearBulk() { bulkTable_.clear(); }
  const std::vector<std::string>& BulkTable() const { return bulkTable_; }

  // Rolls back whatever a session left open (connection reset or close).
  void ResetSession();

 private:
  void RunStatements(const std::vector<StatementPtr>& statements);
  void Run(const Statement& s);
  void RunSelect(const SelectStatement& s);
  void SelectInto(const SelectStatement& s, class Translator& tr);
  void RunInsert(const InsertStatement& s);
  void RunUpdate(const UpdateStatement& s);
  void RunDelete(const DeleteStatement& s);
  void RunTruncate(const TableStatement& s);
  void RunCreateTable(const CreateTableStatement& s);
  void RunDropTable(const TableStatement& s, bool view);
  void RunCreateIndex(const CreateIndexStatement& s);
  void RunDropIndex(const TableStatement& s);
  void RunAlterTable(const AlterTableStatement& s);
  void RunCreateView(const CreateViewStatement& s);
  void RunSchema(const NameStatement& s, bool create);
  void RunCreateDatabase(const NameStatement& s);
  void RunDropDatabase(const NameStatement& s);
  void RunUse(const NameStatement& s);
  void RunSetOption(const SetOptionStatement& s);
  void RunIdentityInsert(const TableStatement& s);
  void RunDeclare(const DeclareStatement& s);
  void RunSetVariable(const SetVariableStatement& s);
  void RunIf(const IfStatement& s);
  void RunWhile(const IfStatement& s);
  void RunTransaction(const Statement& s);
  void RunMessage(const MessageStatement& s);
  void RunExec(const ExecStatement& s);
  // System procedures scripts call (sp_addtype, sp_droptype, sp_dboption); false when name is none.
  bool RunSystemProcedure(const std::string& name, const ExecStatement& s);

  // Procedures, functions, triggers and alias types (ExecutorModules.cpp).
  void RunCreateModule(const ModuleStatement& s);
  void RunDropObjects(const DropObjectsStatement& s);
  void RunCreateType(const CreateTypeStatement& s);
  void AddAliasType(const std::vector<std::string>& name, const SqlType& base, bool nullable);
  void DropAliasType(const std::vector<std::string>& name, bool ifExists);
  AliasTypeInfo RequireAliasType(const std::vector<std::string>& name);
  // The type a column or variable is declared with: the system type, or the alias type's base.
  ColumnInfo ColumnOf(const ColumnDef& d, int columnId);
  SqlType DeclaredType(const SqlType& type, const std::vector<std::string>& alias);

  // Streams a query's rows to the sink (or into variables); returns the row count.
  int64_t RunQuery(const std::string& sql, const std::vector<std::optional<SqlType>>& hints, bool hintsComplete,
                   const std::vector<std::string>* assignTo = nullptr);
  Value Evaluate(const Expr& e);
  bool Condition(const Expr& e);
  // Executes translated SQL that returns no rows; returns sqlite3_changes.
  int64_t Exec(const std::string& sql);
  void ExecMany(const std::string& sql);
  void BindVariables(sqlite3_stmt* stmt);
  void Done(uint16_t command, int64_t count, bool withCount);
  [[noreturn]] void MapConstraintError(const SqlError& e, const TableInfo& table, const char* verb);

  // DDL helpers.
  void CreateStorageTable(const std::string& storageName, const std::vector<ColumnInfo>& columns);
  void RebuildStorage(const TableInfo& table);
  // The SQLite condition of a stored CHECK or filter definition over table's columns.
  std::string ConditionSql(const TableInfo& table, const std::string& definition, const std::string& rowPrefix);

  // Keys and constraints (ExecutorConstraints.cpp). Enforcement lives in SQLite triggers, which
  // a rebuild of a table's storage drops; RestoreTriggers puts them back from the catalog.
  void AddKeyConstraint(TableInfo& table, const ConstraintDef& c, bool primary);
  void AddForeignKey(TableInfo& table, const ConstraintDef& c, bool checkExisting);
  void CreateForeignKeyTriggers(const ForeignKeyInfo& fk);
  void DropForeignKeyTriggers(const ForeignKeyInfo& fk);
  void DropForeignKey(const ForeignKeyInfo& fk);
  void AddCheckConstraint(TableInfo& table, const ConstraintDef& c, bool checkExisting);
  void CreateCheckTriggers(const TableInfo& table, const CheckInfo& check);
  void DropCheckTriggers(const TableInfo& table, const CheckInfo& check);
  void SetConstraintsEnabled(const TableInfo& table, const AlterTableStatement& s);
  void RestoreTriggers(const TableInfo& table);
  // A constraint that depends on the column (CHECK, index), as SQL Server's error 5074 names it.
  void RequireColumnUnused(const TableInfo& table, const ColumnInfo& column);
  std::string DefaultExpressionSql(const ColumnInfo& c, const TableInfo& table);
  std::string AssignSql(const ColumnInfo& c, const TableInfo& table, const std::string& valueSql);
  std::string NewConstraintName(const char* prefix, const std::string& table, const std::string& column);
  TableInfo DropTableStorage(const TableInfo& t);

  SessionState& state_;
  ResultSink& sink_;
  Catalog catalog_;
  std::vector<std::string> bulkTable_;
  int depth_ = 0;
  int line_ = 1;
  bool fmtOnly_ = false;
  int64_t rowCountLimit_ = 0;
};

// Which sessions use which database (DROP DATABASE refuses one in use).
void SetSessionDatabase(int spid, const std::string& db);
void ForgetSession(int spid);

}  // namespace tds
