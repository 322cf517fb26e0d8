// Recursive-descent parser from T-SQL tokens to the syntax tree. A batch parses completely or
// fails with SQL Server's syntax error (102 and friends) and the line it happened on.
#pragma once

#include <string>
#include <vector>

#include "TsqlAst.h"

namespace tds {

// Parses a batch into statements; throws SqlError with the failing line in errorLine.
// quotedIdentifier is the session's SET QUOTED_IDENTIFIER when the batch starts.
std::vector<StatementPtr> ParseBatch(const std::string& sql, int& errorLine, bool quotedIdentifier = true);

// Parses sp_executesql's parameter declarations ("@a int, @b nvarchar(10) OUTPUT").
std::vector<Variable> ParseParameterDeclarations(const std::string& text);

// Parses one expression (a default definition, a computed text); throws SqlError.
ExprPtr ParseExpression(const std::string& sql);

// SQL Server's stored form of a default expression: ((0)), (getdate()), (N'x').
std::string DefaultDefinitionText(const Expr& e);

// Lower-cases ASCII letters.
std::string ToLower(std::string s);
std::string ToUpper(std::string s);

}  // namespace tds
