// Catalog statements behind the metadata kinds on PostgreSQL:
// - "Tables": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE" or "VIEW");
// - "Indexes": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME,
//   UNIQUE (a boolean);
// - "IndexColumns": the index columns plus COLUMN_NAME, COLUMN_POSITION (1-based), SORT_ORDER
//   ("ASC"/"DESC").
// Restrictions are the column names above (TABLE_TYPE "TABLE" or "VIEW"). A restriction value in
// double quotes is the quoted name; without quotes it is the name exactly as given.
#pragma once

#include <string>

#include "dac/USpecificOptions.h"

std::string PostgreSQLMetaDataSql(const std::string& kind, const TSpecificOptions& restrictions);
