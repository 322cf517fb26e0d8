// Fingerprints of SSH keys through ssh-keygen.
#include "TestSshKeys.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace {

// Decodes base64 six bits at a time and emits a byte whenever eight bits are buffered. For
// example, 43 characters carry 258 bits, which give 32 bytes with 2 bits left over that are
// dropped. Only the low bits of value are read, so older bits shifted past the top do no harm.
std::string Base64ToHexPairs(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    size_t digit = alphabet.find(c);
    // Decoding stops at the first character outside the alphabet, so a trailing comment or padding
    // never adds bytes.
    if (digit == std::string::npos) break;  // "=" padding or the end
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  std::string hex;
  char pair[4];
  for (unsigned char b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    if (!hex.empty()) hex += ':';
    hex += pair;
  }
  return hex;
}

}  // namespace

std::string RunCommand(const std::string& command) {
  // pclose is the deleter, so the pipe closes on every return path. Its exit status is discarded,
  // and a popen failure yields an empty string.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string output;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, count);
  return output;
}

std::vector<TKeyFingerprint> KeygenFingerprints(const std::string& keysCommand) {
  std::vector<TKeyFingerprint> result;
  std::istringstream lines(
      RunCommand("(" + keysCommand + ") | ssh-keygen -l -E sha256 -f - 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    TKeyFingerprint key;
    // Keeps only lines that begin with a bit count followed by a SHA256 fingerprint; anything else
    // is skipped.
    if (!(words >> key.Bits >> key.OpenSSH) || key.OpenSSH.rfind("SHA256:", 0) != 0) continue;
    // 7 is the length of "SHA256:", so only the base64 hash is passed to the decoder.
    key.Hex = Base64ToHexPairs(key.OpenSSH.substr(7));
    result.push_back(key);
  }
  return result;
}
