// PRELOGIN and LOGIN7 parsing.
#include "TdsLogin.h"

#include "TdsBytes.h"

namespace tds {

// Walks the option table of 5-byte entries (token, big-endian offset, big-endian length) until the
// 0xFF terminator. Offsets count from the start of the payload. Only token 1 is read, and only its
// first data byte. A table with 64 entries and no terminator is rejected.
PreLoginRequest ParsePreLogin(const std::string& payload) {
  PreLoginRequest r;
  ByteReader in(payload);
  for (int guard = 0; guard < 64; ++guard) {
    uint8_t token = in.U8();
    if (token == 0xFF) return r;
    uint16_t offset = in.U16BE();
    uint16_t length = in.U16BE();
    // The sum is taken in size_t, so offset 0xFFFF with length 2 gives 65537 and is refused
    // instead of wrapping to a small 16-bit value.
    if (size_t(offset) + length > payload.size()) throw DecodeError("prelogin option beyond the packet");
    if (token == 1 && length >= 1) {
      r.Encryption = static_cast<uint8_t>(payload[offset]);
      r.HasEncryption = true;
    }
  }
  throw DecodeError("too many prelogin options");
}

std::string BuildPreLoginResponse() {
  std::string out;
  ByteWriter w(out);
  // VERSION, ENCRYPTION, INSTOPT, THREADID, MARS, terminator: 5 * 5 + 1 = 26 bytes of headers.
  const uint16_t base = 26;
  // Option data is laid out right after the headers: version at 26..31, encryption at 32, instance
  // at 33, and MARS at 34.
  w.U8(0);
  w.U16BE(base);
  w.U16BE(6);
  w.U8(1);
  w.U16BE(base + 6);
  w.U16BE(1);
  w.U8(2);
  w.U16BE(base + 7);
  w.U16BE(1);
  w.U8(3);
  w.U16BE(base + 8);
  // This option has zero length and so shares offset 34 with the MARS byte that follows.
  w.U16BE(0);
  w.U8(4);
  w.U16BE(base + 8);
  w.U16BE(1);
  w.U8(0xFF);
  // The version data is the major byte, the minor byte, a big-endian 16-bit build and a 16-bit
  // sub-build.
  w.U8(15);
  w.U8(0);
  w.U16BE(2000);
  w.U16BE(0);  // 15.0.2000.0
  w.U8(2);     // encryption not supported
  w.U8(0);     // instance matched
  w.U8(0);     // MARS off
  return out;
}

Login7 ParseLogin7(const std::string& payload) {
  ByteReader in(payload);
  Login7 l;
  uint32_t length = in.U32();
  // The minimum of 88 bytes is the 36 fixed bytes read below plus 13 four-byte offset/length
  // entries.
  if (length > payload.size() || length < 36 + 13 * 4) throw DecodeError("bad LOGIN7 length");
  l.TdsVersion = in.U32();
  l.PacketSize = in.U32();
  in.Skip(4 + 4 + 4);  // client program version, process id, connection id
  in.U8();             // option flags 1
  l.OdbcDefaults = (in.U8() & 0x02) != 0;
  uint8_t typeFlags = in.U8();
  l.ReadOnlyIntent = (typeFlags & 0x20) != 0;
  in.U8();         // option flags 3
  in.Skip(4 + 4);  // time zone, LCID
  // Each call consumes one offset/count pair even when the target is null, so the calls must
  // follow the wire order. A count is in UTF-16 units, so offset 94 with 5 chars needs bytes
  // 94..103 inside length.
  auto field = [&](std::string* target, bool password) {
    uint16_t offset = in.U16();
    uint16_t chars = in.U16();
    if (!target) return;
    size_t bytes = size_t(chars) * 2;
    if (size_t(offset) + bytes > length) throw DecodeError("LOGIN7 field beyond the request");
    std::string raw = payload.substr(offset, bytes);
    if (password)
      for (auto& c : raw) {
        // Each byte is XORed with 0xA5 and then its nibbles are swapped. For example, 0xB3 becomes
        // 0x16, which becomes 0x61.
        auto b = static_cast<uint8_t>(c) ^ 0xA5;
        c = static_cast<char>(((b & 0x0F) << 4) | (b >> 4));
      }
    *target = Utf16ToUtf8(raw);
  };
  field(&l.HostName, false);
  field(&l.UserName, false);
  field(&l.Password, true);
  field(&l.AppName, false);
  field(&l.ServerName, false);
  field(nullptr, false);  // extension
  field(nullptr, false);  // client interface name
  field(&l.Language, false);
  field(&l.Database, false);
  return l;
}

// Only the top byte decides. 0x72xxxxxx gives 72, any top byte above 0x74 is capped at 74, and
// unknown lower values fall back to 71.
int NegotiatedLevel(uint32_t v) {
  // The client's version arrives little-endian: 0x74000004 is TDS 7.4.
  uint8_t major = uint8_t(v >> 24);
  if (major == 0x70 || major == 0x71 || (v == 0x00000071)) return 71;
  if (major == 0x72) return 72;
  if (major == 0x73) return 73;
  if (major >= 0x74) return 74;
  return 71;
}

uint32_t LoginAckVersion(int level) {
  switch (level) {
    case 71: return 0x71000001;
    case 72: return 0x72090002;
    case 73: return 0x730B0003;
    // Level 74 and every unlisted level both report the 7.4 word.
    default: return 0x74000004;
  }
}

}  // namespace tds
