// Turns a table description into the statements that create the table in one database kind (one
// CREATE TABLE, one CREATE INDEX per secondary index) and runs them. It also owns the naming rules
// of created objects (cleaning, validation, length limits) and tells the create-table dialog which
// types and options the kind offers. Each database kind derives its own creator.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "database/UDBHelper.h"
#include "database/USqlExecutor.h"
#include "database/UTableInfo.h"

class TTableCreator {
 public:
  virtual ~TTableCreator();
  TTableCreator(const TTableCreator&) = delete;
  TTableCreator& operator=(const TTableCreator&) = delete;

  virtual void BeforeExecute() {}
  virtual void AfterExecute() {}
  virtual std::unique_ptr<TDBHelper> CreateDBHelper() const = 0;
  virtual std::string GetQualifiedTableName() const;
  virtual std::string MapFieldType(const std::string& type) const { return type; }
  // The clause for the column being written (FieldInfo), its default value not being empty.
  virtual std::string GetDefaultClause() const = 0;
  virtual std::string GetIdentityClause() const = 0;
  virtual std::string GetTableOptions() const { return {}; }
  virtual bool IndexNamesArePerTable() const { return true; }
  virtual void FillTypeNames() = 0;
  virtual void FillNonKeyTypes() = 0;
  // The executor that runs the statements (not owned).
  virtual void SetSqlExecutor(TSqlExecutor* executor) { FSqlExecutor = executor; }
  virtual int GetMaxTableNameLength() const { return 255; }
  // Also the limit of index and primary-key names.
  virtual int GetMaxFieldNameLength() const { return 255; }
  virtual std::string NormalizeName(const std::string& name) const { return name; }
  virtual bool SupportsIdentity() const { return false; }
  virtual bool SupportsDefault() const { return true; }
  virtual bool SupportsNotNull() const { return true; }
  virtual bool SupportsIndexes() const { return true; }
  // How the kind measures a name against its limits: in characters here.
  virtual size_t NameLength(const std::string& name) const;
  // Whether two column names name the same column: without regard to case here.
  virtual bool SameColumnName(const std::string& a, const std::string& b) const;

  // The description to build from (not owned); set before building.
  void SetTableInfo(TTableInfo* info) { FTableInfo = info; }
  TTableInfo* GetTableInfo() const { return FTableInfo; }
  // The description's table name as the statements create it: the name itself, whatever it holds
  // (the dialect quotes it as one identifier).
  std::string GetCreatedTableName() const;

  std::string CleanTableName(const std::string& name) const;
  std::string CleanFieldName(const std::string& name) const;
  // The position in fieldNames of the column an index's column list names: the same name, or
  // the same but for letter case, else the name that CleanFieldName gives it (an index on
  // "Customer Name" finds the column customer_name); -1 when none. Blanks around it do not count.
  int FindIndexColumn(const std::vector<std::string>& fieldNames, const std::string& column) const;
  // The error text, empty when the name is acceptable.
  std::string ValidateTableName(const std::string& name) const;
  std::string ValidateFieldName(const std::string& name) const;
  std::string ValidateIndexName(const std::string& name) const;

  // Builds CreateTableSql and IndexSqls from the description.
  void BuildSql();
  // Runs CREATE TABLE and, when it succeeded, every index and CHECK statement; a statement the
  // database refuses raises with its message (a table created before a failing index stays).
  bool ExecuteSql();
  bool Execute();
  // Builds everything, runs only CREATE TABLE; ExecuteIndexSqls runs the kept index statements.
  bool CreateTableOnly();
  bool ExecuteIndexSqls();
  // Runs the kept index statement at this position (raises with the database's message).
  bool ExecuteIndexSql(size_t index);
  // Runs the kept CHECK constraint statement at this position (raises likewise).
  bool ExecuteCheckSql(size_t index);
  // CreateTableSql + CR LF + every index and CHECK constraint statement followed by CR LF.
  std::string GetSqlText() const;

  const std::string& GetCreateTableSql() const { return FCreateTableSql; }
  const std::vector<std::string>& GetIndexSqls() const { return FIndexSqls; }
  // The index names of the last build, one per index statement.
  const std::vector<std::string>& GetIndexNames() const { return FIndexNames; }
  // The statements that add the description's CHECK constraints, and their names.
  const std::vector<std::string>& GetCheckSqls() const { return FCheckSqls; }
  const std::vector<std::string>& GetCheckNames() const { return FCheckNames; }
  // What the last build left out of the description, one sentence each (a default value the
  // column type cannot take); empty when the statements hold all of it.
  const std::vector<std::string>& GetLeftOutNotes() const { return FLeftOutNotes; }
  // The final, unique column names of the last build.
  const std::vector<std::string>& GetFieldNames() const { return FFieldNames; }
  const std::string& GetDefaultFieldType() const { return FDefaultFieldType; }
  const std::vector<std::string>& GetTypeNames() const { return FTypeNames; }
  const std::vector<std::string>& GetFieldTypeModes() const { return FFieldTypeModes; }
  const std::vector<std::string>& GetNonKeyTypes() const { return FNonKeyTypes; }

 protected:
  TTableCreator();
  // The construction steps that need the kind's operations; each kind's constructor calls it.
  void Initialize();

  const TFieldInfo& FieldInfo() const { return *FFieldInfo; }
  // The column being written, for a derived BuildCreateTable to fill.
  TFieldInfo& CurrentField() { return *FFieldInfo; }
  const TDBHelper& DBHelper() const { return *FDBHelper; }
  // The name cut to at most `limit` by NameLength, at a character boundary.
  std::string CutName(const std::string& name, int limit) const;
  // Records, while the statements are built, something of the description they leave out.
  void NoteLeftOut(const std::string& note) const { FLeftOutNotes.push_back(note); }

  std::vector<std::string> FTypeNames;
  std::vector<std::string> FNonKeyTypes;
  std::string FDefaultFieldType;

  // The steps of BuildSql; a kind or style with its own statements replaces them.
  virtual void PrepareNotNull();
  virtual void BuildCreateTable();
  virtual void BuildCreateIndexes();
  // None here: only a style that translates the source's CHECK constraints makes them.
  virtual void BuildCheckConstraints() { SetCheckSqls({}, {}); }
  // The last step of cleaning a name, after NormalizeName; unchanged here.
  virtual std::string FinishCleanName(const std::string& name) const { return name; }
  // Statements and names of a build made by a derived BuildCreateTable / BuildCreateIndexes.
  void SetCreateTableSql(const std::string& sql, const std::vector<std::string>& fieldNames);
  void SetIndexSqls(const std::vector<std::string>& sqls, const std::vector<std::string>& names);
  void SetCheckSqls(const std::vector<std::string>& sqls, const std::vector<std::string>& names);

 private:
  bool RunSql(const std::string& sql);
  std::string CleanName(const std::string& name, bool fieldName) const;
  std::string ValidateName(const std::string& name, const std::string& what, int limit) const;
  std::string UniqueColumnName(const std::string& name) const;
  std::string UnquotedObjectName(const std::string& name) const;

  std::string FCreateTableSql;
  std::vector<std::string> FIndexSqls;
  std::vector<std::string> FIndexNames;
  std::vector<std::string> FCheckSqls;
  std::vector<std::string> FCheckNames;
  mutable std::vector<std::string> FLeftOutNotes;  // filled by the const clause builders
  std::vector<std::string> FQuoteChars, FRemovedChars, FUnderscoreChars, FFullWidthChars;
  TTableInfo* FTableInfo = nullptr;
  std::unique_ptr<TFieldInfo> FFieldInfo;
  TSqlExecutor* FSqlExecutor = nullptr;
  std::unique_ptr<TDBHelper> FDBHelper;
  std::vector<std::string> FFieldNames;
  std::vector<std::string> FSourceFieldNames;  // the description's names behind FFieldNames
  std::vector<std::string> FFieldTypeModes;
  std::minstd_rand FRandom;
};
