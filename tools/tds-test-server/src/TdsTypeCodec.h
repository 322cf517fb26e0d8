// Wire form of SQL Server types: TYPE_INFO and values as TDS 7.1 to 7.4 carry them, in both
// directions (results to the client; RPC parameters and bulk rows from it).
#pragma once

#include <cstdint>
#include <string>

#include <sqlite3.h>

#include "SqlTypes.h"
#include "TdsBytes.h"

namespace tds {

// Negotiated protocol level: 71, 72, 73 or 74.
using TdsLevel = int;

// The collation of every character column: SQL_Latin1_General_CP1_CI_AS.
extern const char kDefaultCollation[5];

// The type that goes on the wire for a declared type at a protocol level: older clients get
// date/time types as nvarchar (below 7.3) and the (max) types and xml as text/ntext/image (7.1).
SqlType WireTypeFor(const SqlType& declared, TdsLevel level);

// COLMETADATA UserType of a type (80 for timestamp, 0 otherwise).
uint32_t UserTypeOf(const SqlType& type);

void WriteTypeInfo(ByteWriter& out, const SqlType& wireType, TdsLevel level);
// Writes one value of a column; value is in the stored form of the declared type.
void WriteValue(ByteWriter& out, const SqlType& declared, const SqlType& wireType, const Value& value, TdsLevel level);

// Writes one value straight from a SQLite result column. Returns false when the value needs the
// general path (WriteValue) instead; nothing has been written then.
bool WriteColumnFast(ByteWriter& out, const SqlType& declared, const SqlType& wireType, sqlite3_stmt* stmt, int column);

// A TYPE_INFO read from the client.
struct WireTypeInfo {
  uint8_t TdsType = 0;
  uint32_t MaxLength = 0;
  uint8_t Precision = 0;
  uint8_t Scale = 0;
  bool Plp = false;
};
WireTypeInfo ReadTypeInfo(ByteReader& in, TdsLevel level);
// The SQL Server type the client declared with that TYPE_INFO.
SqlType SqlTypeOfWire(const WireTypeInfo& info);
// Reads one value and returns it in the stored form of SqlTypeOfWire(info).
Value ReadValue(ByteReader& in, const WireTypeInfo& info);

}  // namespace tds
