// The text SQL Server stores for a CHECK constraint or an index filter, rebuilt from the parsed
// expression the way SQL Server normalises it: ([qty]>(0)), ([state]='WA' OR [state]='OR'),
// ([code] like '[0-9][0-9]'). Blanks go, names get brackets, numbers parentheses, IN lists become
// OR chains (last value first) and BETWEEN becomes two comparisons.
#pragma once

#include <string>
#include <vector>

#include "TsqlAst.h"

namespace tds {

std::string CheckDefinitionText(const Expr& e);

// The column names an expression refers to, each once, in the order first met.
std::vector<std::string> ReferencedColumns(const Expr& e);

// Throws SQL Server's error for what a CHECK constraint or a filter may not hold: subqueries,
// variables.
void RequireScalarCondition(const Expr& e);

}  // namespace tds
