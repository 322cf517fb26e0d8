// The parts of the SSH tunnel that need no server: the port check, where known host keys are
// kept, the setting that trusts new keys in runs without windows, and what a key is shown as.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "TestServices.h"
#include "TestSshKeys.h"
#include "TestUserFolders.h"
#include "database/USSHConnection.h"
#include "database/USSHHostKeys.h"
#include "platform/UPlatformError.h"

namespace {

// Binding with sin_port left at zero by the value-initialization lets the system choose a free
// loopback port, and getsockname then reads back which port it chose.
TEST(SSHTunnelPartsTest, PortIsListeningOnlyWhileSomethingListens) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // ntohs turns the port from network byte order into the plain number that IsPortListening takes.
  const int port = ntohs(address.sin_port);

  EXPECT_TRUE(IsPortListening(port));
  // Once the only listener is closed nothing accepts on the port, so the same check must now
  // report false.
  close(fd);
  EXPECT_FALSE(IsPortListening(port));
  // The check itself leaves the port free.
  EXPECT_FALSE(IsPortListening(port));
}

TEST(SSHTunnelPartsTest, KnownHostsFileLivesInTheUsersQuillmoorFolder) {
  // folders is made before KnownHostsFile is called, so the path it returns must lie under
  // folders.AppData().
  TTestUserFolders folders;
  const std::string file = TSSHConnection::KnownHostsFile();
  EXPECT_EQ(std::filesystem::path(file).parent_path(),
            std::filesystem::path(folders.AppData() + "/Quillmoor"));
  // Asking for the file's path also creates its folder on disk.
  EXPECT_TRUE(std::filesystem::is_directory(folders.AppData() + "/Quillmoor"));

  // A folder that cannot be made is reported by name.
  const std::string blocker = folders.Root() + "/not-a-folder";
  // A plain file stands where the config folder would be, so making blocker/Quillmoor must fail
  // because its parent is not a directory.
  std::ofstream(blocker) << "x";
  setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
  try {
    TSSHConnection::KnownHostsFile();
    // Reached only when KnownHostsFile returned instead of throwing.
    ADD_FAILURE() << "no error for a folder that cannot be created";
  } catch (const EQuillmoorError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot create \"" + blocker + "/Quillmoor\"");
  }
}

TEST(SSHTunnelPartsTest, NewHostKeysAreTrustedOnlyWhenASettingSaysSo) {
  // Each row gives the environment value, the config.ini value and the expected result, with
  // nullopt meaning the variable is unset or the file is not written.
  struct TCase {
    std::optional<std::string> Environment;
    std::optional<std::string> ConfigValue;
    bool Trusted;
  };
  const TCase cases[] = {
      {std::nullopt, std::nullopt, false},
      {"1", std::nullopt, true},
      {"yes", std::nullopt, true},
      {"0", std::nullopt, false},
      {std::nullopt, "1", true},
      {std::nullopt, "true", true},
      {std::nullopt, "0", false},
      {"0", "1", false},  // the environment wins over the file
      {"", "1", true},    // an empty variable counts as unset
  };
  for (const auto& c : cases) {
    // folders is built inside the loop so that each case gets its own folders.
    TTestUserFolders folders;
    if (c.Environment)
      setenv(TrustNewHostKeysVariable, c.Environment->c_str(), 1);
    else
      unsetenv(TrustNewHostKeysVariable);
    if (c.ConfigValue) {
      // create_directories also makes the Quillmoor folder, which need not exist yet in fresh
      // folders.
      std::filesystem::create_directories(folders.AppData() + "/Quillmoor");
      // An unrelated [DBRead] section comes first and the lines end in CRLF, so the setting must
      // be found in the [SSH] section past other sections.
      std::ofstream(folders.AppData() + "/Quillmoor/config.ini")
          << "[DBRead]\r\nReadBuffer=50\r\n[SSH]\r\nTrustNewHostKeys=" << *c.ConfigValue << "\r\n";
    }
    EXPECT_EQ(NewHostKeysTrustedBySetting(), c.Trusted)
        << "environment " << c.Environment.value_or("(unset)") << ", config.ini "
        << c.ConfigValue.value_or("(none)");
  }
  // Clears the variable so tests run later in this process don't see the last case's value.
  unsetenv(TrustNewHostKeysVariable);
}

TEST(SSHTunnelPartsTest, KeyFingerprintAndSizeMatchSshKeygen) {
  const std::string folder = MakeTestFolder("keys");
  for (const char* kind : {"rsa -b 2048", "rsa -b 3072", "ecdsa -b 384", "ed25519"}) {
    // Hashing the kind text gives each key type its own file name without the spaces and dashes of
    // its options.
    const std::string file = folder + "/key_" + std::to_string(std::hash<std::string>{}(kind));
    // -q keeps ssh-keygen quiet, -N '' gives an empty passphrase, and -f writes the private key to
    // file and the public key to file.pub.
    ASSERT_EQ(std::system(("ssh-keygen -q -N '' -t " + std::string(kind) + " -f " + file).c_str()),
              0);
    auto expected = KeygenFingerprints("cat " + file + ".pub");
    // The .pub file holds one key, so exactly one fingerprint line is expected.
    ASSERT_EQ(expected.size(), 1u) << kind;

    ssh_key key = nullptr;
    ASSERT_EQ(ssh_pki_import_pubkey_file((file + ".pub").c_str(), &key), SSH_OK) << kind;
    THostKeyFacts facts = DescribeHostKey(key);
    ssh_key_free(key);
    // Size, hex fingerprint and OpenSSH-style fingerprint are each checked against what ssh-keygen
    // reports for the same key.
    EXPECT_EQ(facts.Bits, expected[0].Bits) << kind;
    EXPECT_EQ(facts.Fingerprint, expected[0].Hex) << kind;
    EXPECT_EQ(facts.OpenSSHFingerprint, expected[0].OpenSSH) << kind;
  }
}

}  // namespace
