// A local port forward through an SSH server: every connection accepted on 127.0.0.1:LocalPort
// is carried through its own direct-tcpip channel to SSHHost:DestPort as seen from the SSH server.
// Forwarding runs on a thread of its own, stopped and joined by Disconnect.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TSSHConnection {
 public:
  // Asked when the server presents a host key that is not among the known keys; returns true to
  // trust (and store) it. The windowed run installs a question box; without one (a headless run)
  // an unknown key is refused with a message naming the host and the key's fingerprint and
  // saying how to trust it.
  using THostKeyQuestion = std::function<bool(const std::string& host, const std::string& text)>;

  TSSHConnection();
  ~TSSHConnection();  // disconnects
  TSSHConnection(const TSSHConnection&) = delete;
  TSSHConnection& operator=(const TSSHConnection&) = delete;

  // Connects and authenticates the client, chooses the local port (LocalPort upward, at most 20
  // probes), starts listening and forwarding. Raises EQuillmoorError with the reason.
  void Connect();
  // Stops the listener, closes every forwarded connection and the session; never raises.
  void Disconnect();
  bool IsChannelConnected() const;
  // The last failure met while forwarding (a connection the server would not forward, the SSH
  // connection lost); empty when there was none. Useful beside a database client's own error.
  std::string LastForwardingError() const;

  void SetHostKeyQuestion(THostKeyQuestion question);
  // The known-hosts file in the user's application data ("Quillmoor" folder).
  static std::string KnownHostsFile();

  std::string SSHHost;
  int SSHPort = 22;
  std::string SSHUserName;
  std::string AuthenticationKind = "Password";
  std::string SSHPassword;
  int LocalPort = 4217;
  int DestPort = 0;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Whether something listens on 127.0.0.1:port (tried by binding the port).
bool IsPortListening(int port);
