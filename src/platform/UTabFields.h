// Lines of tab-separated fields that may hold any character: a field's backslash, tab and line
// breaks are escaped, so that a line stays one line and its tabs only separate fields.
#pragma once

#include <string>
#include <vector>

std::string EscapedTabField(const std::string& text);
std::string UnescapedTabField(const std::string& text);
// The fields of a line, unescaped.
std::vector<std::string> SplitTabFields(const std::string& line);
