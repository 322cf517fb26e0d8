// Reading SQL Server's stored default expressions, shared by both table styles.
#pragma once

#include <string>

// The expression without blanks and without the brackets SQL Server's catalog puts around it:
// ((0)) and (getdate()) and ('a(b)c') lose them; brackets of a function call or inside a string
// literal stay.
std::string WithoutEnclosingBrackets(const std::string& expression);
