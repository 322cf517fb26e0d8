// DES-ECB password cipher over nettle.
#include "database/UCryptUtil.h"

#include <nettle/des.h>
#include <nettle/md5.h>

#include <cstdio>

#include "platform/UPlatformError.h"

namespace {

// The fixed five-digit pass phrase of every build.
constexpr const char* PassPhrase = "52719";

// Uses at most the first DES_KEY_SIZE (8) bytes of the key and fills a shorter key with zeros, so
// of the 32-character PasswordKey only the first 8 characters count.
void PrepareKey(const std::string& key, des_ctx& context) {
  uint8_t bytes[DES_KEY_SIZE] = {0};
  for (size_t i = 0; i < DES_KEY_SIZE && i < key.size(); ++i)
    bytes[i] = static_cast<uint8_t>(key[i]);
  // Weak keys are accepted: the key schedule is set up whatever des_set_key reports.
  des_set_key(&context, bytes);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EncryptString(const std::string& text, const std::string& key) {
  // Decryption strips trailing NULs, so a text ending in one could not come back unchanged; it is
  // refused instead.
  if (!text.empty() && text.back() == '\0')
    throw EQuillmoorError("Error: the last char is NULL char.");
  std::string padded = text;
  while (padded.size() % DES_BLOCK_SIZE != 0) padded.push_back('\0');
  des_ctx context;
  PrepareKey(key, context);
  std::string cipher(padded.size(), '\0');
  des_encrypt(&context, padded.size(), reinterpret_cast<uint8_t*>(cipher.data()),
              reinterpret_cast<const uint8_t*>(padded.data()));
  std::string hex;
  hex.reserve(cipher.size() * 2);
  char pair[3];
  for (unsigned char c : cipher) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

std::string DecryptString(const std::string& hex, const std::string& key) {
  std::string bytes;
  // A trailing odd hex character is skipped, and an empty string gives an empty result.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    int high = HexDigit(hex[i]);
    int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) throw EQuillmoorError("Error: not a Hex String");
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  // Drops a last partial block so that des_decrypt only sees whole blocks; 20 bytes become 16.
  bytes.resize(bytes.size() - bytes.size() % DES_BLOCK_SIZE);
  des_ctx context;
  PrepareKey(key, context);
  std::string plain(bytes.size(), '\0');
  des_decrypt(&context, bytes.size(), reinterpret_cast<uint8_t*>(plain.data()),
              reinterpret_cast<const uint8_t*>(bytes.data()));
  while (!plain.empty() && plain.back() == '\0') plain.pop_back();
  return plain;
}

std::string PasswordKey() {
  md5_ctx context;
  md5_init(&context);
  // Hashes the five characters of the pass phrase without a terminating NUL.
  md5_update(&context, 5, reinterpret_cast<const uint8_t*>(PassPhrase));
  uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&context, MD5_DIGEST_SIZE, digest);
  std::string hex;
  char pair[3];
  for (uint8_t b : digest) {
    // Upper case here, unlike the lower-case cipher text; the key's exact characters feed
    // PrepareKey, so the case must stay.
    std::snprintf(pair, sizeof pair, "%02X", b);
    hex += pair;
  }
  return hex;
}

std::string EncryptPassword(const std::string& password) {
  return EncryptString(password, PasswordKey());
}

std::string DecryptPassword(const std::string& stored) {
  return DecryptString(stored, PasswordKey());
}
