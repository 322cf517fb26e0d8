// The first exchanges of a connection: PRELOGIN (version and encryption) and LOGIN7 (client
// version, packet size, user, password, database), plus the server's answers to them.
#pragma once

#include <cstdint>
#include <string>

namespace tds {

struct PreLoginRequest {
  uint8_t Encryption = 2;  // 0 off, 1 on, 2 not supported, 3 required
  bool HasEncryption = false;
};

// Throws DecodeError on malformed options.
PreLoginRequest ParsePreLogin(const std::string& payload);
// The server's PRELOGIN answer: version 15.0.2000, no encryption, no MARS.
std::string BuildPreLoginResponse();

struct Login7 {
  uint32_t TdsVersion = 0;
  uint32_t PacketSize = 0;
  std::string HostName, UserName, Password, AppName, ServerName, Language, Database;
  bool ReadOnlyIntent = false;
  // fODBC: the client asks for ODBC's session defaults (unlimited TEXTSIZE among them).
  bool OdbcDefaults = false;
};

// Throws DecodeError on malformed or truncated requests.
Login7 ParseLogin7(const std::string& payload);
// The protocol level (71..74) both sides use for a client's TDS version.
int NegotiatedLevel(uint32_t clientVersion);
// The version word the LOGINACK carries for a level.
uint32_t LoginAckVersion(int level);

}  // namespace tds
