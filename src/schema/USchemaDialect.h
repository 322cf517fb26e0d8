// The few dialect facts that type mapping and table creation take from the database layer: the
// kind selector of a kind text, and the quoting of names and string literals of a database kind.
// The table creator and the mappers reach them only through this header, so that the database
// layer's dialect helpers can take their place here without touching the callers.
#pragma once

#include <memory>
#include <string>

// "postgres", "mssql", "mysql", "sqlite", "dbf", or the lower-cased text itself for any other kind
// text ("PostgreSQL", "Postgres" and "SQL Server", "MsSql" all name their kind).
std::string DBTypeSelector(const std::string& kind);

class TSchemaDialect {
 public:
  virtual ~TSchemaDialect() = default;

  // The name as an identifier of the kind (left as it is when it already carries the kind's
  // quote character).
  virtual std::string QuoteName(const std::string& name) const = 0;
  // The kind's long-text type names as one text, such as "TEXT".
  virtual std::string GetClobTypeNames() const = 0;

  // Every "'" doubled, without enclosing quotes.
  std::string EscapeString(const std::string& text) const;
  // The quoted table, preceded by the quoted schema and "." when the schema is not blank.
  std::string GetQualifiedTableName(const std::string& schema, const std::string& table) const;
};

// The dialect of a database kind; kinds other than SQL Server and PostgreSQL leave names as they are.
std::unique_ptr<TSchemaDialect> NewSchemaDialect(const std::string& kind);
