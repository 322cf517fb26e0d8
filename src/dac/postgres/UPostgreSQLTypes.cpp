// PostgreSQL column types and value texts.
#include "dac/postgres/UPostgreSQLTypes.h"

#include "dac/UDacValueText.h"

namespace {

const char* TypeName(Oid type) {
  switch (type) {
    case pgoid::Bool:
      return "bool";
    case pgoid::Bytea:
      return "bytea";
    case pgoid::Char:
      return "char";
    case pgoid::Name:
      return "name";
    case pgoid::Int8:
      return "int8";
    case pgoid::Int2:
      return "int2";
    case pgoid::Int4:
      return "int4";
    case pgoid::Text:
      return "text";
    case pgoid::OidType:
      return "oid";
    case pgoid::Json:
      return "json";
    case pgoid::Xml:
      return "xml";
    case pgoid::Float4:
      return "float4";
    case pgoid::Float8:
      return "float8";
    case pgoid::Money:
      return "money";
    case pgoid::BpChar:
      return "bpchar";
    case pgoid::VarChar:
      return "varchar";
    case pgoid::Date:
      return "date";
    case pgoid::Time:
      return "time";
    case pgoid::Timestamp:
      return "timestamp";
    case pgoid::TimestampTz:
      return "timestamptz";
    case pgoid::Interval:
      return "interval";
    case pgoid::TimeTz:
      return "timetz";
    case pgoid::Bit:
      return "bit";
    case pgoid::VarBit:
      return "varbit";
    case pgoid::Numeric:
      return "numeric";
    case pgoid::Uuid:
      return "uuid";
    case pgoid::Jsonb:
      return "jsonb";
    default:
      // Unknown types get an empty name, which DescribePgColumn replaces with "oid" and the
      // number.
      return "";
  }
}

}  // namespace

TPgColumn DescribePgColumn(const char* name, Oid type, int typmod, bool useUnicode) {
  TPgColumn pg;
  pg.TypeOid = type;
  TDacColumn& c = pg.Column;
  c.Name = name ? name : "";
  c.ServerTypeName = TypeName(type);
  if (c.ServerTypeName.empty()) c.ServerTypeName = "oid " + std::to_string(type);
  TFieldType stringType = useUnicode ? ftWideString : ftString;
  TFieldType memoType = useUnicode ? ftWideMemo : ftMemo;
  switch (type) {
    case pgoid::Bool:
      c.DataType = ftBoolean;
      pg.Form = TPgValueForm::Boolean;
      break;
    case pgoid::Bytea:
      c.DataType = ftBlob;
      pg.Form = TPgValueForm::Bytea;
      break;
    case pgoid::Int2:
      c.DataType = ftSmallint;
      break;
    case pgoid::Int4:
      c.DataType = ftInteger;
      break;
    case pgoid::Int8:
    case pgoid::OidType:
      c.DataType = ftLargeint;
      break;
    case pgoid::Float4:
    case pgoid::Float8:
      c.DataType = ftFloat;
      break;
    case pgoid::Money:
      c.DataType = ftCurrency;
      break;
    case pgoid::Numeric:
      // typmod holds (precision << 16 | scale) + 4. For numeric(10,2) that is 655366; minus 4
      // gives 655362, so precision 10 and scale 2. An unbounded numeric has typmod -1 and keeps
      // precision 0, which picks ftFMTBcd.
      if (typmod >= 4) {
        c.Precision = ((typmod - 4) >> 16) & 0xffff;
        c.Scale = (typmod - 4) & 0xffff;
      }
      // Up to 15 digits a value survives a double; wider or unbounded numerics stay exact text.
      c.DataType = c.Precision > 0 && c.Precision <= 15 ? ftBCD : ftFMTBcd;
      break;
    case pgoid::BpChar:
      c.DataType = useUnicode ? ftFixedWideChar : ftFixedChar;
      // The declared length is typmod minus 4; a bpchar without a length gets Size 0.
      c.Size = typmod >= 4 ? typmod - 4 : 0;
      break;
    case pgoid::VarChar:
      // varchar(20) has typmod 24 and so Size 20. Without a length typmod is -1, Size becomes 0
      // and the column is a memo.
      c.Size = typmod >= 4 ? typmod - 4 : 0;
      c.DataType = c.Size > 0 ? stringType : memoType;
      break;
    case pgoid::Char:
    case pgoid::Name:
      c.DataType = stringType;
      break;
    case pgoid::Text:
    case pgoid::Json:
    case pgoid::Jsonb:
    case pgoid::Xml:
      c.DataType = memoType;
      break;
    case pgoid::Uuid:
      c.DataType = ftGuid;
      break;
    case pgoid::Date:
      c.DataType = ftDate;
      pg.Form = TPgValueForm::DateTime;
      break;
    case pgoid::Time:
    case pgoid::TimeTz:
      c.DataType = ftTime;
      // For time types typmod is the declared number of fraction digits itself; -1, no precision
      // given, means 6.
      c.FractionDigits = typmod >= 0 ? typmod : 6;
      pg.Form = TPgValueForm::DateTime;
      break;
    case pgoid::Timestamp:
      c.DataType = ftDateTime;
      c.FractionDigits = typmod >= 0 ? typmod : 6;
      pg.Form = TPgValueForm::DateTime;
      break;
    case pgoid::TimestampTz:
      c.DataType = ftTimeStampOffset;
      c.FractionDigits = typmod >= 0 ? typmod : 6;
      pg.Form = TPgValueForm::DateTime;
      break;
    // Types not listed here, such as interval, bit and varbit, are passed on as strings.
    default:
      c.DataType = stringType;
      break;
  }
  return pg;
}

void AddPgValue(TDacRow& row, const TPgColumn& column, std::string_view text) {
  switch (column.Form) {
    case TPgValueForm::Text:
      row.AddValue(text);
      return;
    case TPgValueForm::Boolean:
      // The server writes booleans as t and f; any other text passes unchanged.
      row.AddValue(text == "t" ? "1" : text == "f" ? "0" : text);
      return;
    case TPgValueForm::Bytea: {
      std::string bytes;
      // Only hex output starting with \x is decoded. Other text, or hex that fails to decode, is
      // stored as received.
      if (text.size() >= 2 && text[0] == '\\' && text[1] == 'x' && HexDecode(text.substr(2), bytes))
        row.AddValue(bytes);
      else
        row.AddValue(text);
      return;
    }
    case TPgValueForm::DateTime: {
      TDateTimeParts parts;
      if (!ParseDateTimeText(text, parts)) {  // infinity, BC dates, historic offsets with seconds
        row.AddValue(text);
        return;
      }
      // The column's declared fraction digits replace those parsed, so every value of a column is
      // written with the same width.
      parts.FractionDigits = column.Column.FractionDigits;
      AppendDateTimeParts(row.Buffer(), parts, column.Column.DataType);
      row.EndValue();
      return;
    }
  }
}
