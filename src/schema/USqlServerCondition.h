// A SQL Server condition as the catalog stores it (the filter of a filtered index, the expression
// of a CHECK constraint: ([status]='A' AND [depot_id]>(100))) as a PostgreSQL condition over the
// columns under their names in the created table. Conditions are comparisons of columns with
// constants and with one another, IS [NOT] NULL, IN lists, BETWEEN and LIKE, joined by AND, OR
// and NOT; a LIKE pattern becomes a regular-expression match (~* where the column's collation
// compares letters without case, ~ where it does not). Anything else (a function, arithmetic, a
// column the table does not have) has no translation.
#pragma once

#include <functional>
#include <optional>
#include <string>

struct TConditionColumns {
  // The created column's name for a source column name, or empty when there is none.
  std::function<std::string(const std::string&)> Name;
  // Whether a source column is created as boolean (a bit column), whose comparisons with 0 and 1
  // become false and true. Not given: none is.
  std::function<bool(const std::string&)> IsBoolean;
  // The regular-expression operator a LIKE on a source column becomes: "~*" for text compared
  // without letter case, "~" for text compared with it, "" for a column that holds no text (the
  // LIKE then has no translation). Not given: "~*", as SQL Server's default collations compare.
  std::function<std::string(const std::string&)> LikeOperator;
};

// nullopt when the condition does not translate.
std::optional<std::string> TranslateCondition(const std::string& condition,
                                              const TConditionColumns& columns);
