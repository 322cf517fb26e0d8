// The forwarding loop of the SSH tunnel.
//
// One round of the loop accepts waiting local connections and pumps every connection in both
// directions as far as it goes without blocking; then the loop waits (ssh_event_dopoll) on the
// SSH socket, the listener, the wake-up descriptor and those local sockets that have something to
// do. A local socket is waited on for reading only while its channel can take data (remote window
// open) and for writing only while data for it is pending, so the wait never returns for nothing.
// libssh may take packets of any channel off the SSH socket while another channel is being
// served; the channel callbacks note that, and the loop runs another round before it waits.
#include "database/USSHForwarder.h"

#include <arpa/inet.h>
#include <libssh/callbacks.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr auto ChannelOpenTimeout = std::chrono::seconds(15);
constexpr size_t ChunkSize = 64 * 1024;
// Chunks one connection may move per direction in one round, so that a busy connection cannot
// starve the others.
constexpr int ChunksPerRound = 16;
// Waits are bounded, so that nothing unforeseen can hold a connection up for long.
constexpr int IdleWaitMs = 1000;
// While a channel is being opened its confirmation is not announced by a callback; look often.
constexpr int OpeningWaitMs = 20;

int IgnoreEvent(socket_t, int, void*) { return 0; }

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

struct TSSHForwarder::TConnection {
  TSocketHandle Local;
  int SourcePort = 0;
  ssh_channel Channel = nullptr;
  ssh_channel_callbacks_struct Callbacks{};
  bool Open = false;
  TClock::time_point OpenDeadline;
  std::string ToLocal;  // read from the channel, not yet written to the local socket
  size_t ToLocalSent = 0;
  std::string ToChannel;  // read from the local socket, not yet taken by the channel
  size_t ToChannelSent = 0;
  bool LocalEof = false;       // the local client finished sending
  bool EofSent = false;        // ... and the channel was told so
  bool RemoteEof = false;      // the far end finished sending
  bool LocalShutDown = false;  // ... and the local client was told so
  bool Finished = false;
  short Registered = 0;  // the events the loop waits for on Local
};

class TSSHForwarder::TLoop {
 public:
  explicit TLoop(TSSHForwarder& owner);
  ~TLoop();
  TLoop(const TLoop&) = delete;
  TLoop& operator=(const TLoop&) = delete;

  void Run();

 private:
  void AcceptConnections();
  bool Pump(TConnection& connection);
  bool PumpToLocal(TConnection& connection);
  bool PumpToChannel(TConnection& connection);
  void Fail(TConnection& connection, const std::string& message);
  void Release(TConnection& connection);
  void UpdateRegistration(TConnection& connection);
  int WaitTimeout(bool busy) const;
  bool SessionAlive() const;
  void DrainWake();

  static int OnChannelData(ssh_session, ssh_channel, void*, uint32_t, int, void* userdata);
  static void OnChannelEvent(ssh_session, ssh_channel, void* userdata);
  static int OnChannelWindow(ssh_session, ssh_channel, uint32_t, void* userdata);

  TSSHForwarder& FOwner;
  ssh_event FEvent = nullptr;
  bool FListening = false;
  std::list<std::unique_ptr<TConnection>> FConnections;
  bool FActivity = false;  // libssh moved something for a channel since the round began
  std::vector<char> FBuffer;
};

TSSHForwarder::TLoop::TLoop(TSSHForwarder& owner) : FOwner(owner), FBuffer(ChunkSize) {
  FEvent = ssh_event_new();
  if (FEvent == nullptr) return;
  ssh_event_add_session(FEvent, FOwner.FSession);
  ssh_event_add_fd(FEvent, FOwner.FWake.Fd(), POLLIN, IgnoreEvent, nullptr);
  FListening =
      ssh_event_add_fd(FEvent, FOwner.FListener.Fd(), POLLIN, IgnoreEvent, nullptr) == SSH_OK;
}

TSSHForwarder::TLoop::~TLoop() {
  for (auto& connection : FConnections) Release(*connection);
  FConnections.clear();
  if (FEvent != nullptr) {
    if (FListening) ssh_event_remove_fd(FEvent, FOwner.FListener.Fd());
    ssh_event_remove_fd(FEvent, FOwner.FWake.Fd());
    ssh_event_remove_session(FEvent, FOwner.FSession);
    ssh_event_free(FEvent);
  }
  // New local connections are refused from now on.
  FOwner.FListener.Close();
}

int TSSHForwarder::TLoop::OnChannelData(ssh_session, ssh_channel, void*, uint32_t, int,
                                        void* userdata) {
  static_cast<TLoop*>(userdata)->FActivity = true;
  return 0;  // the data stays in the channel's buffer; the round reads it from there
}

void TSSHForwarder::TLoop::OnChannelEvent(ssh_session, ssh_channel, void* userdata) {
  static_cast<TLoop*>(userdata)->FActivity = true;
}

int TSSHForwarder::TLoop::OnChannelWindow(ssh_session, ssh_channel, uint32_t, void* userdata) {
  static_cast<TLoop*>(userdata)->FActivity = true;
  return 0;
}

bool TSSHForwarder::TLoop::SessionAlive() const {
  return ssh_is_connected(FOwner.FSession) != 0 &&
         (ssh_get_status(FOwner.FSession) & (SSH_CLOSED | SSH_CLOSED_ERROR)) == 0;
}

void TSSHForwarder::TLoop::DrainWake() {
  uint64_t count = 0;
  while (read(FOwner.FWake.Fd(), &count, sizeof count) > 0) {
  }
}

void TSSHForwarder::TLoop::Run() {
  if (FEvent == nullptr || !FListening || !FOwner.FWake.IsValid()) {
    FOwner.SetLastError("Cannot start forwarding through the SSH tunnel.");
    return;
  }
  ssh_set_blocking(FOwner.FSession, 0);
  while (!FOwner.FStopRequested.load()) {
    FActivity = false;
    AcceptConnections();
    bool busy = false;
    for (auto& connection : FConnections) busy = Pump(*connection) || busy;
    for (auto it = FConnections.begin(); it != FConnections.end();) {
      if ((*it)->Finished) {
        Release(**it);
        it = FConnections.erase(it);
      } else {
        UpdateRegistration(**it);
        ++it;
      }
    }
    if (!SessionAlive()) {
      FOwner.SetLastError(std::string("The SSH connection was lost: ") +
                          ssh_get_error(FOwner.FSession));
      return;
    }
    ssh_event_dopoll(FEvent, WaitTimeout(busy || FActivity));
    DrainWake();
  }
}

int TSSHForwarder::TLoop::WaitTimeout(bool busy) const {
  if (busy) return 0;
  for (const auto& connection : FConnections)
    if (!connection->Open) return OpeningWaitMs;
  return IdleWaitMs;
}

void TSSHForwarder::TLoop::AcceptConnections() {
  for (;;) {
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    int fd = accept4(FOwner.FListener.Fd(), reinterpret_cast<sockaddr*>(&peer), &peerLength,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // none waiting (or a connection that was reset before we took it)
    auto connection = std::make_unique<TConnection>();
    connection->Local = TSocketHandle(fd);
    connection->SourcePort = ntohs(peer.sin_port);
    connection->Channel = ssh_channel_new(FOwner.FSession);
    if (connection->Channel == nullptr) {
      FOwner.SetLastError(std::string("Cannot create an SSH channel: ") +
                          ssh_get_error(FOwner.FSession));
      continue;  // the local socket closes with the connection object
    }
    ssh_callbacks_init(&connection->Callbacks);
    connection->Callbacks.userdata = this;
    connection->Callbacks.channel_data_function = OnChannelData;
    connection->Callbacks.channel_eof_function = OnChannelEvent;
    connection->Callbacks.channel_close_function = OnChannelEvent;
    connection->Callbacks.channel_write_wontblock_function = OnChannelWindow;
    ssh_set_channel_callbacks(connection->Channel, &connection->Callbacks);
    connection->OpenDeadline = TClock::now() + ChannelOpenTimeout;
    FConnections.push_back(std::move(connection));
  }
}

bool TSSHForwarder::TLoop::Pump(TConnection& connection) {
  if (connection.Finished) return false;
  if (!connection.Open) {
    int rc = ssh_channel_open_forward(connection.Channel, FOwner.FDestHost.c_str(),
                                      FOwner.FDestPort, "127.0.0.1", connection.SourcePort);
    if (rc == SSH_AGAIN) {
      if (TClock::now() > connection.OpenDeadline)
        Fail(connection, "The SSH server did not open the forwarded channel to " +
                             FOwner.FDestHost + ":" + std::to_string(FOwner.FDestPort) +
                             " in time.");
      return false;
    }
    if (rc != SSH_OK) {
      Fail(connection, "The SSH server refused to forward a connection to " + FOwner.FDestHost +
                           ":" + std::to_string(FOwner.FDestPort) + ": " +
                           ssh_get_error(FOwner.FSession));
      return false;
    }
    connection.Open = true;
  }
  bool busy = PumpToLocal(connection);
  if (!connection.Finished) busy = PumpToChannel(connection) || busy;
  if (connection.Finished) return false;
  if (connection.EofSent && connection.LocalShutDown) {
    connection.Finished = true;  // both directions are done
  } else if (ssh_channel_is_closed(connection.Channel) && connection.ToLocal.empty() &&
             connection.RemoteEof) {
    connection.Finished = true;  // the far end closed and everything it sent was delivered
  }
  return busy;
}

// Channel to local socket. Returns true when the round's share ran out with data left.
bool TSSHForwarder::TLoop::PumpToLocal(TConnection& connection) {
  for (int chunk = 0; chunk < ChunksPerRound; ++chunk) {
    if (connection.ToLocal.empty()) {
      if (connection.RemoteEof) break;
      int count = ssh_channel_read_nonblocking(connection.Channel, FBuffer.data(),
                                               static_cast<uint32_t>(FBuffer.size()), 0);
      if (count == SSH_EOF || (count == 0 && ssh_channel_is_eof(connection.Channel))) {
        connection.RemoteEof = true;
        break;
      }
      if (count < 0) {
        Fail(connection,
             std::string("Reading from the SSH channel failed: ") + ssh_get_error(FOwner.FSession));
        return false;
      }
      if (count == 0) return false;  // nothing buffered now
      connection.ToLocal.assign(FBuffer.data(), static_cast<size_t>(count));
      connection.ToLocalSent = 0;
    }
    ssize_t sent =
        send(connection.Local.Fd(), connection.ToLocal.data() + connection.ToLocalSent,
             connection.ToLocal.size() - connection.ToLocalSent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (WouldBlock(errno)) return false;  // wait until the socket takes more
      connection.Finished = true;           // the local client went away
      return false;
    }
    connection.ToLocalSent += static_cast<size_t>(sent);
    if (connection.ToLocalSent < connection.ToLocal.size()) return false;
    connection.ToLocal.clear();
    connection.ToLocalSent = 0;
    if (chunk == ChunksPerRound - 1) return true;
  }
  if (connection.RemoteEof && connection.ToLocal.empty() && !connection.LocalShutDown) {
    shutdown(connection.Local.Fd(), SHUT_WR);
    connection.LocalShutDown = true;
  }
  return false;
}

// Local socket to channel. Returns true when the round's share ran out with data left.
bool TSSHForwarder::TLoop::PumpToChannel(TConnection& connection) {
  for (int chunk = 0; chunk < ChunksPerRound; ++chunk) {
    if (connection.ToChannel.empty()) {
      if (connection.LocalEof) break;
      uint32_t window = ssh_channel_window_size(connection.Channel);
      if (window == 0) return false;  // the window adjustment wakes the loop
      ssize_t count = recv(connection.Local.Fd(), FBuffer.data(),
                           std::min<size_t>(window, FBuffer.size()), MSG_DONTWAIT);
      if (count < 0 && WouldBlock(errno)) return false;
      if (count < 0) {
        connection.Finished = true;  // reset by the local client
        return false;
      }
      if (count == 0) {
        connection.LocalEof = true;
        break;
      }
      connection.ToChannel.assign(FBuffer.data(), static_cast<size_t>(count));
      connection.ToChannelSent = 0;
    }
    uint32_t window = ssh_channel_window_size(connection.Channel);
    size_t length =
        std::min<size_t>(connection.ToChannel.size() - connection.ToChannelSent, window);
    if (length == 0) return false;
    int written = ssh_channel_write(connection.Channel,
                                    connection.ToChannel.data() + connection.ToChannelSent,
                                    static_cast<uint32_t>(length));
    if (written < 0) {
      Fail(connection,
           std::string("Writing to the SSH channel failed: ") + ssh_get_error(FOwner.FSession));
      return false;
    }
    connection.ToChannelSent += static_cast<size_t>(written);
    if (connection.ToChannelSent < connection.ToChannel.size()) return false;
    connection.ToChannel.clear();
    connection.ToChannelSent = 0;
    if (chunk == ChunksPerRound - 1) return true;
  }
  if (connection.LocalEof && connection.ToChannel.empty() && !connection.EofSent) {
    ssh_channel_send_eof(connection.Channel);  // may fail when the far end closed already
    connection.EofSent = true;
  }
  return false;
}

void TSSHForwarder::TLoop::Fail(TConnection& connection, const std::string& message) {
  FOwner.SetLastError(message);
  connection.Finished = true;
}

void TSSHForwarder::TLoop::UpdateRegistration(TConnection& connection) {
  short wanted = 0;
  if (connection.Open) {
    if (!connection.LocalEof && connection.ToChannel.empty() &&
        ssh_channel_window_size(connection.Channel) > 0)
      wanted |= POLLIN;
    if (!connection.ToLocal.empty()) wanted |= POLLOUT;
  }
  if (wanted == connection.Registered) return;
  if (connection.Registered != 0) ssh_event_remove_fd(FEvent, connection.Local.Fd());
  connection.Registered = 0;
  if (wanted != 0 &&
      ssh_event_add_fd(FEvent, connection.Local.Fd(), wanted, IgnoreEvent, nullptr) == SSH_OK)
    connection.Registered = wanted;
}

void TSSHForwarder::TLoop::Release(TConnection& connection) {
  if (connection.Registered != 0) ssh_event_remove_fd(FEvent, connection.Local.Fd());
  connection.Registered = 0;
  if (connection.Channel != nullptr) {
    ssh_remove_channel_callbacks(connection.Channel, &connection.Callbacks);
    if (ssh_channel_is_open(connection.Channel)) ssh_channel_close(connection.Channel);
    ssh_channel_free(connection.Channel);
    connection.Channel = nullptr;
  }
  connection.Local.Close();
}

TSSHForwarder::TSSHForwarder(ssh_session session, TSocketHandle listener, std::string destHost,
                             int destPort)
    : FSession(session),
      FListener(std::move(listener)),
      FWake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      FDestHost(std::move(destHost)),
      FDestPort(destPort) {
  FThread = std::thread([this] {
    {
      TLoop loop(*this);
      loop.Run();
    }
    FRunning.store(false);
  });
}

TSSHForwarder::~TSSHForwarder() { Stop(); }

void TSSHForwarder::Stop() {
  FStopRequested.store(true);
  if (FWake.IsValid()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = write(FWake.Fd(), &one, sizeof one);
  }
  if (FThread.joinable()) FThread.join();
  FRunning.store(false);
}

std::string TSSHForwarder::LastError() const {
  std::lock_guard<std::mutex> guard(FErrorLock);
  return FLastError;
}

void TSSHForwarder::SetLastError(const std::string& message) {
  std::lock_guard<std::mutex> guard(FErrorLock);
  FLastError = message;
}
