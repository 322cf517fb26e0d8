// Connections, memory figures and the cutting relay for the data-access tests.
#include "DacTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <vector>

#include "TestServices.h"
#include "dac/UUniError.h"

namespace {

TServiceAddress AddressOf(const std::string& provider) {
  // Any provider name other than "PostgreSQL" is taken as the TDS server.
  return provider == "PostgreSQL" ? RequirePostgres() : RequireTdsServer();
}

}  // namespace

int TestServicePort(const std::string& provider) { return AddressOf(provider).Port; }

std::unique_ptr<TUniConnection> OpenTestConnection(const std::string& provider, int port) {
  TServiceAddress address = AddressOf(provider);
  // A fatal failure raised while requiring the service, or an empty host, gives nullptr without
  // trying to open.
  if (::testing::Test::HasFatalFailure() || address.Host.empty()) return nullptr;
  auto connection = std::make_unique<TUniConnection>(provider);
  connection->SetServer(address.Host);
  connection->SetPort(port != 0 ? port : address.Port);
  connection->SetUsername(address.User);
  connection->SetPassword(address.Password);
  connection->SetDatabase(address.Database);
  // Only for SQL Server: the connection signs in with the user and password set above instead of
  // another authentication.
  if (provider == "SQL Server")
    connection->SpecificOptions().SetValue("Authentication", "auServer");
  try {
    connection->Open();
  } catch (const EUniError& error) {
    // ADD_FAILURE does not stop the test, so each caller must check for nullptr itself.
    ADD_FAILURE() << provider << " connection failed: " << error.what();
    return nullptr;
  }
  return connection;
}

void RunSql(TUniConnection& connection, const std::string& sql) {
  try {
    connection.ExecSQL(sql);
  } catch (const EUniError& error) {
    // FAIL returns only from this helper. The calling test goes on running but is marked failed.
    FAIL() << sql << "\n" << error.what();
  }
}

long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  // No status file or no VmHWM line gives 0.
  return 0;
}

void ResetPeakRss() {
  std::ofstream clear("/proc/self/clear_refs");
  // Writing 5 to clear_refs resets the peak resident size to the current one, so the next
  // PeakRssKb measures from here.
  clear << "5";
}

TTcpRelay::TTcpRelay(int targetPort) : TargetPort_(targetPort) {
  ListenFd_ = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(ListenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname then reads back the one chosen.
  address.sin_port = 0;
  bind(ListenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  listen(ListenFd_, 8);
  socklen_t length = sizeof(address);
  getsockname(ListenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  Port_ = ntohs(address.sin_port);
  // If the pipe cannot be made, both ends stay -1, and Cut's write fails without effect.
  if (pipe(WakeFds_) != 0) WakeFds_[0] = WakeFds_[1] = -1;
  Thread_ = std::thread([this] { Run(); });
}

TTcpRelay::~TTcpRelay() {
  // Stop_ is set before waking the thread, so the loop ends after Cut's wake. The 200 ms poll
  // timeout also bounds the wait if the wake is lost.
  Stop_ = true;
  Cut();
  if (Thread_.joinable()) Thread_.join();
  close(ListenFd_);
  close(WakeFds_[0]);
  close(WakeFds_[1]);
}

void TTcpRelay::Cut() {
  char byte = 'x';
  // The result of write is only consumed; a failed wake is left to the poll timeout.
  if (write(WakeFds_[1], &byte, 1) < 0) {
  }
}

void TTcpRelay::Run() {
  std::map<int, int> peers;  // each relayed socket and its partner
  auto closeAll = [&] {
    for (auto& pair : peers) {
      // Lingering on with a zero timeout makes close send a reset instead of an orderly end, so
      // the client's read fails rather than seeing end of data.
      linger hard{1, 0};  // reset, as a killed server's kernel would
      setsockopt(pair.first, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
      close(pair.first);
    }
    peers.clear();
  };
  while (!Stop_) {
    // fds[0] is the listener and fds[1] the wake pipe; the relayed sockets follow from index 2 in
    // map order, which is where the loop below starts.
    std::vector<pollfd> fds = {{ListenFd_, POLLIN, 0}, {WakeFds_[0], POLLIN, 0}};
    for (auto& pair : peers) fds.push_back({pair.first, POLLIN, 0});
    // The timeout makes the loop recheck Stop_ even when nothing arrives.
    if (poll(fds.data(), fds.size(), 200) < 0) break;
    if (fds[1].revents & POLLIN) {
      char buffer[16];
      if (read(WakeFds_[0], buffer, sizeof(buffer)) < 0) {
      }
      // A cut closes every relayed pair but keeps listening, so a later connection is relayed
      // again.
      closeAll();
      // The revents gathered before the cut belong to sockets just closed, so they are not looked
      // at.
      continue;
    }
    if (fds[0].revents & POLLIN) {
      int client = accept(ListenFd_, nullptr, nullptr);
      int server = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in target{};
      target.sin_family = AF_INET;
      target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      target.sin_port = htons(static_cast<uint16_t>(TargetPort_));
      // If the target refuses, both sockets are closed and the client sees its connection end at
      // once.
      if (connect(server, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0) {
        // Both directions are entered so that data arriving on either end finds its partner.
        peers[client] = server;
        peers[server] = client;
      } else {
        close(client);
        close(server);
      }
    }
    for (size_t i = 2; i < fds.size(); ++i) {
      // Hang-up and error are handled like data: the read then returns 0 or fails and the pair is
      // closed.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      auto found = peers.find(fds[i].fd);
      // A socket closed earlier in this pass, as the partner of another, is no longer in the map
      // and is skipped.
      if (found == peers.end()) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
      bool ok = n > 0;
      // Writes repeat until all n bytes are passed on, since one write may take only part.
      for (ssize_t sent = 0; ok && sent < n;) {
        ssize_t w = write(found->second, buffer + sent, n - sent);
        if (w <= 0)
          ok = false;
        else
          sent += w;
      }
      // End of data, a read error or a failed write on either side closes both ends normally,
      // without the reset that Cut uses.
      if (!ok) {
        int a = found->first, b = found->second;
        close(a);
        close(b);
        peers.erase(a);
        peers.erase(b);
      }
    }
  }
  closeAll();
}
