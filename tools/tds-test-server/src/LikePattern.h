// SQL Server's LIKE: % and _ wildcards, [abc], [a-z] and [^...] character classes, an optional
// escape character, letters compared without case (as SQL_Latin1_General_CP1_CI_AS compares ASCII
// letters) and trailing blanks of the value ignored.
#pragma once

#include <optional>
#include <string_view>

namespace tds {

// True when value matches pattern. escape, when given, is one character (UTF-8).
bool LikeMatch(std::string_view value, std::string_view pattern, std::optional<std::string_view> escape = {});

}  // namespace tds
