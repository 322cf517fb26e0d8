// Local TCP sockets of the SSH tunnel.
#include "database/ULocalListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The self-check keeps a self-move from closing the descriptor it would then keep. The other
// handle is left at -1, so its destructor closes nothing.
TSocketHandle& TSocketHandle::operator=(TSocketHandle&& other) noexcept {
  if (this != &other) {
    Close();
    FFd = std::exchange(other.FFd, -1);
  }
  return *this;
}

void TSocketHandle::Close() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
}

// Reads the flags first so the other file status flags are kept when O_NONBLOCK is added.
bool MakeNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Port 0 is refused, so the system never picks a port on its own. On each failed step the local
// handle closes the partly set-up socket as it goes out of scope.
TSocketHandle ListenOnLocalPort(int port) {
  if (port < 1 || port > 65535) return {};
  TSocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.IsValid()) return {};
  int on = 1;
  setsockopt(socket.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return {};
  if (listen(socket.Fd(), SOMAXCONN) != 0) return {};
  if (!MakeNonBlocking(socket.Fd())) return {};
  return socket;
}
