// Logging on through the SSH tunnel: a real sshd of the test run in front of PostgreSQL and the
// TDS test server, several connections through one tunnel, closing it, and the failures a
// headless logon reports ("At SSH connect: ...").
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "DatabaseTestSupport.h"
#include "TestSshKeys.h"
#include "TestUserFolders.h"
#include "dac/UUniQuery.h"
#include "database/UDBLogon.h"
#include "database/UDBObjectFactory.h"
#include "database/USSHConnection.h"
#include "database/USSHHostKeys.h"
#include "platform/UStrings.h"

namespace {

// A port nothing listens on now, chosen by the kernel (away from the tunnel's default range, where
// tests running side by side take turns).
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

class TunnelLogonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv(TrustNewHostKeysVariable);
    Ssh = RequireSshServer();
  }

  // A section that logs on to the kind's service through the test sshd.
  std::string TunnelIni(const std::string& kind, const std::string& sshPassword) {
    return WriteLogonIni(kind, "TargetDB", [&](TDBLogonOption& o) {
      o.UseSSH = true;
      o.SSHOption->SSHHost = Ssh.Host;
      o.SSHOption->SSHPort = Ssh.Port;
      o.SSHOption->SSHUserName = Ssh.User;
      o.SSHOption->SSHPassword = sshPassword;
    });
  }

  // Accepts (and counts) the question about the server's host key, as the user of the windows
  // would.
  void AcceptHostKeys(TDBLogon& logon) {
    logon.GetTunnel().SetHostKeyQuestion([this](const std::string&, const std::string&) {
      ++Questions;
      return true;
    });
  }

  // A second connection with the same settings as the logon's (so through the same tunnel).
  static std::unique_ptr<TUniConnection> SameConnection(TDBLogon& logon) {
    const TUniConnection& source = logon.GetConnection();
    auto connection = TDBObjectFactory::NewConnection(logon.GetDBType());
    connection->SetServer(source.GetServer());
    connection->SetPort(source.GetPort());
    connection->SetUsername(source.GetUsername());
    connection->SetPassword(source.GetPassword());
    connection->SetDatabase(source.GetDatabase());
    connection->Open();
    return connection;
  }

  TTestUserFolders Folders;
  TServiceAddress Ssh;
  int Questions = 0;
};

}  // namespace

TEST_F(TunnelLogonTest, PostgresThroughTheTunnelWithSeveralConnections) {
  TServiceAddress pg = RequirePostgres();
  ASSERT_FALSE(HasFailure());
  TDBLogon logon("Postgres");
  AcceptHostKeys(logon);
  // A port of its own, so that the check that it is free again sees no other test's tunnel.
  int localPort = FreePort();
  logon.GetTunnel().LocalPort = localPort;
  ASSERT_TRUE(logon.LogonFromIni(TunnelIni("Postgres", Ssh.Password), "TargetDB"));
  EXPECT_EQ(Questions, 1);
  const TSSHConnection& tunnel = logon.GetTunnel();
  ASSERT_TRUE(tunnel.IsChannelConnected());
  EXPECT_EQ(tunnel.DestPort, pg.Port);
  EXPECT_EQ(tunnel.SSHHost, Ssh.Host);
  EXPECT_EQ(tunnel.LocalPort, localPort);
  EXPECT_EQ(logon.GetConnection().GetServer(), "127.0.0.1");
  EXPECT_EQ(logon.GetConnection().GetPort(), tunnel.LocalPort);
  EXPECT_TRUE(logon.CheckConnection());

  // Three more sessions through the same tunnel, all open at once, each its own backend.
  std::vector<std::unique_ptr<TUniConnection>> more;
  for (int i = 0; i < 3; ++i) {
    ASSERT_NO_THROW(more.push_back(SameConnection(logon)));
  }
  std::set<std::string> backends{QueryValue(logon.GetConnection(), "select pg_backend_pid()")};
  for (auto& connection : more) backends.insert(QueryValue(*connection, "select pg_backend_pid()"));
  EXPECT_EQ(backends.size(), 4u);
  for (auto& connection : more)
    EXPECT_EQ(QueryValue(*connection, "select count(*) from generate_series(1, 50000)"), "50000");

  // Disconnecting closes the tunnel: its port is free and the other sessions are cut off.
  logon.Disconnect();
  EXPECT_FALSE(logon.IsConnected());
  EXPECT_FALSE(logon.GetTunnel().IsChannelConnected());
  EXPECT_FALSE(IsPortListening(localPort));
  EXPECT_NE(FailureOf([&] { QueryValue(*more[0], "select 1"); }), "(no failure)");

  // A second logon asks nothing: the key is known now.
  TDBLogon again("Postgres");
  AcceptHostKeys(again);
  ASSERT_TRUE(again.LogonFromIni(TunnelIni("Postgres", Ssh.Password), "TargetDB"));
  EXPECT_EQ(Questions, 1);
  EXPECT_EQ(QueryValue(again.GetConnection(), "select 1"), "1");
}

TEST_F(TunnelLogonTest, SqlServerThroughTheTunnel) {
  TServiceAddress tds = RequireTdsServer();
  ASSERT_FALSE(HasFailure());
  TDBLogon logon("MsSql");
  AcceptHostKeys(logon);
  ASSERT_TRUE(logon.LogonFromIni(TunnelIni("MsSql", Ssh.Password), "TargetDB"));
  EXPECT_EQ(logon.GetTunnel().DestPort, tds.Port);
  // The first local port from 4217 up that nothing listens on.
  EXPECT_GE(logon.GetTunnel().LocalPort, 4217);
  EXPECT_LE(logon.GetTunnel().LocalPort, 4236);
  EXPECT_EQ(logon.GetConnection().GetServer(), "127.0.0.1");
  EXPECT_EQ(logon.GetConnection().GetPort(), logon.GetTunnel().LocalPort);
  EXPECT_EQ(QueryValue(logon.GetConnection(), "select db_name()"), tds.Database);
}

TEST_F(TunnelLogonTest, WrongSshPasswordIsReportedAsAnSshFailure) {
  TServiceAddress pg = RequirePostgres();
  ASSERT_FALSE(HasFailure());
  TDBLogon logon("Postgres");
  AcceptHostKeys(logon);
  std::string message =
      FailureOf([&] { logon.LogonFromIni(TunnelIni("Postgres", "not the password"), "TargetDB"); });
  EXPECT_TRUE(
      StartsText("Can not via ini login database " + pg.Database + ". At SSH connect: ", message))
      << message;
  EXPECT_FALSE(logon.IsConnected());
  EXPECT_FALSE(logon.GetTunnel().IsChannelConnected());
}

TEST_F(TunnelLogonTest, HeadlessLogonRefusesAnUnknownHostKeyAndSaysHowToTrustIt) {
  TServiceAddress pg = RequirePostgres();
  auto keys = KeygenFingerprints("ssh-keyscan -p " + std::to_string(Ssh.Port) + " " + Ssh.Host +
                                 " 2>/dev/null");
  ASSERT_FALSE(keys.empty()) << "ssh-keyscan found no host key";
  TDBLogon logon("Postgres");  // no question installed: a run without windows
  std::string message =
      FailureOf([&] { logon.LogonFromIni(TunnelIni("Postgres", Ssh.Password), "TargetDB"); });
  EXPECT_TRUE(
      StartsText("Can not via ini login database " + pg.Database + ". At SSH connect: ", message))
      << message;
  EXPECT_NE(message.find(Ssh.Host), std::string::npos) << message;
  bool namesTheKey = false;
  for (const auto& key : keys) namesTheKey |= message.find(key.Hex) != std::string::npos;
  EXPECT_TRUE(namesTheKey) << message;
  EXPECT_NE(message.find(TrustNewHostKeysVariable), std::string::npos) << message;
  EXPECT_FALSE(logon.IsConnected());

  // With the setting, the same logon trusts and stores the key.
  setenv(TrustNewHostKeysVariable, "1", 1);
  EXPECT_TRUE(logon.LogonFromIni(TunnelIni("Postgres", Ssh.Password), "TargetDB"));
  unsetenv(TrustNewHostKeysVariable);
  logon.Disconnect();
  EXPECT_TRUE(logon.LogonFromIni(TunnelIni("Postgres", Ssh.Password), "TargetDB"));
}
