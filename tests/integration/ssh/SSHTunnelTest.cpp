// The SSH tunnel against the real sshd and PostgreSQL of the test run: logging on to PostgreSQL
// through it, several connections at once in both directions, closing, host-key trust, failures.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestServices.h"
#include "TestSshKeys.h"
#include "TestUserFolders.h"
#include "database/USSHConnection.h"
#include "database/USSHHostKeys.h"
#include "platform/UPlatformError.h"

namespace {

using TPgConnection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using TPgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

std::string ReadFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A socket listening on 127.0.0.1:port (without address reuse), or -1.
int ListenOn(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A port nothing uses now (the kernel's choice), outside the tunnel's default range.
int FreePort() {
  int fd = ListenOn(0);
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// A small receive buffer keeps the sender running into a full socket. It must be set before the
// connection is made: shrunk later, TCP stalls in zero-window probes.
void UseSmallReceiveBuffer(int fd) {
  int small = 16384;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
}

// Connects a plain TCP socket to 127.0.0.1:port; returns the descriptor or -errno.
int ConnectTo(int port, bool smallReceiveBuffer = false) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (smallReceiveBuffer) UseSmallReceiveBuffer(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    close(fd);
    return -error;
  }
  return fd;
}

// The text PostgreSQL builds with NumbersSql(count): "00000001,00000002,...".
std::string Numbers(int count) {
  std::string text;
  char number[16];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(number, sizeof number, "%s%08d", i == 1 ? "" : ",", i);
    text += number;
  }
  return text;
}

std::string NumbersSql(int count) {
  return "(select string_agg(lpad(g::text, 8, '0'), ',' order by g) from generate_series(1, " +
         std::to_string(count) + ") g)";
}

class SSHTunnelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv(TrustNewHostKeysVariable);
    Ssh = RequireSshServer();
  }

  // A tunnel to the test sshd that forwards to destPort there; unknown host keys are accepted
  // and counted.
  std::unique_ptr<TSSHConnection> MakeTunnel(int destPort) {
    auto tunnel = std::make_unique<TSSHConnection>();
    tunnel->SSHHost = Ssh.Host;
    tunnel->SSHPort = Ssh.Port;
    tunnel->SSHUserName = Ssh.User;
    tunnel->SSHPassword = Ssh.Password;
    tunnel->DestPort = destPort;
    tunnel->SetHostKeyQuestion([this](const std::string& host, const std::string& text) {
      Questions.push_back(host + "|" + text);
      return true;
    });
    return tunnel;
  }

  TPgConnection ConnectPostgres(int port) {
    std::string conninfo = "host=127.0.0.1 port=" + std::to_string(port) + " user=" + Pg.User +
                           " password=" + Pg.Password + " dbname=" + Pg.Database +
                           " connect_timeout=20 sslmode=disable";
    TPgConnection connection(PQconnectdb(conninfo.c_str()), PQfinish);
    EXPECT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
    return connection;
  }

  // The first column of the first row, or the error text behind "ERROR: ".
  static std::string QueryValue(PGconn* connection, const std::string& sql,
                                const std::vector<std::string>& parameters = {}) {
    std::vector<const char*> values;
    for (const auto& p : parameters) values.push_back(p.c_str());
    TPgResult result(PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                  values.data(), nullptr, nullptr, 0),
                     PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
      return std::string("ERROR: ") + PQerrorMessage(connection);
    return PQgetvalue(result.get(), 0, 0);
  }

  // The server's host keys, as ssh-keygen sees them.
  std::vector<TKeyFingerprint> ServerKeys() const {
    return KeygenFingerprints("ssh-keyscan -p " + std::to_string(Ssh.Port) + " " + Ssh.Host +
                              " 2>/dev/null");
  }

  std::string KnownHostsName() const { return "[" + Ssh.Host + "]:" + std::to_string(Ssh.Port); }

  TTestUserFolders Folders;
  TServiceAddress Ssh;
  TServiceAddress Pg;
  std::vector<std::string> Questions;
};

TEST_F(SSHTunnelTest, PostgresLogonGoesThroughTheTunnel) {
  Pg = RequirePostgres();
  if (HasFatalFailure()) return;
  auto tunnel = MakeTunnel(Pg.Port);
  ASSERT_NO_THROW(tunnel->Connect());
  EXPECT_TRUE(tunnel->IsChannelConnected());
  // A fresh tunnel takes the first free port from 4217 on.
  EXPECT_GE(tunnel->LocalPort, 4217);
  EXPECT_LE(tunnel->LocalPort, 4236);

  auto connection = ConnectPostgres(tunnel->LocalPort);
  ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK);
  // The server answering on the tunnel's port is the PostgreSQL of the test run.
  EXPECT_EQ(QueryValue(connection.get(), "select inet_server_port()::text"),
            std::to_string(Pg.Port));
  EXPECT_EQ(QueryValue(connection.get(), "select current_user::text"), Pg.User);
}

TEST_F(SSHTunnelTest, SeveralConnectionsCarryLargeDataBothWaysAtOnce) {
  Pg = RequirePostgres();
  if (HasFatalFailure()) return;
  auto tunnel = MakeTunnel(Pg.Port);
  ASSERT_NO_THROW(tunnel->Connect());

  // One connection stays open and idle while the others work, like a count query beside a
  // reading query in the windows.
  auto idle = ConnectPostgres(tunnel->LocalPort);
  ASSERT_EQ(QueryValue(idle.get(), "select 1::text"), "1");

  constexpr int Rows = 300000;  // 2.7 MB each way per connection
  const std::string expected = Numbers(Rows);
  constexpr int Workers = 4;
  std::vector<std::string> downloads(Workers), uploads(Workers);
  std::vector<std::thread> threads;
  for (int i = 0; i < Workers; ++i) {
    threads.emplace_back([&, i] {
      auto connection = ConnectPostgres(tunnel->LocalPort);
      downloads[i] = QueryValue(connection.get(), "select " + NumbersSql(Rows));
      uploads[i] = QueryValue(connection.get(),
                              "select ($1::text = " + NumbersSql(Rows) + ")::text", {expected});
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < Workers; ++i) {
    EXPECT_EQ(downloads[i].size(), expected.size()) << "connection " << i;
    EXPECT_TRUE(downloads[i] == expected) << "connection " << i << " received other bytes";
    EXPECT_EQ(uploads[i], "true") << "connection " << i << " sent other bytes";
  }

  // A reading query held open on one connection while another runs its own queries.
  auto reader = ConnectPostgres(tunnel->LocalPort);
  TPgResult begin(
      PQexec(reader.get(), "begin; declare c cursor for select g from generate_series(1, 5000) g"),
      PQclear);
  ASSERT_EQ(PQresultStatus(begin.get()), PGRES_COMMAND_OK) << PQerrorMessage(reader.get());
  for (int batch = 0; batch < 5; ++batch) {
    TPgResult rows(PQexec(reader.get(), "fetch 1000 from c"), PQclear);
    ASSERT_EQ(PQntuples(rows.get()), 1000);
    EXPECT_EQ(std::string(PQgetvalue(rows.get(), 0, 0)), std::to_string(batch * 1000 + 1));
    EXPECT_EQ(QueryValue(idle.get(), "select count(*)::text from generate_series(1, 1234)"),
              "1234");
  }
  EXPECT_TRUE(tunnel->IsChannelConnected());
}

// Byte i of the test stream.
char PatternByte(size_t i) { return static_cast<char>((i * 7 + i / 251) & 0xFF); }

// Reads count bytes in small pieces with pauses, and checks them against the pattern.
bool ReceivePatternSlowly(int fd, size_t count) {
  char piece[1500];
  size_t received = 0;
  for (int reads = 0; received < count; ++reads) {
    ssize_t n = recv(fd, piece, std::min(sizeof piece, count - received), 0);
    if (n <= 0) return false;
    for (ssize_t k = 0; k < n; ++k)
      if (piece[k] != PatternByte(received + static_cast<size_t>(k))) return false;
    received += static_cast<size_t>(n);
    if (reads % 64 == 0) usleep(1000);
  }
  return true;
}

bool SendPattern(int fd, size_t count) {
  std::string block;
  for (size_t sent = 0; sent < count;) {
    size_t length = std::min<size_t>(256 * 1024, count - sent);
    block.resize(length);
    for (size_t k = 0; k < length; ++k) block[k] = PatternByte(sent + k);
    ssize_t n = send(fd, block.data(), length, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
    // a partial send leaves the rest for the next block, which starts at the right offset
  }
  return true;
}

TEST_F(SSHTunnelTest, SlowReadersOnEitherSideGetEveryByte) {
  // A server of our own behind sshd: it sends the pattern, then reads it back slowly.
  int listener = ListenOn(0);
  ASSERT_GE(listener, 0);
  UseSmallReceiveBuffer(listener);  // taken over by the accepted connection
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  constexpr size_t Bytes = 8 * 1024 * 1024;  // well beyond the channel windows
  bool serverSent = false, serverReceived = false;
  std::thread server([&] {
    int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    serverSent = SendPattern(fd, Bytes);
    serverReceived = ReceivePatternSlowly(fd, Bytes);
    char extra;
    serverReceived = serverReceived && recv(fd, &extra, 1, 0) == 0;  // then the end of data
    close(fd);
  });

  auto tunnel = MakeTunnel(ntohs(address.sin_port));
  tunnel->LocalPort = FreePort();
  EXPECT_NO_THROW(tunnel->Connect());
  int fd = ConnectTo(tunnel->LocalPort, true);
  EXPECT_GE(fd, 0);
  EXPECT_TRUE(fd >= 0 && ReceivePatternSlowly(fd, Bytes)) << "download through the tunnel differs";
  EXPECT_TRUE(fd >= 0 && SendPattern(fd, Bytes));
  if (fd >= 0) shutdown(fd, SHUT_WR);
  server.join();
  EXPECT_TRUE(serverSent);
  EXPECT_TRUE(serverReceived) << "upload through the tunnel differs";
  if (fd >= 0) close(fd);
  close(listener);
}

TEST_F(SSHTunnelTest, DisconnectClosesTheTunnel) {
  Pg = RequirePostgres();
  if (HasFatalFailure()) return;
  auto tunnel = MakeTunnel(Pg.Port);
  tunnel->LocalPort = FreePort();
  ASSERT_NO_THROW(tunnel->Connect());
  const int port = tunnel->LocalPort;
  auto connection = ConnectPostgres(port);
  ASSERT_EQ(QueryValue(connection.get(), "select 1::text"), "1");

  tunnel->Disconnect();
  EXPECT_FALSE(tunnel->IsChannelConnected());
  EXPECT_EQ(ConnectTo(port), -ECONNREFUSED) << "the local port still accepts connections";
  // The database connection that ran through it is gone too.
  EXPECT_NE(QueryValue(connection.get(), "select 1::text"), "1");
  tunnel->Disconnect();  // a second time does nothing

  // The same object connects again on the port it kept.
  ASSERT_NO_THROW(tunnel->Connect());
  EXPECT_EQ(tunnel->LocalPort, port);
  auto again = ConnectPostgres(port);
  EXPECT_EQ(QueryValue(again.get(), "select 1::text"), "1");
}

TEST_F(SSHTunnelTest, TwentyBusyPortsGiveThePortError) {
  // Twenty consecutive free ports, all made busy by this test.
  std::vector<int> busy;
  int base = 0;
  for (int attempt = 0; attempt < 50 && busy.size() < 20; ++attempt) {
    for (int fd : busy) close(fd);
    busy.clear();
    base = 20000 + (getpid() * 37 + attempt * 997) % 40000;
    for (int port = base; port < base + 20; ++port) {
      int fd = ListenOn(port);
      if (fd < 0) break;
      busy.push_back(fd);
    }
  }
  ASSERT_EQ(busy.size(), 20u) << "no range of 20 free ports found";

  auto tunnel = MakeTunnel(FreePort());
  tunnel->LocalPort = base;
  try {
    tunnel->Connect();
    ADD_FAILURE() << "connected although all 20 ports are busy";
  } catch (const EQuillmoorError& error) {
    EXPECT_STREQ(error.what(), "Can not use SSH tunneling: bing listen port error.");
  }
  EXPECT_FALSE(tunnel->IsChannelConnected());

  // With the twentieth port free again, the twentieth probe takes it.
  close(busy.back());
  busy.pop_back();
  tunnel->LocalPort = base;
  ASSERT_NO_THROW(tunnel->Connect());
  EXPECT_EQ(tunnel->LocalPort, base + 19);
  for (int fd : busy) close(fd);
}

TEST_F(SSHTunnelTest, NewHostKeyIsAskedAboutOnceAndStored) {
  auto keys = ServerKeys();
  ASSERT_FALSE(keys.empty()) << "ssh-keyscan found no host key";
  auto first = MakeTunnel(FreePort());
  ASSERT_NO_THROW(first->Connect());
  ASSERT_EQ(Questions.size(), 1u);
  bool matched = false;
  for (const auto& key : keys) {
    matched =
        matched || Questions[0] == Ssh.Host + "|" +
                                       "The authenticity of server can not be verified.\r\n"
                                       "Fingerprint for the key received from server: " +
                                       key.Hex + ".\r\nKey length: " + std::to_string(key.Bits) +
                                       " bits.\r\nAre you sure you want to continue connecting?";
  }
  EXPECT_TRUE(matched) << Questions[0] << "\nnot the question for any key of the server";
  EXPECT_NE(ReadFile(TSSHConnection::KnownHostsFile()).find(KnownHostsName()), std::string::npos);
  first->Disconnect();

  // A new tunnel object, even without anyone to ask, now trusts the stored key.
  TSSHConnection second;
  second.SSHHost = Ssh.Host;
  second.SSHPort = Ssh.Port;
  second.SSHUserName = Ssh.User;
  second.SSHPassword = Ssh.Password;
  second.DestPort = FreePort();
  ASSERT_NO_THROW(second.Connect());
  EXPECT_EQ(Questions.size(), 1u);
}

TEST_F(SSHTunnelTest, DeclinedHostKeyIsNotStored) {
  auto tunnel = MakeTunnel(FreePort());
  tunnel->SetHostKeyQuestion([](const std::string&, const std::string&) { return false; });
  EXPECT_THROW(tunnel->Connect(), EQuillmoorError);
  EXPECT_FALSE(tunnel->IsChannelConnected());
  EXPECT_EQ(ReadFile(TSSHConnection::KnownHostsFile()).find(KnownHostsName()), std::string::npos);
}

TEST_F(SSHTunnelTest, HeadlessRunRefusesUnknownKeyUntilTrustedBySetting) {
  auto keys = ServerKeys();
  ASSERT_FALSE(keys.empty()) << "ssh-keyscan found no host key";
  auto tunnel = MakeTunnel(FreePort());
  tunnel->SetHostKeyQuestion(nullptr);
  std::string message;
  try {
    tunnel->Connect();
  } catch (const EQuillmoorError& error) {
    message = error.what();
  }
  ASSERT_FALSE(message.empty()) << "an unknown key was trusted without asking";
  EXPECT_NE(message.find(Ssh.Host), std::string::npos) << message;
  bool namesKey = false;
  for (const auto& key : keys)
    namesKey = namesKey || (message.find(key.OpenSSH) != std::string::npos &&
                            message.find(key.Hex) != std::string::npos);
  EXPECT_TRUE(namesKey) << message;
  EXPECT_NE(message.find(TrustNewHostKeysVariable), std::string::npos) << message;
  EXPECT_NE(message.find("TrustNewHostKeys=1"), std::string::npos) << message;
  EXPECT_EQ(ReadFile(TSSHConnection::KnownHostsFile()).find(KnownHostsName()), std::string::npos);

  // The setting trusts and stores it; afterwards it is known without the setting.
  setenv(TrustNewHostKeysVariable, "1", 1);
  ASSERT_NO_THROW(tunnel->Connect());
  unsetenv(TrustNewHostKeysVariable);
  tunnel->Disconnect();
  EXPECT_NO_THROW(tunnel->Connect());
}

TEST_F(SSHTunnelTest, ChangedHostKeyIsAlwaysRefused) {
  // Another key stored for the server, as if someone stood in between.
  const std::string keyFile = Folders.Root() + "/other_key";
  ASSERT_EQ(std::system(("ssh-keygen -q -t ed25519 -N '' -f " + keyFile).c_str()), 0);
  std::istringstream publicKey(ReadFile(keyFile + ".pub"));
  std::string type, blob;
  publicKey >> type >> blob;
  const std::string knownHosts = TSSHConnection::KnownHostsFile();
  const std::string stored = KnownHostsName() + " " + type + " " + blob + "\n";
  std::ofstream(knownHosts) << stored;

  setenv(TrustNewHostKeysVariable, "1", 1);  // trusting new keys never extends to changed ones
  auto tunnel = MakeTunnel(FreePort());
  std::string message;
  try {
    tunnel->Connect();
  } catch (const EQuillmoorError& error) {
    message = error.what();
  }
  EXPECT_NE(message.find("has changed"), std::string::npos) << message;
  EXPECT_NE(message.find(Ssh.Host), std::string::npos) << message;
  EXPECT_TRUE(Questions.empty()) << "a changed key must not be offered for trust";
  EXPECT_EQ(ReadFile(knownHosts), stored);
  EXPECT_FALSE(tunnel->IsChannelConnected());
}

TEST_F(SSHTunnelTest, ConnectFailuresCarryLibsshReason) {
  struct TCase {
    const char* Name;
    std::function<void(TSSHConnection&)> Spoil;
    const char* Reason;  // part of libssh's own text
  };
  const int closedPort = FreePort();
  const std::vector<TCase> cases = {
      {"wrong password", [](TSSHConnection& t) { t.SSHPassword += "-wrong"; }, "Access denied"},
      {"no server", [&](TSSHConnection& t) { t.SSHPort = closedPort; }, "Connection refused"},
  };
  for (const auto& c : cases) {
    auto tunnel = MakeTunnel(FreePort());
    c.Spoil(*tunnel);
    std::string message;
    try {
      tunnel->Connect();
    } catch (const EQuillmoorError& error) {
      message = error.what();
    }
    EXPECT_NE(message.find(c.Reason), std::string::npos) << c.Name << ": " << message;
    EXPECT_FALSE(tunnel->IsChannelConnected()) << c.Name;
  }
}

TEST_F(SSHTunnelTest, ConnectionTheServerCannotForwardIsClosed) {
  const int nothingThere = FreePort();
  auto tunnel = MakeTunnel(nothingThere);
  tunnel->LocalPort = FreePort();
  ASSERT_NO_THROW(tunnel->Connect());
  int fd = ConnectTo(tunnel->LocalPort);
  ASSERT_GE(fd, 0);
  pollfd wait{fd, POLLIN, 0};
  ASSERT_EQ(poll(&wait, 1, 30000), 1) << "the local connection was left hanging";
  char byte;
  EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
  close(fd);
  EXPECT_NE(tunnel->LastForwardingError().find(std::to_string(nothingThere)), std::string::npos)
      << tunnel->LastForwardingError();
  // The tunnel itself stays up for the next connection.
  EXPECT_TRUE(tunnel->IsChannelConnected());
}

}  // namespace
