// The SQL Server built-in functions the translator maps onto SQLite user functions (qm_*):
// conversions with SQL Server's rules, date arithmetic, string functions that differ from
// SQLite's, catalog functions (OBJECT_ID, COLUMNPROPERTY) and session values (@@ROWCOUNT).
#pragma once

#include <sqlite3.h>

#include "SessionState.h"

namespace tds {

// Registers every qm_* function on the handle; session values come from state.
void RegisterFunctions(sqlite3* db, SessionState* state);

// Resolves "name", "schema.name", "db.schema.name" (brackets allowed) to an object id in the
// session's database, optionally of one type ("U", "V", "PK"...); 0 when absent.
int64_t ResolveObjectId(SessionState& state, const std::string& name, const std::string& type);

// Splits a multi-part name written in text ("[dbo].[t]") into its parts.
std::vector<std::string> SplitObjectName(const std::string& text);

}  // namespace tds
