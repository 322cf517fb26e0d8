// Kind names, provider names and provider class stems.
#include "database/UDBTypeNames.h"

#include "platform/UStrings.h"

// The order of the tests matters. "MySQL" contains "mysql" but not "sql server", and "postgres" is
// tested first, so any text naming PostgreSQL wins.
std::string NormalizeDBType(const std::string& text) {
  std::string lower = LowerCase(text);
  if (lower.find("postgres") != std::string::npos) return "Postgres";
  if (lower.find("sql server") != std::string::npos) return "MsSql";
  if (lower.find("mysql") != std::string::npos) return "Mysql";
  if (lower.find("sqlite") != std::string::npos) return "Sqlite";
  if (lower.find("dbf") != std::string::npos) return "DBF";
  // An unmatched text comes back in its original case, not lower-cased.
  return text;
}

std::string ProviderNameOfKind(const std::string& kind) {
  if (kind == "MsSql") return "SQL Server";
  if (kind == "Mysql") return "MySQL";
  if (kind == "Postgres") return "PostgreSQL";
  if (kind == "Sqlite") return "SQLite";
  return kind;
}

std::string ProviderClassStem(const std::string& kind) {
  if (kind == "Postgres") return "PostgreSQL";
  if (kind == "Mysql") return "MySQL";
  if (kind == "MsSql") return "SQLServer";
  if (kind == "Sqlite") return "SQLite";
  return kind;
}

// For example, "MsSql" gives stem "SQLServer" and so "SQLServerUniProvider.TSQLServerUniProvider".
// Since normalization comes first, "SQL Server" yields the same name.
std::string ProviderQualifiedClassName(const std::string& kind) {
  std::string stem = ProviderClassStem(NormalizeDBType(kind));
  return stem + "UniProvider.T" + stem + "UniProvider";
}
