// The SQL dialect of one database kind: quoting names, escaping literals, limited and upsert
// statements, parameter expressions, the string-to-date function and the current-time query.
// Each kind derives its own helper; callers create one through the database object factory and
// own it.
#pragma once

#include <string>
#include <vector>

#include "parsing/UFieldTypes.h"

class TUniConnection;

class TDBHelper {
 public:
  virtual ~TDBHelper() = default;

  // Base: the name unchanged.
  virtual std::string QuoteName(const std::string& name) const { return name; }
  // Every "'" doubled; no enclosing quotes are added.
  virtual std::string EscapeString(const std::string& text) const;
  virtual bool UseTransaction() const { return true; }
  virtual int GetCommitCount() const { return 1000; }
  // One statement that updates the row whose keyField has its value, or inserts it. fields and
  // values are parallel (names unquoted, values already rendered as literals or parameters);
  // keyField must be one of fields (raises otherwise).
  virtual std::string GetUpsertSql(const std::string& schema, const std::string& table,
                                   const std::vector<std::string>& values,
                                   const std::vector<std::string>& fields,
                                   const std::string& keyField) const = 0;
  // The parameter of a column with a configured cast type; base ":" + paramName.
  virtual std::string GetParamExpression(const std::string& paramName,
                                         const std::string& castType) const;
  // The same for binary and long-text columns.
  virtual std::string GetBlobParamExpression(const std::string& paramName,
                                             const std::string& castType) const;
  virtual std::string GetNullDateText() const { return {}; }
  virtual bool NeedsStringToDateFunction() const = 0;
  // Base: raises "Class: <class> Should implement GetStringToDateFunction" when the dialect needs
  // the function, else the empty text.
  virtual std::string GetStringToDateFunction(TFieldType fieldType) const;
  // A statement that asks the server for its time (used to test a connection); base empty.
  virtual std::string GetCurrentTimeQuery() const { return {}; }
  // At most count rows of sql; base: sql unchanged.
  virtual std::string GetLimitedQuery(const std::string& sql, int count) const { return sql; }
  virtual std::string GetBlobTypeNames() const { return "BLOB"; }
  virtual std::string GetClobTypeNames() const { return "CLOB"; }
  virtual bool CanCountRecords(TUniConnection* connection, const std::string& tableName) const {
    return true;
  }

  // The quoted table, preceded by the quoted schema and "." when the schema is not blank; blanks
  // around either part are removed.
  std::string GetQualifiedTableName(const std::string& schema, const std::string& table) const;
  // Every name quoted, joined by "," without blanks.
  std::string GetQuotedNameList(const std::vector<std::string>& names) const;

 protected:
  // The class name shown in failures.
  virtual std::string ClassName() const { return "TDBHelper"; }
  // The position of keyField among fields; raises when it is not there.
  static size_t KeyFieldIndex(const std::vector<std::string>& fields, const std::string& keyField);
  // What both dialects build an upsert from: the key's "name=value" condition, and the quoted
  // names, the values and the "name=value" assignments, each joined by ","; the key is assigned
  // too only when assignKey.
  struct TUpsertParts {
    std::string KeyCondition, Names, Values, Assignments;
  };
  TUpsertParts MakeUpsertParts(const std::vector<std::string>& values,
                               const std::vector<std::string>& fields, const std::string& keyField,
                               bool assignKey) const;
};
