// Response tokens.
#include "TdsTokenWriter.h"

#include "TdsLogin.h"

namespace tds {

void TokenWriter::LoginAck(const std::string& programName) {
  // The body is built in a separate string so that its 2-byte length can be written before it. The
  // interface and version fields use the big-endian writers, while the length uses the plain U16.
  std::string body;
  ByteWriter b(body);
  b.U8(1);  // SQL interface
  b.U32BE(LoginAckVersion(level_));
  b.BVarchar(programName);
  b.U8(15);
  b.U8(0);
  b.U16BE(2000);  // 15.0.2000
  w_.U8(kTokenLoginAck);
  w_.U16(uint16_t(body.size()));
  w_.Bytes(body);
}

void TokenWriter::EnvChange(::tds::EnvChange kind, const std::string& newValue, const std::string& oldValue) {
  // Uses the same body-first scheme as LoginAck. Both values carry a one-byte length prefix.
  std::string body;
  ByteWriter b(body);
  b.U8(uint8_t(kind));
  b.BVarchar(newValue);
  b.BVarchar(oldValue);
  w_.U8(kTokenEnvChange);
  w_.U16(uint16_t(body.size()));
  w_.Bytes(body);
}

void TokenWriter::CollationChange() {
  w_.U8(kTokenEnvChange);
  // Length 8 is the type byte, one length byte, the 5 collation bytes and a zero length byte for
  // the empty old value.
  w_.U16(1 + 1 + 5 + 1);
  w_.U8(7);
  w_.U8(5);
  w_.Bytes(kDefaultCollation, 5);
  w_.U8(0);
}

void TokenWriter::TransactionChange(::tds::EnvChange kind, uint64_t descriptor) {
  // Below level 72 nothing is written, not even an empty token.
  if (level_ < 72) return;
  w_.U8(kTokenEnvChange);
  // Length 11 is the type byte, two length bytes and one 8-byte descriptor. BeginTransaction puts
  // the descriptor in the new-value slot and leaves the old value empty; every other kind puts it
  // in the old-value slot instead.
  w_.U16(1 + 1 + 8 + 1);
  w_.U8(uint8_t(kind));
  if (kind == ::tds::EnvChange::BeginTransaction) {
    w_.U8(8);
    w_.U64(descriptor);
    w_.U8(0);
  } else {
    w_.U8(0);
    w_.U8(8);
    w_.U64(descriptor);
  }
}

void TokenWriter::Message(bool error, int number, int state, int severity, const std::string& text, int line) {
  std::string body;
  ByteWriter b(body);
  // The text has a 2-byte length prefix, and the server name and the empty procedure name have
  // 1-byte prefixes. The line number takes 4 bytes from level 72 and 2 bytes below that.
  b.I32(number);
  b.U8(uint8_t(state));
  b.U8(uint8_t(severity));
  b.UsVarchar(text);
  b.BVarchar("QUILLMOOR-TDS");
  b.BVarchar("");
  if (level_ >= 72) b.I32(line);
  else b.U16(uint16_t(line));
  w_.U8(error ? kTokenError : kTokenInfo);
  w_.U16(uint16_t(body.size()));
  w_.Bytes(body);
}

void TokenWriter::Done(uint8_t token, uint16_t status, uint16_t command, int64_t count) {
  w_.U8(token);
  w_.U16(status);
  w_.U16(command);
  // From level 72 the count is 8 bytes; below that it is cut to 32 bits, so any count above
  // INT32_MAX wraps.
  if (level_ >= 72) w_.I64(count);
  else w_.I32(int32_t(count));
}

// wireTypes is indexed in step with columns and needs one entry per column. The user type comes
// from the declared column type, while the type info comes from the wire type.
void TokenWriter::ColMetadata(const std::vector<ResultColumn>& columns, const std::vector<SqlType>& wireTypes) {
  w_.U8(kTokenColMetadata);
  w_.U16(uint16_t(columns.size()));
  for (size_t k = 0; k < columns.size(); ++k) {
    const SqlType& wire = wireTypes[k];
    if (level_ >= 72) w_.U32(UserTypeOf(columns[k].Type));
    else w_.U16(uint16_t(UserTypeOf(columns[k].Type)));
    // Every column carries 0x0008. A nullable column adds 0x0001 and an identity column adds
    // 0x0010.
    uint16_t flags = 0x0008;  // updatable: unknown
    if (columns[k].Nullable) flags |= 0x0001;
    if (columns[k].Identity) flags |= 0x0010;
    w_.U16(flags);
    WriteTypeInfo(w_, wire, level_);
    if (wire.Id == TypeId::Text || wire.Id == TypeId::NText || wire.Id == TypeId::Image) {
      // The table name of a text column: none.
      if (level_ >= 72) w_.U8(0);
      else w_.U16(0);
    }
    w_.BVarchar(columns[k].Name);
  }
}

void TokenWriter::ReturnStatus(int32_t status) {
  w_.U8(kTokenReturnStatus);
  w_.I32(status);
}

void TokenWriter::ReturnValue(uint16_t ordinal, const std::string& name, const SqlType& type, const Value& value) {
  // Built aside first: a value that fails to encode must not leave half a token behind.
  std::string token;
  ByteWriter t(token);
  // The user type is taken from the declared type, the type info from WireTypeFor's result, and
  // WriteValue receives both. The status byte 1 and the flags 0x0001 are the same for every output
  // parameter.
  SqlType wire = WireTypeFor(type, level_);
  t.U8(kTokenReturnValue);
  t.U16(ordinal);
  t.BVarchar(name);
  t.U8(1);  // output parameter
  if (level_ >= 72) t.U32(UserTypeOf(type));
  else t.U16(uint16_t(UserTypeOf(type)));
  t.U16(0x0001);
  WriteTypeInfo(t, wire, level_);
  WriteValue(t, type, wire, value, level_);
  w_.Bytes(token);
}

}  // namespace tds
