// Column names of a designed table made unique the way the create-table dialog fills its grid:
// cleaned by the table creator, then a repeated name is cut and numbered ("Name", "Name_001",
// "Name_001_001"; a long name that was cut continues its own number).
#pragma once

#include <string>
#include <vector>

class TTableCreator;

// The cleaned name, made different from every name in `used` (as the creator compares names).
std::string UniqueColumnName(const TTableCreator& creator, const std::string& name,
                             const std::vector<std::string>& used);
