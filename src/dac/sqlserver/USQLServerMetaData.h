// Catalog statements behind the metadata kinds on SQL Server, with the same columns as on
// PostgreSQL: "Tables" (TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE "TABLE"/"VIEW"),
// "Indexes" (... INDEX_NAME, UNIQUE as 1/0; heaps excluded) and "IndexColumns" (... COLUMN_NAME,
// COLUMN_POSITION, SORT_ORDER; included columns excluded). Restriction values in brackets or
// double quotes are unquoted; others are taken exactly.
#pragma once

#include <string>

#include "dac/USpecificOptions.h"

std::string SQLServerMetaDataSql(const std::string& kind, const TSpecificOptions& restrictions);
