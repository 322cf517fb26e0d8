// Declared SQL Server types and their values: parsing a type declaration, its catalog facts,
// and converting any value into the canonical stored form of a type with SQL Server's rules
// (rounding, padding, ranges, 1/300-second datetime ticks) and errors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tds {

enum class TypeId {
  Bit,
  TinyInt,
  SmallInt,
  Int,
  BigInt,
  Decimal,
  Numeric,
  Money,
  SmallMoney,
  Float,
  Real,
  Char,
  VarChar,
  Text,
  NChar,
  NVarChar,
  NText,
  Binary,
  VarBinary,
  Image,
  Date,
  Time,
  DateTime,
  DateTime2,
  SmallDateTime,
  DateTimeOffset,
  UniqueIdentifier,
  Xml,
  Timestamp,
  SqlVariant,
};

constexpr int kMaxLength = -1;  // the (max) of varchar, nvarchar and varbinary

struct SqlType {
  TypeId Id = TypeId::Int;
  int Length = 0;     // characters for char types, bytes for binary types, kMaxLength for (max)
  int Precision = 0;  // decimal and numeric
  int Scale = 0;      // decimal, numeric; fractional digits of time, datetime2, datetimeoffset

  bool operator==(const SqlType&) const = default;
  bool IsMax() const { return Length == kMaxLength; }
  bool IsCharacter() const;     // char, varchar, text, nchar, nvarchar, ntext, xml
  bool IsUnicode() const;       // nchar, nvarchar, ntext, xml
  bool IsBinary() const;        // binary, varbinary, image, timestamp
  bool IsInteger() const;       // bit and the integer types
  bool IsExactNumeric() const;  // decimal, numeric, money, smallmoney
  bool IsDateTime() const;
  bool IsLob() const;  // text, ntext, image, xml and the (max) types
};

// Parses a type name with its arguments as written in T-SQL ("nvarchar", {"50"}), applying the
// declaration defaults (char(1), decimal(18,0), datetime2(7)). forCast applies CAST's defaults
// instead (varchar of 30 characters). Returns nullopt for names that are not types.
std::optional<SqlType> ParseSqlType(std::string_view name, const std::vector<std::string>& args, bool forCast = false);
// Parses a whole declaration text such as "decimal(10,2)" or "nvarchar(max)".
std::optional<SqlType> ParseSqlTypeText(std::string_view text);

// The type as SQL Server writes it: "nvarchar(50)", "decimal(10,2)", "varbinary(max)", "int".
std::string TypeDeclaration(const SqlType& type);
// The bare name ("nvarchar"), as INFORMATION_SCHEMA.COLUMNS.DATA_TYPE gives it.
std::string TypeName(const SqlType& type);
// SQLite column declaration carrying the SQL Server type (the first word sets the affinity).
std::string StorageDeclaration(const SqlType& type);
// Reads back a StorageDeclaration; nullopt for anything else.
std::optional<SqlType> ParseStorageDeclaration(std::string_view decl);

// Catalog facts of a type.
struct TypeFacts {
  int SystemTypeId;
  int MaxLength;                     // sys.columns.max_length (bytes; -1 for max)
  int Precision;                     // sys.columns.precision
  int Scale;                         // sys.columns.scale
  std::optional<int> CharMaxLength;  // INFORMATION_SCHEMA CHARACTER_MAXIMUM_LENGTH
  std::optional<int> CharOctetLength;
  std::optional<int> NumericPrecision;
  std::optional<int> NumericPrecisionRadix;
  std::optional<int> NumericScale;
  std::optional<int> DatetimePrecision;
};
TypeFacts FactsOf(const SqlType& type);

// A stored value: what SQLite holds for a column of a SQL Server type.
struct Value {
  enum class Kind { Null, Int, Real, Text, Blob } K = Kind::Null;
  int64_t I = 0;
  double R = 0;
  std::string S;  // text (UTF-8) or blob bytes

  static Value Null() { return {}; }
  static Value Integer(int64_t v) {
    Value x;
    x.K = Kind::Int;
    x.I = v;
    return x;
  }
  static Value Double(double v) {
    Value x;
    x.K = Kind::Real;
    x.R = v;
    return x;
  }
  static Value String(std::string v) {
    Value x;
    x.K = Kind::Text;
    x.S = std::move(v);
    return x;
  }
  static Value Bytes(std::string v) {
    Value x;
    x.K = Kind::Blob;
    x.S = std::move(v);
    return x;
  }
  bool IsNull() const { return K == Kind::Null; }
};

// Converts a value into the stored form of the type, raising SQL Server's conversion errors.
// column names the target for truncation messages ("table 'db.dbo.t', column 'c'"), or empty.
Value ConvertToType(const Value& value, const SqlType& type, const std::string& column = {});
// CONVERT with a style for date/time to text conversions (style 0 = default, 120/121/126 ISO).
Value ConvertWithStyle(const Value& value, const SqlType& type, int style);

// Exact decimal text of a stored numeric value at the given scale ("-12.50").
std::string DecimalText(const Value& value, int scale);

// Broken-down date and time, shared by the wire codec and the date functions.
struct DateTimeParts {
  int Year = 1900, Month = 1, Day = 1;
  int Hour = 0, Minute = 0, Second = 0;
  int64_t Fraction = 0;  // in 100-nanosecond units, 0..9999999
  int OffsetMinutes = 0;
  bool HasDate = false, HasTime = false, HasOffset = false;
};
// The order of month, day and year in numeric date texts such as 06/12/91 (SET DATEFORMAT).
enum class DateOrder { MDY, DMY, YMD, YDM, MYD, DYM };
std::optional<DateOrder> ParseDateOrder(std::string_view text);  // "mdy", "dmy"...
// The order of the session whose statement runs on this thread: conversions deep inside SQLite
// functions read it, so each session thread sets it when it starts a batch and on SET DATEFORMAT.
void SetThreadDateOrder(DateOrder order);
DateOrder ThreadDateOrder();

// Parses the text forms SQL Server accepts for date and time literals; nullopt when invalid.
// Numeric dates that do not start with a four-digit year follow the thread's DateOrder; two-digit
// years up to 49 are 20xx, from 50 on 19xx, as SQL Server's two digit year cutoff makes them.
std::optional<DateTimeParts> ParseDateTime(std::string_view text);
// Days since 0001-01-01 and back.
int64_t DaysFromCivil(int y, int m, int d);
void CivilFromDays(int64_t days, int& y, int& m, int& d);
// Canonical stored text of a date/time type from parts (already rounded to the type).
std::string FormatDateTime(const DateTimeParts& p, const SqlType& type);

}  // namespace tds
