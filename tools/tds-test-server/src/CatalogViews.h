// SQL Server's catalog views (INFORMATION_SCHEMA, sys.*) and the old compatibility views
// (sysobjects, syscolumns, sysindexes, systypes, syscomments, sysdatabases) as SQLite queries
// over the catalog tables, shaped as SQL Server 2019 shows them.
#pragma once

#include <optional>
#include <string>

#include "SqlTypes.h"

namespace tds {

// The subquery that stands for a catalog view, such as INFORMATION_SCHEMA.COLUMNS or
// sys.indexes, in database db; nullopt when schema.name is not a catalog view. schema is empty
// for an unqualified name (only the compatibility views answer to one).
std::optional<std::string> CatalogViewSql(const std::string& schema, const std::string& name, const std::string& db);

// The SQL Server type of a catalog view column that SQLite computes (and so cannot type), by the
// column's name: is_... bit, ..._id int, ..._desc nvarchar(60), DATA_TYPE nvarchar(128) and so on.
// nullopt for names not known; the first row's value decides then.
std::optional<SqlType> CatalogColumnType(const std::string& name);

}  // namespace tds
