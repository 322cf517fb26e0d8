// Host-key trust of the SSH tunnel: known-hosts file, question, headless setting.
#include "database/USSHHostKeys.h"

#include <nettle/base64.h>

#include <cstdlib>
#include <memory>

#include "platform/UIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UUserFolders.h"

namespace {

// Lets std::unique_ptr free libssh keys with ssh_key_free, so the server key is released on every
// way out of VerifyServerHostKey, including each throw.
struct TKeyDeleter {
  void operator()(ssh_key key) const { ssh_key_free(key); }
};
using TKeyPtr = std::unique_ptr<std::remove_pointer_t<ssh_key>, TKeyDeleter>;

// Sizes the buffer with nettle's upper bound for the input length, then shrinks it to the byte
// count actually decoded; malformed input or bad padding gives an empty string, which TBlobReader
// then refuses at its first field.
std::string Base64Decode(const std::string& text) {
  std::string bytes(BASE64_DECODE_LENGTH(text.size()), '\0');
  base64_decode_ctx context;
  base64_decode_init(&context);
  size_t length = bytes.size();
  if (!base64_decode_update(&context, &length, reinterpret_cast<uint8_t*>(bytes.data()),
                            text.size(), text.data()) ||
      !base64_decode_final(&context))
    return {};
  bytes.resize(length);
  return bytes;
}

// Reads the length-prefixed fields of an SSH public key blob.
class TBlobReader {
 public:
  // Holds a reference to the blob, so the string must outlive the reader; in KeyBits both are
  // locals of the same scope.
  explicit TBlobReader(const std::string& blob) : FBlob(blob) {}
  // Each field is a 4-byte big-endian length followed by that many bytes; e.g. 00 00 00 07 then
  // "ssh-rsa" yields a 7-byte field and moves the position on by 11. A cut-short prefix or a
  // length past the end returns false and leaves field untouched.
  bool Next(std::string& field) {
    if (FPos + 4 > FBlob.size()) return false;
    size_t length = 0;
    for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<uint8_t>(FBlob[FPos + i]);
    FPos += 4;
    // Compared with the bytes remaining rather than FPos + length, so a huge length cannot wrap
    // the sum around.
    if (length > FBlob.size() - FPos) return false;
    field = FBlob.substr(FPos, length);
    FPos += length;
    return true;
  }

 private:
  const std::string& FBlob;
  size_t FPos = 0;
};

// Significant bits of an unsigned big-endian number (an SSH mpint).
int NumberBits(const std::string& number) {
  // Leading zero bytes are skipped (an mpint carries one when its top bit is set); an empty or
  // all-zero number has 0 bits.
  size_t first = number.find_first_not_of('\0');
  if (first == std::string::npos) return 0;
  int bits = static_cast<int>(number.size() - first) * 8;
  // Takes one bit off for each leading zero bit of the first nonzero byte; e.g. a 257-byte modulus
  // starting 00 C3 gives 256 * 8 = 2048, while a first nonzero byte 0x3F would give 2046.
  for (uint8_t top = static_cast<uint8_t>(number[first]); (top & 0x80) == 0; top <<= 1) --bits;
  return bits;
}

// The size of the key's modulus (RSA), prime (DSA) or curve.
int KeyBits(ssh_key key) {
  // Curve keys have a size fixed by their type, so only the remaining types need their public blob
  // parsed.
  switch (ssh_key_type(key)) {
    case SSH_KEYTYPE_ED25519:
    case SSH_KEYTYPE_ED25519_CERT01:
    case SSH_KEYTYPE_SK_ED25519:
    case SSH_KEYTYPE_SK_ED25519_CERT01:
    case SSH_KEYTYPE_ECDSA_P256:
    case SSH_KEYTYPE_ECDSA_P256_CERT01:
    case SSH_KEYTYPE_SK_ECDSA:
    case SSH_KEYTYPE_SK_ECDSA_CERT01:
      return 256;
    case SSH_KEYTYPE_ECDSA_P384:
    case SSH_KEYTYPE_ECDSA_P384_CERT01:
      return 384;
    case SSH_KEYTYPE_ECDSA_P521:
    case SSH_KEYTYPE_ECDSA_P521_CERT01:
      return 521;
    default:
      break;
  }
  // Exports the key in its base64 wire form and decodes it to reach the raw fields; any failure on
  // the way gives 0 bits, not an error.
  char* base64 = nullptr;
  if (ssh_pki_export_pubkey_base64(key, &base64) != SSH_OK || base64 == nullptr) return 0;
  std::string blob = Base64Decode(base64);
  ssh_string_free_char(base64);
  TBlobReader reader(blob);
  std::string type, field;
  if (!reader.Next(type)) return 0;
  // A certificate blob has a nonce between the type name and the key fields, so that field is
  // skipped first.
  bool certificate = type.find("-cert-") != std::string::npos;
  if (certificate && !reader.Next(field)) return 0;  // the certificate's nonce
  // An RSA blob holds the exponent before the modulus, and the modulus length is the key size; for
  // DSA the first key field, the prime, is measured. StartsText also matches the certificate type
  // names.
  if (StartsText("ssh-rsa", type)) {
    std::string exponent, modulus;
    return reader.Next(exponent) && reader.Next(modulus) ? NumberBits(modulus) : 0;
  }
  if (StartsText("ssh-dss", type)) return reader.Next(field) ? NumberBits(field) : 0;
  return 0;
}

// Blanks around the value are ignored and case does not matter; anything other than the three
// words, an empty value included, counts as no.
bool IsYes(const std::string& text) {
  std::string value = TrimBlanks(text);
  return value == "1" || SameText(value, "true") || SameText(value, "yes");
}

std::string ConfigIniFile() { return UserAppDataFolder() + "/Quillmoor/config.ini"; }

// Used in the refusal messages so the user sees both fingerprint forms and the size together.
std::string FingerprintText(const THostKeyFacts& key) {
  return key.Fingerprint + " (" + key.OpenSSHFingerprint + ", " + std::to_string(key.Bits) +
         " bits)";
}

}  // namespace

// Both fingerprint texts come from one SHA-256 hash, freed with libssh's own function after they
// are copied; if hashing fails they stay empty, but Bits is still filled in.
THostKeyFacts DescribeHostKey(ssh_key key) {
  THostKeyFacts facts;
  unsigned char* hash = nullptr;
  size_t hashLength = 0;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength) == 0) {
    if (char* hex = ssh_get_hexa(hash, hashLength)) {
      facts.Fingerprint = hex;
      ssh_string_free_char(hex);
    }
    if (char* openssh = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLength)) {
      facts.OpenSSHFingerprint = openssh;
      ssh_string_free_char(openssh);
    }
    ssh_clean_pubkey_hash(&hash);
  }
  facts.Bits = KeyBits(key);
  return facts;
}

std::string HostKeyQuestionText(const THostKeyFacts& key) {
  return "The authenticity of server can not be verified.\r\n"
         "Fingerprint for the key received from server: " +
         key.Fingerprint + ".\r\n" + "Key length: " + std::to_string(key.Bits) + " bits.\r\n" +
         "Are you sure you want to continue connecting?";
}

// The variable is consulted only when set and non-empty, and then decides alone, so "0" there
// overrides a yes in config.ini; otherwise a missing key in the file reads as empty, meaning no.
bool NewHostKeysTrustedBySetting() {
  if (const char* value = std::getenv(TrustNewHostKeysVariable); value != nullptr && *value != 0)
    return IsYes(value);
  TIniFile config(ConfigIniFile());
  return IsYes(config.ReadString(TrustNewHostKeysSection, TrustNewHostKeysKey, ""));
}

// Port 22 is written bare, as OpenSSH known-hosts lines do; KnownHostsName("srv", 2222) gives
// "[srv]:2222".
std::string KnownHostsName(const std::string& host, int port) {
  return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

void VerifyServerHostKey(ssh_session session, const std::string& host, int port,
                         const std::string& knownHostsFile, const THostKeyAsk& ask) {
  // This name and knownHostsFile appear only in messages; the lookup and the store are done by
  // libssh from the session's own settings.
  const std::string server = KnownHostsName(host, port);
  ssh_key rawKey = nullptr;
  if (ssh_get_server_publickey(session, &rawKey) != SSH_OK || rawKey == nullptr)
    throw EQuillmoorError("Cannot read the host key of SSH server " + server + ": " +
                          ssh_get_error(session));
  // Ownership passes to TKeyPtr right after the check, so the key is freed even when a case below
  // throws.
  TKeyPtr key(rawKey);
  const THostKeyFacts facts = DescribeHostKey(key.get());

  // Only a match returns at once; a changed key or a key of another type is refused here, before
  // the question, whatever ask or the setting says.
  switch (ssh_session_is_known_server(session)) {
    case SSH_KNOWN_HOSTS_OK:
      return;
    case SSH_KNOWN_HOSTS_CHANGED:
      throw EQuillmoorError(
          "The host key of SSH server " + server +
          " has changed: the server now presents the key " + FingerprintText(facts) +
          ", but another key is stored for it in \"" + knownHostsFile +
          "\". Someone may be intercepting the connection, so it was refused. If the server's key "
          "was changed on purpose, remove the server's line from that file and connect again.");
    case SSH_KNOWN_HOSTS_OTHER:
      throw EQuillmoorError(
          "SSH server " + server +
          " presented a host key of another type than the one stored for "
          "it in \"" +
          knownHostsFile + "\" (received " + FingerprintText(facts) +
          "). Someone may be intercepting the connection, so it was refused. If the server's keys "
          "were changed on purpose, remove the server's line from that file and connect again.");
    // Both mean there is no stored key to compare with, so they go on to the question or the
    // setting.
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
      break;
    case SSH_KNOWN_HOSTS_ERROR:
    default:
      throw EQuillmoorError("Cannot check the host key of SSH server " + server + " against \"" +
                            knownHostsFile + "\": " + ssh_get_error(session));
  }

  // With a callback the user alone decides and the setting is never read; a refusal throws before
  // anything is stored.
  if (ask) {
    if (!ask(host, HostKeyQuestionText(facts)))
      throw EQuillmoorError("The host key of SSH server " + server + " (" + facts.Fingerprint +
                            ") was not accepted.");
  } else if (!NewHostKeysTrustedBySetting()) {
    throw EQuillmoorError(
        "The host key of SSH server " + server + " is not known yet: " + FingerprintText(facts) +
        ". A key is not trusted without asking, and this run has no one to ask. To trust it, "
        "connect once from the Quillmoor windows and accept the key; or connect once with " +
        TrustNewHostKeysVariable + "=1 in the environment (or " + TrustNewHostKeysKey +
        "=1 in section [" + TrustNewHostKeysSection + "] of \"" + ConfigIniFile() +
        "\"), which stores new keys without asking; or add the server's key to \"" +
        knownHostsFile + "\" yourself (for example with ssh-keyscan).");
  }
  // Reached only for a newly accepted key; once stored, the next connection to this server finds
  // SSH_KNOWN_HOSTS_OK.
  if (ssh_session_update_known_hosts(session) != SSH_OK)
    throw EQuillmoorError("Cannot store the host key of SSH server " + server + " in \"" +
                          knownHostsFile + "\": " + ssh_get_error(session));
}
