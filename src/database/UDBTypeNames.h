// The vocabulary of database kinds: the kind names "MsSql" and "Postgres" (and the others a text
// may name), the data-access provider name of each kind, and the provider component's class stem.
#pragma once

#include <string>

// The kind a text names, tested on the lower-cased text in this order: contains "postgres" ->
// "Postgres", "sql server" -> "MsSql", "mysql" -> "Mysql", "sqlite" -> "Sqlite", "dbf" -> "DBF";
// any other text is returned unchanged (so "mssql" stays "mssql": pass kinds canonically).
std::string NormalizeDBType(const std::string& text);

// "MsSql" -> "SQL Server", "Mysql" -> "MySQL", "Postgres" -> "PostgreSQL", "Sqlite" -> "SQLite";
// any other kind unchanged.
std::string ProviderNameOfKind(const std::string& kind);

// The stem of the provider component's class: "Postgres" -> "PostgreSQL", "Mysql" -> "MySQL",
// "MsSql" -> "SQLServer", "Sqlite" -> "SQLite"; any other kind unchanged.
std::string ProviderClassStem(const std::string& kind);

// The qualified class name of a kind's provider component: stem + "UniProvider" + ".T" + stem +
// "UniProvider".
std::string ProviderQualifiedClassName(const std::string& kind);
