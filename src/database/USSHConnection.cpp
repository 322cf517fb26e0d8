// The SSH tunnel: connecting and authenticating the libssh session, checking the server's host
// key, choosing the local port and handing session and listener to the forwarding loop.
#include "database/USSHConnection.h"

#include <libssh/libssh.h>

#include "database/ULocalListener.h"
#include "database/USSHForwarder.h"
#include "database/USSHHostKeys.h"
#include "platform/UPlatformError.h"
#include "platform/UUserFolders.h"

namespace {

constexpr int MaxPortProbes = 20;
constexpr long ConnectTimeoutSeconds = 15;

struct TSessionDeleter {
  void operator()(ssh_session session) const {
    if (ssh_is_connected(session)) ssh_disconnect(session);
    ssh_free(session);
  }
};
using TSessionPtr = std::unique_ptr<std::remove_pointer_t<ssh_session>, TSessionDeleter>;

std::string SessionError(ssh_session session) {
  const char* text = ssh_get_error(session);
  return text != nullptr && *text != 0 ? text : "unknown error";
}

// libssh leaves its error text empty when the server merely declines the offered keys.
std::string AuthenticationError(ssh_session session, int result) {
  const char* text = ssh_get_error(session);
  if (text != nullptr && *text != 0) return text;
  if (result == SSH_AUTH_DENIED) return "Access denied (no key of the user was accepted)";
  if (result == SSH_AUTH_PARTIAL) return "the server asks for a further authentication method";
  return "unknown error";
}

void SetOption(ssh_session session, ssh_options_e option, const void* value, const char* what) {
  if (ssh_options_set(session, option, value) != SSH_OK)
    throw EQuillmoorError(std::string("Cannot set the SSH ") + what + ": " + SessionError(session));
}

}  // namespace

struct TSSHConnection::TImpl {
  THostKeyQuestion Question;
  std::string LastForwardingError;  // kept from a forwarder that is gone
  TSessionPtr Session;
  std::unique_ptr<TSSHForwarder> Forwarder;
};

TSSHConnection::TSSHConnection() : FImpl(std::make_unique<TImpl>()) {}

TSSHConnection::~TSSHConnection() { Disconnect(); }

void TSSHConnection::SetHostKeyQuestion(THostKeyQuestion question) {
  FImpl->Question = std::move(question);
}

std::string TSSHConnection::KnownHostsFile() {
  return GetAppDataFolder("Quillmoor") + "ssh_known_hosts";
}

void TSSHConnection::Connect() {
  Disconnect();
  FImpl->LastForwardingError.clear();
  if (DestPort < 1 || DestPort > 65535)
    throw EQuillmoorError("The database port to reach through the SSH tunnel is not valid: " +
                          std::to_string(DestPort) + ".");
  const std::string knownHosts = KnownHostsFile();
  const std::string server = SSHHost + ":" + std::to_string(SSHPort);

  TSessionPtr session(ssh_new());
  if (!session) throw EQuillmoorError("Cannot create an SSH session.");
  ssh_session s = session.get();
  // The user's OpenSSH configuration is not read: the logon settings alone decide where we go.
  int processConfig = 0;
  SetOption(s, SSH_OPTIONS_PROCESS_CONFIG, &processConfig, "options");
  SetOption(s, SSH_OPTIONS_HOST, SSHHost.c_str(), "host");
  unsigned int port = static_cast<unsigned int>(SSHPort);
  SetOption(s, SSH_OPTIONS_PORT, &port, "port");
  if (!SSHUserName.empty()) SetOption(s, SSH_OPTIONS_USER, SSHUserName.c_str(), "user");
  SetOption(s, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str(), "known-hosts file");
  long timeout = ConnectTimeoutSeconds;
  SetOption(s, SSH_OPTIONS_TIMEOUT, &timeout, "time-out");

  if (ssh_connect(s) != SSH_OK)
    throw EQuillmoorError("Cannot connect to SSH server " + server + ": " + SessionError(s));

  VerifyServerHostKey(s, SSHHost, SSHPort, knownHosts, FImpl->Question);

  int auth = AuthenticationKind == "Password"
                 ? ssh_userauth_password(s, nullptr, SSHPassword.c_str())
                 : ssh_userauth_publickey_auto(s, nullptr, nullptr);
  if (auth != SSH_AUTH_SUCCESS)
    throw EQuillmoorError("SSH authentication of user \"" + SSHUserName + "\" at " + server +
                          " failed: " + AuthenticationError(s, auth));

  // The listening socket is the probe itself, so no other program can take the port between
  // the check and the listen.
  TSocketHandle listener;
  for (int probe = 1;; ++probe) {
    listener = ListenOnLocalPort(LocalPort);
    if (listener.IsValid()) break;
    if (probe == MaxPortProbes)
      throw EQuillmoorError("Can not use SSH tunneling: bing listen port error.");
    ++LocalPort;
  }

  FImpl->Forwarder = std::make_unique<TSSHForwarder>(s, std::move(listener), SSHHost, DestPort);
  FImpl->Session = std::move(session);
}

void TSSHConnection::Disconnect() {
  if (!FImpl) return;
  // The loop is stopped first: it uses the session until then.
  if (FImpl->Forwarder) {
    FImpl->Forwarder->Stop();
    FImpl->LastForwardingError = FImpl->Forwarder->LastError();
    FImpl->Forwarder.reset();
  }
  FImpl->Session.reset();
}

bool TSSHConnection::IsChannelConnected() const {
  return FImpl->Forwarder && FImpl->Forwarder->IsRunning();
}

std::string TSSHConnection::LastForwardingError() const {
  return FImpl->Forwarder ? FImpl->Forwarder->LastError() : FImpl->LastForwardingError;
}

bool IsPortListening(int port) { return !ListenOnLocalPort(port).IsValid(); }
