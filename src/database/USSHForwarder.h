// The forwarding loop of the SSH tunnel: a thread of its own accepts connections on the local
// listener and carries each through its own direct-tcpip channel of one SSH session. While the
// loop runs it is the only user of the session (libssh sessions are not thread-safe).
#pragma once

#include <libssh/libssh.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "database/ULocalListener.h"

class TSSHForwarder {
 public:
  // The session must be connected and authenticated; it is used by the loop until Stop returns,
  // and stays owned by the caller. The listener is owned from here on.
  TSSHForwarder(ssh_session session, TSocketHandle listener, std::string destHost, int destPort);
  ~TSSHForwarder();  // stops
  TSSHForwarder(const TSSHForwarder&) = delete;
  TSSHForwarder& operator=(const TSSHForwarder&) = delete;

  // Closes the listener and every forwarded connection and joins the thread; idempotent.
  void Stop();
  // Whether the loop still forwards (false once stopped or the SSH connection was lost).
  bool IsRunning() const { return FRunning.load(); }
  // The last failure met while forwarding (a channel the server refused, a lost connection).
  std::string LastError() const;

 private:
  struct TConnection;
  class TLoop;

  void SetLastError(const std::string& message);

  ssh_session FSession;
  TSocketHandle FListener;
  TSocketHandle FWake;  // an eventfd that interrupts the loop's wait
  std::string FDestHost;
  int FDestPort;
  std::atomic<bool> FStopRequested{false};
  std::atomic<bool> FRunning{true};
  mutable std::mutex FErrorLock;
  std::string FLastError;
  std::thread FThread;
};
