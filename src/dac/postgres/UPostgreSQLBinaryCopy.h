// Encoding of values for COPY ... FROM STDIN in binary format: each value given as text (or raw
// bytes for bytea) is turned into PostgreSQL's binary form of the column's type. Date/times
// without an offset are taken as UTC for timestamptz columns.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <string_view>

// Whether binary loading can encode values of the type.
bool CanEncodeBinary(Oid type);
// Whether every value the encoder takes for the type reads in binary exactly as its text reads in
// text format (a value it does not take fails with ELoaderFormatError, and may still load as
// text). Times with a zone qualify only while the session's time zone is UTC, as the encoder
// takes a value without an offset to be UTC.
bool CanEncodeBinaryExactly(Oid type, bool sessionInUtc);

// Appends the value's binary form (without the length word); raises ELoaderFormatError with the
// column name when the text does not read as a value of the type, or not exactly as the server
// would read it in text (a leap second, the hour 24, a day the month does not have).
void AppendBinaryValue(std::string& out, Oid type, std::string_view text, bool isBytes,
                       const std::string& columnName);

void AppendInt16(std::string& out, int value);
void AppendInt32(std::string& out, int value);
