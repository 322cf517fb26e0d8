// Splits a SQL Server script into batches at "GO" lines: a line holding only GO (any letter case),
// optionally a repeat count ("GO 3") and a trailing "--" comment. GO inside a string literal,
// a quoted name or a block comment does not split. Each batch goes to the server whole.
#pragma once

#include <string>
#include <vector>

#include "dac/UDacConnection.h"

std::vector<TScriptStatement> SplitSQLServerScript(const std::string& text);
