// Encoding of values for COPY ... FROM STDIN in binary format: each value given as text (or raw
// bytes for bytea) is turned into PostgreSQL's binary form of the column's type. Date/times
// without an offset are taken as UTC for timestamptz columns.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <string_view>

// Whether binary loading can encode values of the type.
bool CanEncodeBinary(Oid type);

// Appends the value's binary form (without the length word); raises EUniError with the column
// name when the text does not read as a value of the type.
void AppendBinaryValue(std::string& out, Oid type, std::string_view text, bool isBytes,
                       const std::string& columnName);

void AppendInt16(std::string& out, int value);
void AppendInt32(std::string& out, int value);
