// The file name of a table's bad-record file: "<schema>.<table>_bad.csv" (without a schema
// "<table>_bad.csv", for a query "_bad.csv"). Characters that cannot stand in a file name, or that
// would make two tables share a file, are written as "%" and two hexadecimal digits, so the name
// is always a plain file inside its folder and different tables never share one.
#pragma once

#include <string>

std::string BadFileNameOf(const std::string& schema, const std::string& table);
