// TDS wire encoding and decoding of every supported SQL Server type.
#include "TdsTypeCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SqlError.h"

namespace tds {

// These five collation bytes are written after every character type info and every variant string
// written here.
const char kDefaultCollation[5] = {0x09, 0x04, char(0xD0), 0x00, 0x34};

namespace {

// Wire type codes known only to this file. ReadTypeInfo and ReadValue accept the fixed-width and
// short forms, but the writers emit only the nullable N forms and the big or long forms.
enum : uint8_t {
  kNull = 0x1F,
  kInt1 = 0x30,
  kBit = 0x32,
  kInt2 = 0x34,
  kInt4 = 0x38,
  kDateTim4 = 0x3A,
  kFlt4 = 0x3B,
  kMoney = 0x3C,
  kDateTime = 0x3D,
  kFlt8 = 0x3E,
  kMoney4 = 0x7A,
  kInt8 = 0x7F,
  kGuid = 0x24,
  kIntN = 0x26,
  kDecimal = 0x37,
  kNumeric = 0x3F,
  kBitN = 0x68,
  kDecimalN = 0x6A,
  kNumericN = 0x6C,
  kFltN = 0x6D,
  kMoneyN = 0x6E,
  kDateTimeN = 0x6F,
  kDateN = 0x28,
  kTimeN = 0x29,
  kDateTime2N = 0x2A,
  kDateTimeOffsetN = 0x2B,
  kChar = 0x2F,
  kVarChar = 0x27,
  kBinary = 0x2D,
  kVarBinary = 0x25,
  kBigVarBin = 0xA5,
  kBigVarChar = 0xA7,
  kBigBinary = 0xAD,
  kBigChar = 0xAF,
  kNVarChar = 0xE7,
  kNChar = 0xEF,
  kXml = 0xF1,
  kUdt = 0xF0,
  kText = 0x23,
  kImage = 0x22,
  kNText = 0x63,
  kVariant = 0x62,
};

// Byte width of a time value at a given scale: scales 0 to 2 take 3 bytes, 3 and 4 take 4 bytes,
// and 5 to 7 take 5 bytes. For example, scale 7 gives 5 bytes.
int TimeBytes(int scale) { return scale <= 2 ? 3 : scale <= 4 ? 4 : 5; }

// Returns 1 for zero or negative n. Callers pass 7 - scale, which stays between 0 and 7.
int64_t Pow10(int n) {
  int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// Writes the low `bytes` bytes of v, least significant first, and drops any higher bits. For
// example, v = 0x1234 with bytes = 2 writes 34 12. bytes must not exceed 8.
void WriteLE(ByteWriter& out, uint64_t v, int bytes) {
  char b[8];
  for (int k = 0; k < bytes; ++k) b[k] = char(uint8_t(v >> (8 * k)));
  out.Bytes(b, size_t(bytes));
}

uint64_t ReadLE(ByteReader& in, int bytes) {
  // Inverse of WriteLE: it builds the value from `bytes` little-endian bytes and leaves the upper
  // bits zero, so callers sign-extend themselves.
  uint64_t v = 0;
  for (int k = 0; k < bytes; ++k) v |= uint64_t(in.U8()) << (8 * k);
  return v;
}

// Text of the value as the wire's character set wants it.
std::string CharacterBytes(const SqlType& wire, const Value& v) {
  // A blob is returned byte for byte without re-encoding. A value that is neither text nor blob is
  // first converted to NVarChar text. The result is UTF-16 for a Unicode wire type and CP1252
  // otherwise.
  std::string text;
  if (v.K == Value::Kind::Text) text = v.S;
  else if (v.K == Value::Kind::Blob) return v.S;
  else text = ConvertToType(v, SqlType{TypeId::NVarChar, kMaxLength}).S;
  return wire.IsUnicode() ? Utf8ToUtf16(text) : Utf8ToCp1252(text);
}

void WritePlp(ByteWriter& out, std::string_view data) {
  // PLP layout: an 8-byte total, then chunks of at most 1 MiB, each with a 4-byte length, then a
  // 4-byte zero terminator. For example, 2.5 MiB goes out as chunks of 1, 1 and 0.5 MiB. Empty
  // data gives a total of 0 and the terminator only.
  out.U64(data.size());
  const size_t chunk = 1 << 20;
  for (size_t off = 0; off < data.size(); off += chunk) {
    size_t n = std::min(chunk, data.size() - off);
    out.U32(static_cast<uint32_t>(n));
    out.Bytes(data.substr(off, n));
  }
  out.U32(0);
}

DateTimeParts PartsOf(const Value& v) {
  // A value that is not text is parsed as an empty string. Either that or unparsable text throws
  // SQL error 241.
  auto p = ParseDateTime(v.K == Value::Kind::Text ? v.S : std::string());
  if (!p) throw SqlError(241, "Conversion failed when converting date and/or time from character string.");
  return *p;
}

void WriteTime(ByteWriter& out, const DateTimeParts& p, int scale) {
  // Fraction counts 100 ns ticks. For 01:02:03.5 at scale 3, ticks = 3723 * 10^7 + 5,000,000 =
  // 37,235,000,000; dividing by 10^4 gives 3,723,500, which is written in 4 bytes.
  int64_t ticks = ((p.Hour * 60LL + p.Minute) * 60 + p.Second) * 10000000LL + p.Fraction;
  WriteLE(out, uint64_t(ticks / Pow10(7 - scale)), TimeBytes(scale));
}

void WriteDate(ByteWriter& out, const DateTimeParts& p) {
  // Writes the low three bytes of DaysFromCivil's count, which is the same count ReadValue hands
  // back to CivilFromDays.
  WriteLE(out, uint64_t(DaysFromCivil(p.Year, p.Month, p.Day)), 3);
}

// Magnitude of a decimal text scaled to an integer, little-endian.
std::string DecimalMagnitude(const std::string& text, bool& negative) {
  // Keeps only '-' and the digits, so the decimal point is dropped and the text's fractional
  // digits must already match the wanted scale. For example, "-12.50" gives 1250 with negative
  // set. A zero magnitude clears negative, so "-0.00" is sent as positive.
  std::string digits;
  negative = false;
  for (char c : text) {
    if (c == '-') negative = true;
    else if (c >= '0' && c <= '9') digits.push_back(c);
  }
  unsigned __int128 v = 0;
  for (char c : digits) v = v * 10 + unsigned(c - '0');
  std::string bytes;
  for (int k = 0; k < 16; ++k) bytes.push_back(char(uint8_t(v >> (8 * k))));
  if (v == 0) negative = false;
  return bytes;
}

// One sign byte plus 4, 8, 12 or 16 magnitude bytes. For example, precision 9 gives 5 bytes,
// precision 10 gives 9 and precision 38 gives 17.
int DecimalBytes(int precision) { return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17; }

void WriteVariant(ByteWriter& out, const Value& v) {
  // Variant layout: a 4-byte total length, the base type, the count of property bytes, the
  // properties and then the data. Null is a total of 0. Integers are always sent as 8-byte int and
  // reals as 8-byte float, both with no properties.
  switch (v.K) {
    case Value::Kind::Null: out.U32(0); return;
    case Value::Kind::Int:
      out.U32(2 + 8);
      out.U8(kInt8);
      out.U8(0);
      out.I64(v.I);
      return;
    case Value::Kind::Real: {
      out.U32(2 + 8);
      out.U8(kFlt8);
      out.U8(0);
      uint64_t u;
      std::memcpy(&u, &v.R, 8);
      out.U64(u);
      return;
    }
    case Value::Kind::Text: {
      std::string u = Utf8ToUtf16(v.S);
      // Text is cut to 8000 UTF-16 bytes. Its 7 property bytes are the 5 collation bytes and a
      // 2-byte maximum length of 8000.
      if (u.size() > 8000) u.resize(8000);
      out.U32(uint32_t(2 + 7 + u.size()));
      out.U8(kNVarChar);
      out.U8(7);
      out.Bytes(kDefaultCollation, 5);
      out.U16(8000);
      out.Bytes(u);
      return;
    }
    case Value::Kind::Blob: {
      // A blob is cut to 8000 bytes, and its 2 property bytes hold a maximum length of 8000.
      std::string b = v.S.substr(0, 8000);
      out.U32(uint32_t(2 + 2 + b.size()));
      out.U8(kBigVarBin);
      out.U8(2);
      out.U16(8000);
      out.Bytes(b);
      return;
    }
  }
}

// Reads two digits at p; -1 when they are not digits.
inline int Two(const unsigned char* p) {
  // Callers must ensure p has two readable bytes. CanonicalDateTime checks for 23 bytes before
  // calling it.
  if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return -1;
  return (p[0] - '0') * 10 + (p[1] - '0');
}

// The canonical stored text 'yyyy-mm-dd hh:mm:ss.fff' of a datetime, read without the general parser.
bool CanonicalDateTime(const unsigned char* p, int n, int64_t& days, int64_t& t300) {
  // Needs exactly 23 bytes with every separator in place. days counts from 1900-01-01 and t300
  // counts 1/300 s. Milliseconds are rounded to the nearest 1/300 s, so .123 becomes (369 + 5) /
  // 10 = 37.
  if (n != 23 || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':' || p[19] != '.')
    return false;
  int y1 = Two(p), y2 = Two(p + 2), mo = Two(p + 5), d = Two(p + 8), h = Two(p + 11), mi = Two(p + 14), s = Two(p + 17);
  int ms1 = Two(p + 20), ms3 = p[22] >= '0' && p[22] <= '9' ? p[22] - '0' : -1;
  if (y1 < 0 || y2 < 0 || mo < 1 || d < 1 || h < 0 || mi < 0 || s < 0 || ms1 < 0 || ms3 < 0) return false;
  int ms = ms1 * 10 + ms3;
  days = DaysFromCivil(y1 * 100 + y2, mo, d) - DaysFromCivil(1900, 1, 1);
  t300 = (h * 3600LL + mi * 60 + s) * 300 + (ms * 3 + 5) / 10;
  return true;
}

// 10^0 through 10^18, indexed by scale. ScaledInteger rejects scales above 18 before indexing.
const int64_t kPow10[19] = {1,
                            10,
                            100,
                            1000,
                            10000,
                            100000,
                            1000000,
                            10000000,
                            100000000,
                            1000000000,
                            10000000000LL,
                            100000000000LL,
                            1000000000000LL,
                            10000000000000LL,
                            100000000000000LL,
                            1000000000000000LL,
                            10000000000000000LL,
                            100000000000000000LL,
                            1000000000000000000LL};

// The scaled integer of a stored exact number when it fits 63 bits exactly.
bool ScaledInteger(sqlite3_stmt* stmt, int column, int scale, int64_t& out) {
  // Integer storage is multiplied with an overflow check. Float storage is scaled and rounded only
  // while its magnitude stays below 9e15. Text, blob and null storage return false. For example,
  // 12.345 at scale 4 gives 123450.
  if (scale > 18) return false;
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      int64_t v = sqlite3_column_int64(stmt, column);
      return !__builtin_mul_overflow(v, kPow10[scale], &out);
    }
    case SQLITE_FLOAT: {
      double v = sqlite3_column_double(stmt, column) * double(kPow10[scale]);
      if (!(std::fabs(v) < 9.0e15)) return false;  // beyond a double's exact integers
      out = std::llround(v);
      return true;
    }
    default: return false;
  }
}

}  // namespace

bool WriteColumnFast(ByteWriter& out, const SqlType& declared, const SqlType& wire, sqlite3_stmt* stmt, int column) {
  // A shortcut for a non-null column whose declared and wire types are equal. Every false return
  // happens before any byte is written, so the caller's buffer is untouched when this declines.
  int storage = sqlite3_column_type(stmt, column);
  if (storage == SQLITE_NULL || !(declared == wire)) return false;
  switch (wire.Id) {
    case TypeId::TinyInt:
    case TypeId::SmallInt:
    case TypeId::Int:
    case TypeId::BigInt: {
      if (storage != SQLITE_INTEGER) return false;
      int n = wire.Id == TypeId::TinyInt ? 1 : wire.Id == TypeId::SmallInt ? 2 : wire.Id == TypeId::Int ? 4 : 8;
      int64_t v = sqlite3_column_int64(stmt, column);
      if (n < 8 && (v < -(int64_t(1) << (8 * n - 1)) || v >= (int64_t(1) << (8 * n)))) return false;
      out.U8(uint8_t(n));
      WriteLE(out, uint64_t(v), n);
      return true;
    }
    case TypeId::Bit:
      if (storage != SQLITE_INTEGER) return false;
      out.U8(1);
      // Any nonzero integer is sent as 1.
      out.U8(sqlite3_column_int64(stmt, column) != 0);
      return true;
    case TypeId::Float: {
      // Integer storage is also accepted, because sqlite3_column_double converts it. Real is not
      // listed, so it always declines.
      if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return false;
      double d = sqlite3_column_double(stmt, column);
      uint64_t u;
      std::memcpy(&u, &d, 8);
      out.U8(8);
      out.U64(u);
      return true;
    }
    case TypeId::Decimal:
    case TypeId::Numeric:
    case TypeId::Money:
    case TypeId::SmallMoney: {
      // Money always uses scale 4, whatever the declared scale.
      bool money = wire.Id == TypeId::Money || wire.Id == TypeId::SmallMoney;
      int64_t scaled;
      if (!ScaledInteger(stmt, column, money ? 4 : wire.Scale, scaled)) return false;
      if (money) {
        if (wire.Id == TypeId::SmallMoney) {
          // A scaled SmallMoney that does not fit in 32 bits declines here, before anything is
          // written.
          if (scaled < INT32_MIN || scaled > INT32_MAX) return false;
          out.U8(4);
          out.I32(int32_t(scaled));
        } else {
          // Money is sent high 32 bits first, then low 32 bits. For example, a scaled value of
          // 0x0000000100000002 is written as I32(1) then U32(2).
          out.U8(8);
          out.I32(int32_t(uint64_t(scaled) >> 32));
          out.U32(uint32_t(uint64_t(scaled) & 0xFFFFFFFF));
        }
        return true;
      }
      // scaled fits in 64 bits, so at most 8 magnitude bytes carry data and the rest are zero. For
      // example, precision 38 gives n = 17: a sign byte, 8 data bytes and 8 zero bytes.
      int n = DecimalBytes(wire.Precision);
      // The negation is done in unsigned arithmetic so that INT64_MIN also gets its magnitude.
      uint64_t magnitude = scaled < 0 ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
      out.U8(uint8_t(n));
      out.U8(scaled < 0 ? 0 : 1);
      WriteLE(out, magnitude, std::min(n - 1, 8));
      for (int k = 8; k < n - 1; ++k) out.U8(0);
      return true;
    }
    case TypeId::DateTime: {
      // Only the canonical 23-character stored text takes this path; any other text declines.
      if (storage != SQLITE_TEXT) return false;
      int64_t days, t300;
      if (!CanonicalDateTime(sqlite3_column_text(stmt, column), sqlite3_column_bytes(stmt, column), days, t300))
        return false;
      out.U8(8);
      out.I32(int32_t(days));
      out.U32(uint32_t(t300));
      return true;
    }
    case TypeId::NVarChar:
    case TypeId::NChar: {
      // PLP (max) columns decline here.
      if (storage != SQLITE_TEXT || wire.IsMax()) return false;
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      int n = sqlite3_column_bytes(stmt, column);
      // Plain ASCII widens byte by byte; anything else takes the general path.
      if (n > wire.Length) return false;
      for (int k = 0; k < n; ++k)
        if (static_cast<unsigned char>(p[k]) >= 0x80) return false;
      // The data length is given in bytes. The buffer grows by 2n, and each ASCII byte is followed
      // by a zero byte, which is its UTF-16LE form.
      out.U16(uint16_t(2 * n));
      std::string& buf = out.Buffer();
      size_t at = buf.size();
      buf.resize(at + 2 * size_t(n));
      for (int k = 0; k < n; ++k) {
        buf[at + 2 * k] = p[k];
        buf[at + 2 * k + 1] = 0;
      }
      return true;
    }
    case TypeId::VarChar:
    case TypeId::Char: {
      if (storage != SQLITE_TEXT || wire.IsMax()) return false;
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      int n = sqlite3_column_bytes(stmt, column);
      // ASCII bytes are the same in CP1252, so after the length and ASCII checks the stored bytes
      // go out unchanged.
      if (n > wire.Length) return false;
      for (int k = 0; k < n; ++k)
        if (static_cast<unsigned char>(p[k]) >= 0x80) return false;
      out.U16(uint16_t(n));
      out.Bytes(p, size_t(n));
      return true;
    }
    default: return false;
  }
}

// Below level 73, date and time types become NVarChar of a fixed length; for example, Date at
// level 72 becomes NVarChar(10). Below level 72, max types become the legacy long types; for
// example, NVarChar(max) at level 71 becomes NText. From level 73 every type is returned
// unchanged.
SqlType WireTypeFor(const SqlType& t, TdsLevel level) {
  if (level < 73) {
    switch (t.Id) {
      case TypeId::Date: return {TypeId::NVarChar, 10};
      case TypeId::Time: return {TypeId::NVarChar, 16};
      case TypeId::DateTime2: return {TypeId::NVarChar, 27};
      case TypeId::DateTimeOffset: return {TypeId::NVarChar, 34};
      default: break;
    }
  }
  if (level < 72) {
    if (t.Id == TypeId::Xml || (t.Id == TypeId::NVarChar && t.IsMax())) return {TypeId::NText};
    if (t.Id == TypeId::VarChar && t.IsMax()) return {TypeId::Text};
    if (t.Id == TypeId::VarBinary && t.IsMax()) return {TypeId::Image};
  }
  return t;
}

// Timestamp gets the user type 80 and every other type gets 0.
uint32_t UserTypeOf(const SqlType& t) { return t.Id == TypeId::Timestamp ? 80 : 0; }

void WriteTypeInfo(ByteWriter& out, const SqlType& t, TdsLevel level) {
  // Integer, bit, float and money types are always described in their nullable N form, with the
  // byte size as the length. level is not read.
  switch (t.Id) {
    case TypeId::Bit:
      out.U8(kBitN);
      out.U8(1);
      break;
    case TypeId::TinyInt:
      out.U8(kIntN);
      out.U8(1);
      break;
    case TypeId::SmallInt:
      out.U8(kIntN);
      out.U8(2);
      break;
    case TypeId::Int:
      out.U8(kIntN);
      out.U8(4);
      break;
    case TypeId::BigInt:
      out.U8(kIntN);
      out.U8(8);
      break;
    case TypeId::Decimal:
    case TypeId::Numeric:
      out.U8(t.Id == TypeId::Decimal ? kDecimalN : kNumericN);
      out.U8(uint8_t(DecimalBytes(t.Precision)));
      out.U8(uint8_t(t.Precision));
      out.U8(uint8_t(t.Scale));
      break;
    case TypeId::Money:
      out.U8(kMoneyN);
      out.U8(8);
      break;
    case TypeId::SmallMoney:
      out.U8(kMoneyN);
      out.U8(4);
      break;
    case TypeId::Float:
      out.U8(kFltN);
      out.U8(8);
      break;
    case TypeId::Real:
      out.U8(kFltN);
      out.U8(4);
      break;
    case TypeId::Char:
    case TypeId::VarChar:
      out.U8(t.Id == TypeId::Char ? kBigChar : kBigVarChar);
      // Char and binary lengths are bytes, with 0xFFFF marking max. The Unicode types double the
      // character count, so NVarChar(50) gives 100.
      out.U16(t.IsMax() ? 0xFFFF : uint16_t(t.Length));
      out.Bytes(kDefaultCollation, 5);
      break;
    case TypeId::NChar:
    case TypeId::NVarChar:
      out.U8(t.Id == TypeId::NChar ? kNChar : kNVarChar);
      out.U16(t.IsMax() ? 0xFFFF : uint16_t(2 * t.Length));
      out.Bytes(kDefaultCollation, 5);
      break;
    case TypeId::Binary:
    case TypeId::VarBinary:
      out.U8(t.Id == TypeId::Binary ? kBigBinary : kBigVarBin);
      out.U16(t.IsMax() ? 0xFFFF : uint16_t(t.Length));
      break;
    case TypeId::Timestamp:
      out.U8(kBigBinary);
      out.U16(8);
      break;
    case TypeId::Text:
    case TypeId::NText:
    case TypeId::Image:
      out.U8(t.Id == TypeId::Text ? kText : t.Id == TypeId::NText ? kNText : kImage);
      // NText declares 0x7FFFFFFE and the other two declare 0x7FFFFFFF. Image is the only one
      // without collation bytes.
      out.U32(t.Id == TypeId::NText ? 0x7FFFFFFE : 0x7FFFFFFF);
      if (t.Id != TypeId::Image) out.Bytes(kDefaultCollation, 5);
      break;
    case TypeId::Date: out.U8(kDateN); break;
    case TypeId::Time:
      out.U8(kTimeN);
      out.U8(uint8_t(t.Scale));
      break;
    case TypeId::DateTime2:
      out.U8(kDateTime2N);
      out.U8(uint8_t(t.Scale));
      break;
    case TypeId::DateTimeOffset:
      out.U8(kDateTimeOffsetN);
      out.U8(uint8_t(t.Scale));
      break;
    case TypeId::DateTime:
      out.U8(kDateTimeN);
      out.U8(8);
      break;
    case TypeId::SmallDateTime:
      out.U8(kDateTimeN);
      out.U8(4);
      break;
    case TypeId::UniqueIdentifier:
      out.U8(kGuid);
      out.U8(16);
      break;
    case TypeId::Xml:
      out.U8(kXml);
      out.U8(0);
      break;
    case TypeId::SqlVariant:
      out.U8(kVariant);
      // 8016 is the maximum length declared for any variant column.
      out.U32(8016);
      break;
  }
}

void WriteValue(ByteWriter& out, const SqlType& declared, const SqlType& t, const Value& v, TdsLevel level) {
  // declared is the column's own type and t is the wire form from WireTypeFor. Null is encoded by
  // layout: a zero length byte for the N types and the long types, 0xFFFF for short character and
  // binary types, and an all-ones PLP total for max types and Xml.
  bool null = v.IsNull();
  switch (t.Id) {
    case TypeId::Bit:
    case TypeId::TinyInt:
    case TypeId::SmallInt:
    case TypeId::Int:
    case TypeId::BigInt: {
      int n = t.Id == TypeId::Bit || t.Id == TypeId::TinyInt ? 1
              : t.Id == TypeId::SmallInt                     ? 2
              : t.Id == TypeId::Int                          ? 4
                                                             : 8;
      if (null) {
        out.U8(0);
        return;
      }
      // A value that is not an integer is converted to the wire type. WriteLE then keeps only the
      // low n bytes.
      Value x = v.K == Value::Kind::Int ? v : ConvertToType(v, t);
      out.U8(uint8_t(n));
      WriteLE(out, uint64_t(x.I), n);
      return;
    }
    case TypeId::Decimal:
    case TypeId::Numeric: {
      if (null) {
        out.U8(0);
        return;
      }
      // Only n - 1 of the 16 magnitude bytes are sent. For example, precision 5 gives n = 5: a
      // sign byte and 4 magnitude bytes.
      int n = DecimalBytes(t.Precision);
      bool negative;
      std::string mag = DecimalMagnitude(DecimalText(v, t.Scale), negative);
      out.U8(uint8_t(n));
      out.U8(negative ? 0 : 1);
      out.Bytes(mag.data(), n - 1);
      return;
    }
    case TypeId::Money:
    case TypeId::SmallMoney: {
      if (null) {
        out.U8(0);
        return;
      }
      bool negative;
      std::string mag = DecimalMagnitude(DecimalText(v, 4), negative);
      uint64_t u = 0;
      // Rebuilds the low 8 magnitude bytes, which are little-endian, into one unsigned integer.
      for (int k = 7; k >= 0; --k) u = (u << 8) | uint8_t(mag[k]);
      // Two's complement in unsigned arithmetic: the most negative money value has no positive twin.
      int64_t scaled = int64_t(negative ? ~u + 1 : u);
      // SmallMoney keeps the low 32 bits of scaled. Money is split high-then-low, as in
      // WriteColumnFast.
      if (t.Id == TypeId::SmallMoney) {
        out.U8(4);
        out.I32(int32_t(scaled));
      } else {
        out.U8(8);
        out.I32(int32_t(uint64_t(scaled) >> 32));
        out.U32(uint32_t(uint64_t(scaled) & 0xFFFFFFFF));
      }
      return;
    }
    case TypeId::Float:
    case TypeId::Real: {
      if (null) {
        out.U8(0);
        return;
      }
      // Real values are narrowed to float before they are sent.
      double d = v.K == Value::Kind::Real ? v.R : v.K == Value::Kind::Int ? double(v.I) : ConvertToType(v, t).R;
      if (t.Id == TypeId::Real) {
        float f = float(d);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        out.U8(4);
        out.U32(u);
      } else {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        out.U8(8);
        out.U64(u);
      }
      return;
    }
    case TypeId::Char:
    case TypeId::VarChar:
    case TypeId::NChar:
    case TypeId::NVarChar: {
      std::string bytes;
      if (!null) {
        // A value declared as a date or time type and held as text is sent as UTF-16 straight from
        // its text, without going through CharacterBytes.
        if (declared.IsDateTime() && v.K == Value::Kind::Text) bytes = Utf8ToUtf16(v.S);
        else bytes = CharacterBytes(t, v);
      }
      if (t.IsMax()) {
        if (null) out.U64(~uint64_t(0));
        else WritePlp(out, bytes);
        return;
      }
      if (null) {
        out.U16(0xFFFF);
        return;
      }
      // Over-long data is cut without an error. For example, 12 ASCII characters in NVarChar(10)
      // give 24 bytes, which are cut to 20.
      size_t limit = t.IsUnicode() ? 2 * size_t(t.Length) : size_t(t.Length);
      if (bytes.size() > limit) bytes.resize(limit);
      out.U16(uint16_t(bytes.size()));
      out.Bytes(bytes);
      return;
    }
    case TypeId::Binary:
    case TypeId::VarBinary:
    case TypeId::Timestamp: {
      std::string bytes;
      // A value that is not a blob is first converted to VarBinary(max) bytes.
      if (!null) bytes = v.K == Value::Kind::Blob ? v.S : ConvertToType(v, SqlType{TypeId::VarBinary, kMaxLength}).S;
      if (t.IsMax()) {
        if (null) out.U64(~uint64_t(0));
        else WritePlp(out, bytes);
        return;
      }
      if (null) {
        out.U16(0xFFFF);
        return;
      }
      // Timestamp is capped at 8 bytes, matching the length declared in WriteTypeInfo.
      size_t limit = t.Id == TypeId::Timestamp ? 8 : size_t(t.Length);
      if (bytes.size() > limit) bytes.resize(limit);
      out.U16(uint16_t(bytes.size()));
      out.Bytes(bytes);
      return;
    }
    case TypeId::Xml: {
      if (null) {
        out.U64(~uint64_t(0));
        return;
      }
      WritePlp(out, CharacterBytes(t, v));
      return;
    }
    case TypeId::Text:
    case TypeId::NText:
    case TypeId::Image: {
      if (null) {
        out.U8(0);
        return;
      }
      std::string bytes =
          t.Id == TypeId::Image ? (v.K == Value::Kind::Blob ? v.S : Utf8ToCp1252(v.S)) : CharacterBytes(t, v);
      out.U8(16);
      out.Bytes(std::string(16, '\xAA'));
      out.Bytes(std::string(8, '\0'));
      out.U32(uint32_t(bytes.size()));
      out.Bytes(bytes);
      return;
    }
    case TypeId::Date: {
      if (null) {
        out.U8(0);
        return;
      }
      // Date is always 3 bytes with no time part.
      out.U8(3);
      WriteDate(out, PartsOf(v));
      return;
    }
    case TypeId::Time: {
      if (null) {
        out.U8(0);
        return;
      }
      out.U8(uint8_t(TimeBytes(t.Scale)));
      WriteTime(out, PartsOf(v), t.Scale);
      return;
    }
    case TypeId::DateTime2: {
      if (null) {
        out.U8(0);
        return;
      }
      DateTimeParts p = PartsOf(v);
      // DateTime2 is the time part followed by a 3-byte date, so its length is the time width plus
      // 3.
      out.U8(uint8_t(TimeBytes(t.Scale) + 3));
      WriteTime(out, p, t.Scale);
      WriteDate(out, p);
      return;
    }
    case TypeId::DateTimeOffset: {
      if (null) {
        out.U8(0);
        return;
      }
      DateTimeParts p = PartsOf(v);
      // The wire carries the UTC time and the offset separately.
      int64_t ticks = ((p.Hour * 60LL + p.Minute) * 60 + p.Second) * 10000000LL + p.Fraction;
      int64_t days = DaysFromCivil(p.Year, p.Month, p.Day);
      ticks -= int64_t(p.OffsetMinutes) * 60 * 10000000LL;
      const int64_t perDay = 864000000000LL;
      while (ticks < 0) {
        ticks += perDay;
        --days;
      }
      while (ticks >= perDay) {
        ticks -= perDay;
        ++days;
      }
      out.U8(uint8_t(TimeBytes(t.Scale) + 5));
      WriteLE(out, uint64_t(ticks / Pow10(7 - t.Scale)), TimeBytes(t.Scale));
      WriteLE(out, uint64_t(days), 3);
      out.U16(uint16_t(int16_t(p.OffsetMinutes)));
      return;
    }
    case TypeId::DateTime:
    case TypeId::SmallDateTime: {
      if (null) {
        out.U8(0);
        return;
      }
      DateTimeParts p = PartsOf(v);
      // days counts from 1900-01-01. SmallDateTime keeps the days and the minutes of the day in 16
      // bits each and drops the seconds.
      int64_t days = DaysFromCivil(p.Year, p.Month, p.Day) - DaysFromCivil(1900, 1, 1);
      if (t.Id == TypeId::SmallDateTime) {
        out.U8(4);
        out.U16(uint16_t(days));
        out.U16(uint16_t(p.Hour * 60 + p.Minute));
      } else {
        // Fraction / 10000 turns 100 ns ticks into milliseconds, which are then rounded to 1/300
        // s; for example, .500 gives (1500 + 5) / 10 = 150.
        int64_t ms = p.Fraction / 10000;
        int64_t t300 = (p.Hour * 3600LL + p.Minute * 60 + p.Second) * 300 + (ms * 3 + 5) / 10;
        out.U8(8);
        out.I32(int32_t(days));
        out.U32(uint32_t(t300));
      }
      return;
    }
    case TypeId::UniqueIdentifier: {
      if (null) {
        out.U8(0);
        return;
      }
      std::string hex;
      for (char c : v.S)
        if (c != '-') hex.push_back(c);
      // Hyphens are dropped before the count, so any grouping works as long as exactly 32 hex
      // digits remain.
      if (hex.size() != 32)
        throw SqlError(8169, "Conversion failed when converting from a character string to uniqueidentifier.");
      uint8_t b[16];
      for (int k = 0; k < 16; ++k) b[k] = uint8_t(std::stoi(hex.substr(2 * k, 2), nullptr, 16));
      // The first 4 bytes are reversed and the next two pairs are swapped, so text
      // 00112233-4455-6677-... is sent as 33 22 11 00 55 44 77 66, followed by the last 8 bytes in
      // order.
      static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
      out.U8(16);
      for (int k = 0; k < 16; ++k) out.U8(b[order[k]]);
      return;
    }
    case TypeId::SqlVariant: WriteVariant(out, v); return;
  }
  (void)level;
}

WireTypeInfo ReadTypeInfo(ByteReader& in, TdsLevel level) {
  // Reads one type info in the layout the writers above produce. Fixed-width types have an implied
  // size, N types and short types read a 1-byte maximum, and big types read 2 bytes, where 0xFFFF
  // marks PLP. level is not read.
  WireTypeInfo info;
  info.TdsType = in.U8();
  switch (info.TdsType) {
    case kNull: info.MaxLength = 0; break;
    case kInt1:
    case kBit: info.MaxLength = 1; break;
    case kInt2: info.MaxLength = 2; break;
    case kInt4:
    case kDateTim4:
    case kFlt4:
    case kMoney4: info.MaxLength = 4; break;
    case kMoney:
    case kDateTime:
    case kFlt8:
    case kInt8: info.MaxLength = 8; break;
    case kGuid:
    case kIntN:
    case kBitN:
    case kFltN:
    case kMoneyN:
    case kDateTimeN:
    case kChar:
    case kVarChar:
    case kBinary:
    case kVarBinary: info.MaxLength = in.U8(); break;
    case kDecimal:
    case kNumeric:
    case kDecimalN:
    case kNumericN:
      info.MaxLength = in.U8();
      info.Precision = in.U8();
      info.Scale = in.U8();
      // Precision must be 1 to 38, the scale cannot exceed the precision and the byte length
      // cannot exceed 17. Anything else throws DecodeError before a value is read.
      if (info.Precision < 1 || info.Precision > 38 || info.Scale > info.Precision || info.MaxLength > 17)
        throw DecodeError("bad decimal type info");
      break;
    case kDateN: break;
    case kTimeN:
    case kDateTime2N:
    case kDateTimeOffsetN:
      info.Scale = in.U8();
      if (info.Scale > 7) throw DecodeError("bad time scale");
      break;
    case kBigVarChar:
    case kBigChar:
    case kNVarChar:
    case kNChar:
      info.MaxLength = in.U16();
      // The 5 collation bytes are skipped, so the collation sent by the peer has no effect.
      in.Skip(5);
      info.Plp = info.MaxLength == 0xFFFF;
      break;
    case kBigVarBin:
    case kBigBinary:
      info.MaxLength = in.U16();
      info.Plp = info.MaxLength == 0xFFFF;
      break;
    case kText:
    case kNText:
    case kImage:
      info.MaxLength = in.U32();
      if (info.TdsType != kImage) in.Skip(5);
      break;
    case kXml: {
      uint8_t schemaPresent = in.U8();
      if (schemaPresent) {
        // When the schema flag is set, three names follow with 1-, 1- and 2-byte counts. Each
        // count is in 2-byte units, so the bytes skipped are twice the count.
        in.Skip(in.U8() * 2);
        in.Skip(in.U8() * 2);
        in.Skip(in.U16() * 2);
      }
      info.Plp = true;
      break;
    }
    case kVariant: info.MaxLength = in.U32(); break;
    default: throw DecodeError("unknown data type 0x" + std::to_string(info.TdsType));
  }
  (void)level;
  return info;
}

SqlType SqlTypeOfWire(const WireTypeInfo& w) {
  // Turns a byte length into a type length: unit 2 halves it for UTF-16, PLP gives kMaxLength and
  // the result is at least 1. For example, NVarChar with 100 bytes gives 50 and a 0 byte length
  // gives 1.
  auto len = [&](int unit) { return w.Plp ? kMaxLength : std::max(1, int(w.MaxLength / unit)); };
  switch (w.TdsType) {
    case kNull: return {TypeId::Int};
    case kInt1: return {TypeId::TinyInt};
    case kBit:
    case kBitN: return {TypeId::Bit};
    case kInt2: return {TypeId::SmallInt};
    case kInt4: return {TypeId::Int};
    case kInt8: return {TypeId::BigInt};
    case kIntN:
      // Lengths 1, 2 and 4 choose TinyInt, SmallInt and Int; any other length becomes BigInt.
      return {w.MaxLength == 1   ? TypeId::TinyInt
              : w.MaxLength == 2 ? TypeId::SmallInt
              : w.MaxLength == 4 ? TypeId::Int
                                 : TypeId::BigInt};
    case kFlt4: return {TypeId::Real};
    case kFlt8: return {TypeId::Float};
    case kFltN: return {w.MaxLength == 4 ? TypeId::Real : TypeId::Float};
    case kMoney: return {TypeId::Money};
    case kMoney4: return {TypeId::SmallMoney};
    case kMoneyN: return {w.MaxLength == 4 ? TypeId::SmallMoney : TypeId::Money};
    case kDateTime: return {TypeId::DateTime};
    case kDateTim4: return {TypeId::SmallDateTime};
    case kDateTimeN: return {w.MaxLength == 4 ? TypeId::SmallDateTime : TypeId::DateTime};
    case kDecimal:
    case kDecimalN: return {TypeId::Decimal, 0, w.Precision, w.Scale};
    case kNumeric:
    case kNumericN: return {TypeId::Numeric, 0, w.Precision, w.Scale};
    case kGuid: return {TypeId::UniqueIdentifier};
    case kDateN: return {TypeId::Date};
    case kTimeN: return {TypeId::Time, 0, 0, w.Scale};
    case kDateTime2N: return {TypeId::DateTime2, 0, 0, w.Scale};
    case kDateTimeOffsetN: return {TypeId::DateTimeOffset, 0, 0, w.Scale};
    case kChar:
    case kBigChar: return {TypeId::Char, len(1)};
    case kVarChar:
    case kBigVarChar: return {TypeId::VarChar, len(1)};
    case kNChar: return {TypeId::NChar, len(2)};
    case kNVarChar: return {TypeId::NVarChar, len(2)};
    case kBinary:
    case kBigBinary: return {TypeId::Binary, len(1)};
    case kVarBinary:
    case kBigVarBin: return {TypeId::VarBinary, len(1)};
    case kText: return {TypeId::Text};
    case kNText: return {TypeId::NText};
    case kImage: return {TypeId::Image};
    case kXml: return {TypeId::Xml};
    case kVariant: return {TypeId::SqlVariant};
    // Any code not listed, like kNull, maps to Int.
    default: return {TypeId::Int};
  }
}

namespace {

std::string ReadPlp(ByteReader& in, bool& null) {
  // An all-ones total means null. The total ~0 - 1 is exempt from the bounds check, and any other
  // total larger than the remaining bytes is rejected. Chunks are then appended until a
  // zero-length chunk.
  uint64_t total = in.U64();
  null = total == ~uint64_t(0);
  std::string data;
  if (null) return data;
  if (total != ~uint64_t(0) - 1 && total > in.Remaining()) throw DecodeError("PLP length beyond the message");
  for (;;) {
    uint32_t n = in.U32();
    if (n == 0) break;
    data.append(in.Bytes(n));
  }
  return data;
}

Value DecimalValue(std::string_view mag, bool negative, int scale) {
  // Builds the little-endian magnitude into 128 bits, then into decimal digits. For example, 1250
  // at scale 2 becomes "12.50", and 5 at scale 3 is padded to "0005", which becomes "0.005".
  unsigned __int128 v = 0;
  for (int k = int(mag.size()) - 1; k >= 0; --k) v = (v << 8) | uint8_t(mag[k]);
  std::string digits;
  do {
    digits.insert(digits.begin(), char('0' + int(v % 10)));
    v /= 10;
  } while (v != 0);
  if (int(digits.size()) <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string text = (negative ? "-" : "") + digits.substr(0, digits.size() - scale);
  if (scale > 0) text += "." + digits.substr(digits.size() - scale);
  return ConvertToType(Value::String(text), SqlType{TypeId::Decimal, 0, 38, scale});
}

Value DateValue(int64_t days, int64_t ticks, int offsetMinutes, const SqlType& t) {
  // ticks are 100 ns units within the day. The hour is reduced modulo 24, and the result is
  // formatted as text for the type t.
  DateTimeParts p;
  CivilFromDays(days, p.Year, p.Month, p.Day);
  p.Fraction = ticks % 10000000;
  int64_t s = ticks / 10000000;
  p.Second = int(s % 60);
  p.Minute = int(s / 60 % 60);
  p.Hour = int(s / 3600 % 24);
  p.OffsetMinutes = offsetMinutes;
  p.HasDate = p.HasTime = true;
  return Value::String(FormatDateTime(p, t));
}

}  // namespace

Value ReadValue(ByteReader& in, const WireTypeInfo& w) {
  // Reads one value in the layout described by a WireTypeInfo from ReadTypeInfo. Nulls come back
  // as Value::Null, integers as Integer, floats as Double, binary as Bytes and all other types as
  // String text.
  SqlType t = SqlTypeOfWire(w);
  switch (w.TdsType) {
    case kNull: return Value::Null();
    case kInt1:
    case kBit:
    case kInt2:
    case kInt4:
    case kInt8:
    case kIntN:
    case kBitN: {
      // Fixed-width codes take their size from the MaxLength that ReadTypeInfo implied, while N
      // codes read a length byte where 0 means null.
      int n = w.TdsType == kIntN || w.TdsType == kBitN ? in.U8() : int(w.MaxLength);
      if (n == 0) return Value::Null();
      if (n != 1 && n != 2 && n != 4 && n != 8) throw DecodeError("bad integer length");
      uint64_t u = ReadLE(in, n);
      // A 1-byte value is read as unsigned, so TinyInt spans 0 to 255. Wider values are
      // sign-extended from their width.
      int64_t v = n == 1   ? int64_t(uint8_t(u))
                  : n == 2 ? int64_t(int16_t(u))
                  : n == 4 ? int64_t(int32_t(u))
                           : int64_t(u);
      if (t.Id == TypeId::Bit) v = v != 0;
      return Value::Integer(v);
    }
    case kFlt4:
    case kFlt8:
    case kFltN: {
      int n = w.TdsType == kFltN ? in.U8() : int(w.MaxLength);
      if (n == 0) return Value::Null();
      if (n == 4) {
        uint32_t u = uint32_t(ReadLE(in, 4));
        float f;
        std::memcpy(&f, &u, 4);
        return Value::Double(f);
      }
      if (n == 8) {
        uint64_t u = ReadLE(in, 8);
        double d;
        std::memcpy(&d, &u, 8);
        return Value::Double(d);
      }
      throw DecodeError("bad float length");
    }
    case kMoney:
    case kMoney4:
    case kMoneyN: {
      int n = w.TdsType == kMoneyN ? in.U8() : int(w.MaxLength);
      if (n == 0) return Value::Null();
      int64_t scaled;
      // Reads the money layout WriteValue uses: high 32 bits first, then low 32 bits. The scaled
      // value goes through decimal text at scale 4 and is then converted to Money or SmallMoney.
      if (n == 4) scaled = int32_t(ReadLE(in, 4));
      else if (n == 8) {
        uint64_t hi = ReadLE(in, 4);
        uint64_t lo = ReadLE(in, 4);
        scaled = int64_t((hi << 32) | lo);
      } else throw DecodeError("bad money length");
      bool neg = scaled < 0;
      uint64_t mag = neg ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
      std::string bytes;
      for (int k = 0; k < 8; ++k) bytes.push_back(char(uint8_t(mag >> (8 * k))));
      Value d = DecimalValue(bytes, neg, 4);
      return ConvertToType(d, t);
    }
    case kDecimal:
    case kNumeric:
    case kDecimalN:
    case kNumericN: {
      int n = in.U8();
      if (n == 0) return Value::Null();
      // Any length from 2 to 17 is accepted: one sign byte and 1 to 16 magnitude bytes. A zero
      // sign byte means negative.
      if (n < 2 || n > 17) throw DecodeError("bad decimal length");
      bool positive = in.U8() != 0;
      Value d = DecimalValue(in.Bytes(n - 1), !positive, w.Scale);
      return d;
    }
    case kDateTime:
    case kDateTim4:
    case kDateTimeN: {
      int n = w.TdsType == kDateTimeN ? in.U8() : int(w.MaxLength);
      if (n == 0) return Value::Null();
      int64_t base = DaysFromCivil(1900, 1, 1);
      if (n == 4) {
        uint16_t days = in.U16(), minutes = in.U16();
        if (minutes >= 1440) throw DecodeError("bad smalldatetime");
        // Minutes are turned into ticks with 60 * 10^7 per minute. Any value of 1440 or more is
        // rejected.
        return DateValue(base + days, minutes * 600000000LL, 0, {TypeId::SmallDateTime});
      }
      if (n != 8) throw DecodeError("bad datetime length");
      int32_t days = int32_t(in.U32());
      uint32_t t300 = in.U32();
      if (t300 >= 300u * 86400u) throw DecodeError("bad datetime");
      // Turns 1/300 s into milliseconds with rounding: 1/300 gives 3 ms and 2/300 gives 6 plus 1,
      // that is 7 ms.
      int64_t ms = (t300 % 300) * 10 / 3 + ((t300 % 300) * 10 % 3 >= 2 ? 1 : 0);
      return DateValue(base + days, int64_t(t300 / 300) * 10000000 + ms * 10000, 0, {TypeId::DateTime});
    }
    case kGuid: {
      int n = in.U8();
      if (n == 0) return Value::Null();
      if (n != 16) throw DecodeError("bad guid length");
      return ConvertToType(Value::Bytes(std::string(in.Bytes(16))), t);
    }
    case kDateN: {
      int n = in.U8();
      if (n == 0) return Value::Null();
      if (n != 3) throw DecodeError("bad date length");
      // The 3 date bytes go to CivilFromDays unchanged, mirroring WriteDate's use of
      // DaysFromCivil.
      return DateValue(int64_t(ReadLE(in, 3)), 0, 0, t);
    }
    case kTimeN:
    case kDateTime2N:
    case kDateTimeOffsetN: {
      int n = in.U8();
      if (n == 0) return Value::Null();
      int tb = TimeBytes(w.Scale);
      // The expected length is the time width, plus 3 date bytes for DateTime2 and 5 bytes for
      // DateTimeOffset. ticks are scaled back to 100 ns units, and a value of one full day or more
      // is rejected.
      int expect = tb + (w.TdsType == kTimeN ? 0 : w.TdsType == kDateTime2N ? 3 : 5);
      if (n != expect) throw DecodeError("bad time length");
      int64_t ticks = int64_t(ReadLE(in, tb)) * Pow10(7 - w.Scale);
      if (ticks >= 864000000000LL) throw DecodeError("bad time");
      // A time on its own is given 1900-01-01 as its date.
      if (w.TdsType == kTimeN) return DateValue(DaysFromCivil(1900, 1, 1), ticks, 0, t);
      int64_t days = int64_t(ReadLE(in, 3));
      if (w.TdsType == kDateTime2N) return DateValue(days, ticks, 0, t);
      int16_t offset = int16_t(in.U16());
      if (offset < -840 || offset > 840) throw DecodeError("bad offset");
      // The wire holds UTC, so the offset is added back to get local time. For example, 23:00 with
      // +120 minutes becomes 01:00 on the next day.
      ticks += int64_t(offset) * 60 * 10000000LL;
      const int64_t perDay = 864000000000LL;
      while (ticks < 0) {
        ticks += perDay;
        --days;
      }
      while (ticks >= perDay) {
        ticks -= perDay;
        ++days;
      }
      return DateValue(days, ticks, offset, t);
    }
    case kChar:
    case kVarChar:
    case kBinary:
    case kVarBinary: {
      int n = in.U8();
      // Short types use a 1-byte length, and 0xFF means null.
      if (n == 0xFF) return Value::Null();
      std::string_view b = in.Bytes(n);
      if (t.IsBinary()) return Value::Bytes(std::string(b));
      return Value::String(Cp1252ToUtf8(b));
    }
    case kBigVarChar:
    case kBigChar:
    case kNVarChar:
    case kNChar:
    case kBigVarBin:
    case kBigBinary:
    case kXml: {
      std::string bytes;
      if (w.Plp) {
        bool null;
        bytes = ReadPlp(in, null);
        if (null) return Value::Null();
      } else {
        uint16_t n = in.U16();
        if (n == 0xFFFF) return Value::Null();
        bytes = std::string(in.Bytes(n));
      }
      // Binary bytes are kept raw. Unicode text goes from UTF-16 to UTF-8, and other text from
      // CP1252 to UTF-8.
      if (t.IsBinary()) return Value::Bytes(std::move(bytes));
      if (t.IsUnicode()) return Value::String(Utf16ToUtf8(bytes));
      return Value::String(Cp1252ToUtf8(bytes));
    }
    case kText:
    case kNText:
    case kImage: {
      // The first byte is the text-pointer length, where 0 means null. The pointer and the 8 bytes
      // after it are skipped, then a 4-byte data length is read.
      int ptr = in.U8();
      if (ptr == 0) return Value::Null();
      in.Skip(ptr);
      in.Skip(8);
      uint32_t n = in.U32();
      std::string bytes(in.Bytes(n));
      if (w.TdsType == kImage) return Value::Bytes(std::move(bytes));
      if (w.TdsType == kNText) return Value::String(Utf16ToUtf8(bytes));
      return Value::String(Cp1252ToUtf8(bytes));
    }
    case kVariant: {
      // Inside the variant body come the base type, the count of property bytes and the
      // properties. Character properties list the 5 collation bytes before the 2-byte maximum
      // length, the reverse of a column's type info.
      uint32_t n = in.U32();
      if (n == 0) return Value::Null();
      std::string_view body = in.Bytes(n);
      ByteReader r(body);
      uint8_t base = r.U8();
      uint8_t props = r.U8();
      WireTypeInfo inner;
      inner.TdsType = base;
      ByteReader pr(r.Bytes(props));
      switch (base) {
        case kDecimalN:
        case kNumericN:
          inner.Precision = pr.U8();
          inner.Scale = pr.U8();
          break;
        case kTimeN:
        case kDateTime2N:
        case kDateTimeOffsetN: inner.Scale = pr.U8(); break;
        case kBigVarChar:
        case kBigChar:
        case kNVarChar:
        case kNChar:
          pr.Skip(5);
          inner.MaxLength = pr.U16();
          break;
        case kBigVarBin:
        case kBigBinary: inner.MaxLength = pr.U16(); break;
        default: break;
      }
      // Everything after the properties is the value's data.
      std::string rest(r.Bytes(r.Remaining()));
      // Re-frame the data the way a plain column of the base type would carry it.
      std::string framed;
      ByteWriter fw(framed);
      // Fixed-width codes get MaxLength set to the data size, big types get a 2-byte length
      // prefix, and every other code gets a 1-byte prefix. For example, an Int4 variant's 4 data
      // bytes are read as a plain Int4.
      switch (base) {
        case kInt1:
        case kBit:
        case kInt2:
        case kInt4:
        case kInt8:
        case kFlt4:
        case kFlt8:
        case kMoney:
        case kMoney4:
        case kDateTime:
        case kDateTim4:
          inner.MaxLength = uint32_t(rest.size());
          fw.Bytes(rest);
          break;
        case kBigVarChar:
        case kBigChar:
        case kNVarChar:
        case kNChar:
        case kBigVarBin:
        case kBigBinary:
          fw.U16(uint16_t(rest.size()));
          fw.Bytes(rest);
          break;
        default:
          fw.U8(uint8_t(rest.size()));
          fw.Bytes(rest);
          break;
      }
      ByteReader fr(framed);
      // The recursive call decodes the re-framed data as if it were a plain column of the base
      // type.
      return ReadValue(fr, inner);
    }
    default: throw DecodeError("unknown data type");
  }
}

}  // namespace tds
