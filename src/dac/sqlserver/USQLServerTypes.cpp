// SQL Server column types and value texts.
#include "dac/sqlserver/USQLServerTypes.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "dac/UDacValueText.h"
#include "dac/UUniError.h"
#include "platform/UStrings.h"

namespace {

// db-lib type numbers without a name in sybdb.h.
constexpr int kUnique = 36, kVariant = 98;

// 24 characters hold any long long: at most 19 digits and a sign.
void AppendInt(std::string& out, long long value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof(digits), value).ptr);
}

// value / 10^4 with exactly four decimals.
void AppendScaled4(std::string& out, long long value) {
  // For example, 12345 gives 1.2345, 5 gives 0.0005 and -150000 gives -15.0000.
  bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the most negative long long from overflowing.
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
  char buffer[24];
  char* end = std::to_chars(buffer, buffer + sizeof(buffer), magnitude).ptr;
  std::string_view digits(buffer, static_cast<size_t>(end - buffer));
  if (negative) out.push_back('-');
  // Fewer than five digits means the integer part is zero, and the digits are left-padded to four
  // decimals.
  if (digits.size() < 5) {
    out.append("0.");
    out.append(4 - digits.size(), '0');
    out.append(digits);
    return;
  }
  out.append(digits.substr(0, digits.size() - 4));
  out.push_back('.');
  out.append(digits.substr(digits.size() - 4));
}

// Turns a day count from 1970-01-01 into a proleptic Gregorian date. The count is moved into
// 400-year eras of 146097 days, and years are counted from March so that the leap day ends a year.
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  // This is floor division, so days before the epoch land in the earlier era.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the year after the March-based one.
  y = static_cast<int>(yy + (m <= 2));
}

constexpr long long kDays1900 = -25567;  // 1900-01-01 counted from 1970-01-01

void SetDate(TDateTimeParts& parts, long long daysFrom1900) {
  // db-lib counts days from 1900; kDays1900 moves the count to the 1970 base before converting.
  CivilFromDays(daysFrom1900 + kDays1900, parts.Year, parts.Month, parts.Day);
}

// For example, 3,723,000,000,000 ns gives 1:02:03 with Nanosecond 0. Hours are not reduced modulo
// 24.
void SetTime(TDateTimeParts& parts, unsigned long long nanos) {
  unsigned long long seconds = nanos / 1000000000ULL;
  parts.Nanosecond = static_cast<int>(nanos % 1000000000ULL);
  parts.Hour = static_cast<int>(seconds / 3600);
  parts.Minute = static_cast<int>(seconds / 60 % 60);
  parts.Second = static_cast<int>(seconds % 60);
}

// Writes 32 upper-case hex digits in 8-4-4-4-12 groups. order[] reverses bytes 0-3, 4-5 and 6-7
// and keeps the last eight in the order they arrive.
void AppendGuid(std::string& out, const unsigned char* b) {
  static const char digits[] = "0123456789ABCDEF";
  // The first three groups are little-endian on the wire.
  static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    unsigned char v = b[order[i]];
    out.push_back(digits[v >> 4]);
    out.push_back(digits[v & 15]);
  }
}

}  // namespace

// Reads the column name, the native type and its lower-cased name ("type N" when db-lib has none),
// and the precision and scale. It then picks the DataType and the Form that AddTdsValue decodes
// by; the character cases leave Form at TTdsColumn's default.
TTdsColumn DescribeTdsColumn(DBPROCESS* dbproc, int column) {
  TTdsColumn tds;
  TDacColumn& c = tds.Column;
  const char* name = dbcolname(dbproc, column);
  c.Name = name ? name : "";
  tds.NativeType = dbcoltype(dbproc, column);
  const char* typeName = dbprtype(tds.NativeType);
  c.ServerTypeName = typeName ? LowerCase(typeName) : "type " + std::to_string(tds.NativeType);
  // db-lib gives character lengths in bytes of UTF-8 (four per character) and MAX as 2^31 - 1.
  DBINT length = dbcollen(dbproc, column);
  // varchar(8000) reports 8000 × 4 = 32000 bytes and is not MAX; any longer or negative length is.
  bool isMax = length < 0 || length > 32000;
  if (DBTYPEINFO* typeInfo = dbcoltypeinfo(dbproc, column)) {
    c.Precision = typeInfo->precision;
    c.Scale = typeInfo->scale;
  }
  switch (tds.NativeType) {
    case SYBBIT:
      c.DataType = ftBoolean;
      tds.Form = TTdsValueForm::Bit;
      break;
    case SYBINT1:
      c.DataType = ftWord;
      tds.Form = TTdsValueForm::TinyInt;
      break;
    case SYBINT2:
      c.DataType = ftSmallint;
      tds.Form = TTdsValueForm::SmallInt;
      break;
    case SYBINT4:
      c.DataType = ftInteger;
      tds.Form = TTdsValueForm::Int;
      break;
    case SYBINT8:
      c.DataType = ftLargeint;
      tds.Form = TTdsValueForm::BigInt;
      break;
    case SYBREAL:
      c.DataType = ftFloat;
      tds.Form = TTdsValueForm::Real;
      break;
    case SYBFLT8:
      c.DataType = ftFloat;
      tds.Form = TTdsValueForm::Float;
      break;
    case SYBMONEY:
      c.DataType = ftCurrency;
      tds.Form = TTdsValueForm::Money;
      // Money and smallmoney get a fixed precision and scale, replacing what dbcoltypeinfo gave.
      c.Precision = 19;
      c.Scale = 4;
      break;
    case SYBMONEY4:
      c.DataType = ftCurrency;
      tds.Form = TTdsValueForm::SmallMoney;
      c.Precision = 10;
      c.Scale = 4;
      break;
    case SYBDECIMAL:
    case SYBNUMERIC:
      // Up to 15 digits a value survives a double; wider decimals stay exact text.
      c.DataType = c.Precision <= 15 ? ftBCD : ftFMTBcd;
      tds.Form = TTdsValueForm::Decimal;
      break;
    case SYBDATETIME:
      c.DataType = ftDateTime;
      tds.Form = TTdsValueForm::DateTime;
      // datetime shows three fraction digits; smalldatetime keeps the default.
      c.FractionDigits = 3;
      break;
    case SYBDATETIME4:
      c.DataType = ftDateTime;
      tds.Form = TTdsValueForm::SmallDateTime;
      break;
    case SYBMSDATE:
      c.DataType = ftDate;
      tds.Form = TTdsValueForm::DateTimeAll;
      break;
    case SYBMSTIME:
      c.DataType = ftTime;
      tds.Form = TTdsValueForm::DateTimeAll;
      // The fraction digits follow the column's scale, so datetime2(7) shows seven.
      c.FractionDigits = c.Scale;
      break;
    case SYBMSDATETIME2:
      c.DataType = ftTimeStamp;
      tds.Form = TTdsValueForm::DateTimeAll;
      c.FractionDigits = c.Scale;
      break;
    case SYBMSDATETIMEOFFSET:
      c.DataType = ftTimeStampOffset;
      tds.Form = TTdsValueForm::DateTimeAll;
      c.FractionDigits = c.Scale;
      break;
    // db-lib hands every character type over as UTF-8 text and tells char from nchar and
    // varchar from nvarchar no more: they are all wide (Unicode) strings here.
    case SYBCHAR:
    case SYBVARCHAR:
      c.DataType = isMax ? ftWideMemo : ftWideString;
      // Size counts characters: nvarchar(50) reports 200 bytes and gets 50. MAX columns get 0.
      c.Size = isMax ? 0 : length / 4;
      break;
    case SYBTEXT:
    case SYBNTEXT:
      c.DataType = ftWideMemo;
      break;
    case SYBBINARY:
    case SYBVARBINARY:
      // A rowversion (user type 80) is binary(8); other binary columns, fixed or not, look alike.
      c.DataType = isMax ? ftBlob : dbcolutype(dbproc, column) == 80 ? ftBytes : ftVarBytes;
      // Binary sizes stay in bytes, with 0 for MAX.
      c.Size = isMax ? 0 : length;
      tds.Form = TTdsValueForm::Bytes;
      break;
    case SYBIMAGE:
      c.DataType = ftBlob;
      tds.Form = TTdsValueForm::Bytes;
      break;
    case kUnique:
      c.DataType = ftGuid;
      tds.Form = TTdsValueForm::Guid;
      break;
    case kVariant:
      c.DataType = ftVariant;
      tds.Form = TTdsValueForm::Converted;
      break;
    default:
      // Types not listed are converted to text by dbconvert.
      c.DataType = ftWideString;
      tds.Form = TTdsValueForm::Converted;
      break;
  }
  return tds;
}

// A null pointer from dbdata means SQL NULL. Otherwise the value's text is appended to the row
// buffer and closed with EndValue.
void AddTdsValue(DBPROCESS* dbproc, int column, const TTdsColumn& description, TDacRow& row) {
  BYTE* data = dbdata(dbproc, column);
  if (data == nullptr) {
    row.AddNull();
    return;
  }
  DBINT length = dbdatlen(dbproc, column);
  std::string& out = row.Buffer();
  switch (description.Form) {
    case TTdsValueForm::Text:
    case TTdsValueForm::Bytes:
      // Text and bytes are copied raw for dbdatlen bytes, so embedded NUL bytes survive.
      out.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
      break;
    case TTdsValueForm::Bit:
      out.push_back(*data ? '1' : '0');
      break;
    case TTdsValueForm::TinyInt:
      AppendInt(out, *reinterpret_cast<DBTINYINT*>(data));
      break;
    case TTdsValueForm::SmallInt: {
      DBSMALLINT v;
      // memcpy reads the value without relying on the alignment of db-lib's buffer.
      std::memcpy(&v, data, sizeof(v));
      AppendInt(out, v);
      break;
    }
    case TTdsValueForm::Int: {
      DBINT v;
      std::memcpy(&v, data, sizeof(v));
      AppendInt(out, v);
      break;
    }
    case TTdsValueForm::BigInt: {
      DBBIGINT v;
      std::memcpy(&v, data, sizeof(v));
      AppendInt(out, v);
      break;
    }
    case TTdsValueForm::Real: {
      DBREAL v;
      std::memcpy(&v, data, sizeof(v));
      AppendFloat(out, v);
      break;
    }
    case TTdsValueForm::Float: {
      DBFLT8 v;
      std::memcpy(&v, data, sizeof(v));
      AppendDouble(out, v);
      break;
    }
    case TTdsValueForm::Money: {
      DBMONEY v;
      std::memcpy(&v, data, sizeof(v));
      // mnyhigh holds the high 32 bits and mnylow the low 32 bits. Casting the high part to uint32
      // first keeps sign extension out of the shift, and the whole is then read as signed. High -1
      // with low 0xFFFFFFFF gives -1, written as -0.0001.
      long long value = static_cast<long long>(
          (static_cast<unsigned long long>(static_cast<std::uint32_t>(v.mnyhigh)) << 32) |
          v.mnylow);
      AppendScaled4(out, value);
      break;
    }
    case TTdsValueForm::SmallMoney: {
      DBMONEY4 v;
      std::memcpy(&v, data, sizeof(v));
      AppendScaled4(out, v.mny4);
      break;
    }
    case TTdsValueForm::DateTime: {
      DBDATETIME v;
      std::memcpy(&v, data, sizeof(v));
      TDateTimeParts parts;
      SetDate(parts, v.dtdays);
      // Ticks of 1/300 second, shown as SQL Server shows them: rounded to the millisecond.
      long long millis = (static_cast<long long>(v.dttime) * 10 + 1) / 3;
      SetTime(parts, static_cast<unsigned long long>(millis) * 1000000ULL);
      parts.FractionDigits = 3;
      AppendDateTimeParts(out, parts, ftDateTime);
      break;
    }
    case TTdsValueForm::SmallDateTime: {
      DBDATETIME4 v;
      std::memcpy(&v, data, sizeof(v));
      TDateTimeParts parts;
      SetDate(parts, v.days);
      // smalldatetime stores minutes since midnight, which become nanoseconds here.
      SetTime(parts, static_cast<unsigned long long>(v.minutes) * 60ULL * 1000000000ULL);
      AppendDateTimeParts(out, parts, ftDateTime);
      break;
    }
    case TTdsValueForm::DateTimeAll: {
      DBDATETIMEALL v;
      std::memcpy(&v, data, sizeof(v));
      long long ticks = static_cast<long long>(v.time);  // 100 ns units
      long long days = v.date;
      if (description.Column.DataType == ftTimeStampOffset) {
        // The wire carries UTC; the value as SQL Server shows it is UTC plus the offset.
        ticks += static_cast<long long>(v.offset) * 60LL * 10000000LL;
        const long long day = 864000000000LL;
        while (ticks < 0) ticks += day, --days;
        while (ticks >= day) ticks -= day, ++days;
      }
      TDateTimeParts parts;
      SetDate(parts, days);
      // Ticks of 100 ns, multiplied by 100, give the nanoseconds SetTime expects.
      SetTime(parts, static_cast<unsigned long long>(ticks) * 100ULL);
      parts.FractionDigits = description.Column.FractionDigits;
      if (description.Column.DataType == ftTimeStampOffset) {
        parts.HasOffset = true;
        parts.OffsetMinutes = v.offset;
      }
      AppendDateTimeParts(out, parts, description.Column.DataType);
      break;
    }
    case TTdsValueForm::Guid:
      // Only a 16-byte value is formatted as a GUID; any other length is copied raw.
      if (length == 16)
        AppendGuid(out, data);
      else
        out.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
      break;
    case TTdsValueForm::Decimal: {
      // A decimal (db-lib's 35-byte DBNUMERIC) prints into a buffer on the stack: no allocation
      // for every value of a numeric column.
      char buffer[512];
      // The converted text is allowed 4 bytes per source byte plus 128. With 512 bytes, that means
      // at most 96 source bytes; a 35-byte DBNUMERIC needs 268.
      if (static_cast<size_t>(length) * 4 + 128 > sizeof(buffer))
        throw EUniError("Cannot read the value of column '" + description.Column.Name + "' (type " +
                        description.Column.ServerTypeName + ")");
      // A destination length of -1 asks dbconvert for a NUL-terminated string, which strlen then
      // measures before the blanks are trimmed.
      DBINT written = dbconvert(dbproc, description.NativeType, data, length, SYBCHAR,
                                reinterpret_cast<BYTE*>(buffer), -1);
      if (written < 0)
        throw EUniError("Cannot read the value of column '" + description.Column.Name + "' (type " +
                        description.Column.ServerTypeName + ")");
      out.append(TrimBlanksView(std::string_view(buffer, std::strlen(buffer))));
      break;
    }
    case TTdsValueForm::Converted: {
      // Zero-filled and sized by the same rule as the decimals, but on the heap, since the length
      // varies with the value.
      std::string buffer(static_cast<size_t>(length) * 4 + 128, '\0');
      DBINT written = dbconvert(dbproc, description.NativeType, data, length, SYBCHAR,
                                reinterpret_cast<BYTE*>(buffer.data()), -1);
      if (written < 0 && description.Column.DataType == ftVariant)
        throw EUniError("Cannot read the sql_variant value of column '" + description.Column.Name +
                        "': db-lib does not tell its base type; cast the column to a concrete type "
                        "in the statement");
      if (written < 0)
        throw EUniError("Cannot read the value of column '" + description.Column.Name + "' (type " +
                        description.Column.ServerTypeName + ")");
      // Cuts the buffer at the terminating NUL so the zero fill is not appended.
      buffer.resize(std::strlen(buffer.c_str()));
      out += buffer;
      break;
    }
  }
  // Every non-null value ends here; the null path returns after calling only AddNull.
  row.EndValue();
}
