// How PostgreSQL's column types map to field-type codes, and how a value's text from the server is
// put into the layer's text form (booleans "1"/"0", bytea as raw bytes, date/times with the
// declared fraction digits and " +hh:mm" offsets). Text types are wide strings when the connection
// option "UseUnicode" is on, as the client encoding is UTF-8 either way.
#pragma once

#include <libpq-fe.h>

#include <string_view>

#include "dac/UDacRow.h"

namespace pgoid {
constexpr Oid Bool = 16, Bytea = 17, Char = 18, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23,
              Text = 25, OidType = 26, Json = 114, Xml = 142, Float4 = 700, Float8 = 701,
              Money = 790, BpChar = 1042, VarChar = 1043, Date = 1082, Time = 1083,
              Timestamp = 1114, TimestampTz = 1184, Interval = 1186, TimeTz = 1266, Bit = 1560,
              VarBit = 1562, Numeric = 1700, Uuid = 2950, Jsonb = 3802;
}

// How the cursor stores a value of the column.
enum class TPgValueForm { Text, Bytea, Boolean, DateTime };

struct TPgColumn {
  TDacColumn Column;
  Oid TypeOid = 0;
  TPgValueForm Form = TPgValueForm::Text;
};

TPgColumn DescribePgColumn(const char* name, Oid type, int typmod, bool useUnicode);

// Appends the value to the row in the layer's text form.
void AddPgValue(TDacRow& row, const TPgColumn& column, std::string_view text);
