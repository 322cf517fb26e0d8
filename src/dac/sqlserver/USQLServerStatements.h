// Statement texts for SQL Server: parameters written into the text as literals (N'...' strings,
// exact numbers, 0x binary, ISO date/times, NULL), and the record-count statement, which takes a
// trailing ORDER BY off (not allowed in a derived table without TOP or OFFSET) and keeps a
// leading WITH list in front of the count.
#pragma once

#include <string>

#include "dac/UParamParser.h"
#include "dac/UUniParams.h"

std::string SqlServerLiteral(const TUniParam* param);
std::string InlineSqlServerParams(const TParsedSql& sql, const TUniParams& params);
std::string MakeSqlServerCountSql(const std::string& sql);
