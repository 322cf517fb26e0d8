// The filter of a SQL Server filtered index ([status]='A' AND [depot_id]>(100)) as the WHERE of a
// PostgreSQL partial index, with the columns under their names in the created table. Filters are
// comparisons of columns with constants, IS [NOT] NULL, IN lists, BETWEEN and LIKE, joined by AND,
// OR and NOT; anything else (a function, a column the table does not have) has no translation.
#pragma once

#include <functional>
#include <optional>
#include <string>

// columnName: the created column's name for a source column name, or empty when there is none.
// isBoolean: whether a source column is created as boolean (a bit column), whose comparisons with
// 0 and 1 become false and true. nullopt when the filter does not translate.
std::optional<std::string> TranslateIndexFilter(
    const std::string& filter, const std::function<std::string(const std::string&)>& columnName,
    const std::function<bool(const std::string&)>& isBoolean = {});
