// Every type survives the trip through its wire form unchanged, at every protocol level that
// carries it natively.
#include <gtest/gtest.h>

#include "SqlTypes.h"
#include "TdsTypeCodec.h"

namespace tds {
namespace {

// Writes the wire type info and then the value into one buffer, and reads both back. WireTypeFor
// may choose a different wire type for the level, so WriteValue is given both the declared and the
// wire type, while ReadValue works from the decoded info alone.
Value RoundTrip(const SqlType& type, const Value& stored, TdsLevel level) {
  std::string bytes;
  ByteWriter w(bytes);
  SqlType wire = WireTypeFor(type, level);
  WriteTypeInfo(w, wire, level);
  WriteValue(w, type, wire, stored, level);
  ByteReader r(bytes);
  WireTypeInfo info = ReadTypeInfo(r, level);
  Value back = ReadValue(r, info);
  // The reader must use exactly the bytes written, so a length that is written and read
  // differently fails even when the value itself matches.
  EXPECT_TRUE(r.AtEnd());
  return back;
}

TEST(TdsTypeCodec, ValuesSurviveTheWire) {
  struct Case {
    const char* Type;
    std::string Text;
  };
  // The rows hold each type's range ends, multibyte UTF-8, a 100000-character (max) string and an
  // empty string.
  const Case cases[] = {
      {"int", "-2147483648"},
      {"bigint", "9223372036854775807"},
      {"tinyint", "255"},
      {"bit", "1"},
      {"decimal(38,0)", "-99999999999999999999999999999999999999"},
      {"numeric(20,6)", "12345678901234.567891"},
      {"decimal(5,2)", "0.01"},
      {"money", "922337203685477.5807"},
      {"money", "-922337203685477.5808"},
      {"smallmoney", "-214748.3648"},
      {"float", "1.7976931348623157e308"},
      {"real", "3.25"},
      {"datetime", "1753-01-01 00:00:00.000"},
      {"datetime", "9999-12-31 23:59:59.997"},
      {"datetime", "2024-01-01 10:00:00.003"},
      {"smalldatetime", "2079-06-06 23:59:00"},
      {"date", "0001-01-01"},
      {"date", "9999-12-31"},
      {"time(7)", "23:59:59.9999999"},
      {"time(0)", "00:00:00"},
      {"datetime2(7)", "0001-01-01 00:00:00.0000000"},
      {"datetime2(7)", "9999-12-31 23:59:59.9999999"},
      {"datetimeoffset(7)", "2024-03-05 01:30:00.1234567 -08:00"},
      {"datetimeoffset(2)", "0001-01-01 00:00:00.00 -14:00"},
      {"uniqueidentifier", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
      {"nvarchar(10)", "h\xC3\xA9 \xF0\x9F\x98\x80"},
      {"nvarchar(max)", std::string(100000, 'x') + "\xE2\x98\x83"},
      {"varchar(20)", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"char(4)", "ab  "},
      {"nvarchar(5)", ""},
      {"xml", "<a>\xE2\x98\x83</a>"},
      {"text", "long text"},
      {"ntext", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SqlType t = *ParseSqlTypeText(c.Type);
    Value stored = ConvertToType(Value::String(c.Text), t);
    // Only levels 73 and 74 are checked here, because at those levels every listed type travels in
    // its own native form.
    for (TdsLevel level : {73, 74}) {
      Value back = RoundTrip(t, stored, level);
      // The decoded value is stored again in the column type, so it is compared in the same form
      // as the original.
      Value reStored = ConvertToType(back, t);
      // Exact numerics are compared as decimal text at their scale, or at four places for money
      // and smallmoney; floats are compared as doubles; the rest as strings.
      if (t.IsExactNumeric())
        EXPECT_EQ(
            DecimalText(reStored,
                        t.Id == TypeId::Money || t.Id == TypeId::SmallMoney ? 4 : t.Scale),
            DecimalText(stored, t.Id == TypeId::Money || t.Id == TypeId::SmallMoney ? 4 : t.Scale))
            << c.Type << " " << c.Text;
      else if (stored.K == Value::Kind::Real)
        EXPECT_EQ(reStored.R, stored.R) << c.Type;
      else
        EXPECT_EQ(reStored.S, stored.S) << c.Type << " " << c.Text << " level " << level;
      // NULL must also come back as NULL for every type at every level.
      EXPECT_TRUE(RoundTrip(t, Value::Null(), level).IsNull()) << c.Type;
    }
  }
}

TEST(TdsTypeCodec, BinaryAndOlderLevels) {
  SqlType vb = *ParseSqlTypeText("varbinary(max)");
  // 3 MiB whose bytes follow k*7 modulo 256, so they vary and include zero bytes.
  std::string bytes(3 * 1024 * 1024, '\0');
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = char(k * 7);
  EXPECT_EQ(RoundTrip(vb, Value::Bytes(bytes), 74).S, bytes);
  EXPECT_EQ(RoundTrip(vb, Value::Bytes(""), 74).S, "");
  // An empty binary value stays empty and does not turn into NULL.
  EXPECT_FALSE(RoundTrip(vb, Value::Bytes(""), 74).IsNull());
  // TDS 7.1 has no PLP: (max) types travel as image/ntext; 7.2 gets dates as text.
  EXPECT_EQ(RoundTrip(vb, Value::Bytes("abc"), 71).S, "abc");
  SqlType nv = *ParseSqlTypeText("nvarchar(max)");
  EXPECT_EQ(RoundTrip(nv, Value::String("\xF0\x9F\x98\x80"), 71).S, "\xF0\x9F\x98\x80");
  SqlType dto = *ParseSqlTypeText("datetimeoffset(7)");
  EXPECT_EQ(RoundTrip(dto, Value::String("2024-03-05 01:30:00.1234567 -08:00"), 72).S,
            "2024-03-05 01:30:00.1234567 -08:00");
}

TEST(TdsTypeCodec, RejectsMalformedInput) {
  // The length is passed explicitly because several inputs contain zero bytes that would end a
  // plain string literal.
  const std::string inputs[] = {
      std::string("\x26\x03\x03\x01\x02\x03", 6),  // INTN of length 3
      std::string("\x6A\x11\x27\x02\x05\x01", 6),  // decimal precision 39
      std::string("\xE7\x10\x00", 3),              // truncated collation
      std::string("\xA5\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x10\x00\x00\x00",
                  15),         // PLP longer than the data
      std::string("\x99", 1),  // unknown type
  };
  for (const auto& in : inputs) {
    ByteReader r(in);
    // The error may come from either the type info or the value, so both reads are inside the
    // check.
    EXPECT_THROW(
        {
          WireTypeInfo info = ReadTypeInfo(r, 74);
          ReadValue(r, info);
        },
        DecodeError);
  }
}

}  // namespace
}  // namespace tds
