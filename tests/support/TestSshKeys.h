// Fingerprints of SSH keys as OpenSSH's own ssh-keygen reports them, so tests can check what the
// tunnel shows against an independent source.
#pragma once

#include <string>
#include <vector>

struct TKeyFingerprint {
  int Bits = 0;
  std::string OpenSSH;  // "SHA256:" + base64, as ssh-keygen -l prints it
  std::string Hex;      // the same hash, bytes in lower-case hexadecimal joined by ":"
};

// Runs `keysCommand | ssh-keygen -l -f -` and parses every line; empty when it fails.
std::vector<TKeyFingerprint> KeygenFingerprints(const std::string& keysCommand);

// Runs a shell command and returns its standard output.
std::string RunCommand(const std::string& command);
