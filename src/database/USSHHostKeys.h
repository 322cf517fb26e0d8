// Whether to trust the host key an SSH server presents: the known-hosts file in the user's
// application data, a question to the user for a key never seen before, and a setting for runs
// without windows. A key that differs from the stored one is always refused.
#pragma once

#include <libssh/libssh.h>

#include <functional>
#include <string>

// The environment variable that lets a run without windows trust (and store) new host keys.
inline constexpr const char* TrustNewHostKeysVariable = "QUILLMOOR_SSH_TRUST_NEW_HOST_KEYS";
// The same setting in config.ini: section "SSH", key "TrustNewHostKeys" = 1.
inline constexpr const char* TrustNewHostKeysSection = "SSH";
inline constexpr const char* TrustNewHostKeysKey = "TrustNewHostKeys";

// What the user is shown of a host key.
struct THostKeyFacts {
  std::string Fingerprint;         // SHA-256 of the key, bytes in hexadecimal joined by ":"
  std::string OpenSSHFingerprint;  // the same hash as ssh-keygen -l shows it: "SHA256:" + base64
  int Bits = 0;
};

// Fingerprint and size of a public key.
THostKeyFacts DescribeHostKey(ssh_key key);

// The confirmation text for a key that is not known yet.
std::string HostKeyQuestionText(const THostKeyFacts& key);

// True when the environment variable or config.ini says new host keys may be trusted without a
// question ("1", "true" or "yes"; the variable wins over the file when set).
bool NewHostKeysTrustedBySetting();

// The name of a server in the known-hosts file: host, or "[host]:port" for other ports than 22.
std::string KnownHostsName(const std::string& host, int port);

using THostKeyAsk = std::function<bool(const std::string& host, const std::string& text)>;

// Checks the key of a connected (not yet authenticated) session against knownHostsFile. A new key
// is asked about (ask set) or trusted by the setting, and then stored; everything else raises
// EQuillmoorError with a message naming the server and the key's fingerprint.
void VerifyServerHostKey(ssh_session session, const std::string& host, int port,
                         const std::string& knownHostsFile, const THostKeyAsk& ask);
