// Local TCP sockets of the SSH tunnel: an owning socket handle and the listener on 127.0.0.1.
#pragma once

#include <utility>

// Owns one socket descriptor and closes it when it goes.
class TSocketHandle {
 public:
  TSocketHandle() = default;
  explicit TSocketHandle(int fd) : FFd(fd) {}
  ~TSocketHandle() { Close(); }
  TSocketHandle(TSocketHandle&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  TSocketHandle& operator=(TSocketHandle&& other) noexcept;
  TSocketHandle(const TSocketHandle&) = delete;
  TSocketHandle& operator=(const TSocketHandle&) = delete;

  int Fd() const { return FFd; }
  bool IsValid() const { return FFd >= 0; }
  void Close();

 private:
  int FFd = -1;
};

// Binds 127.0.0.1:port and listens (non-blocking). Returns an invalid handle when the port is
// out of range or something already listens there. Address reuse is on, so connections of an
// earlier tunnel that linger in TIME_WAIT do not make the port look busy.
TSocketHandle ListenOnLocalPort(int port);

// Sets O_NONBLOCK on a descriptor; false when that fails.
bool MakeNonBlocking(int fd);
