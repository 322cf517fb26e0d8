// A connection to one database through a provider chosen by name ("SQL Server", "PostgreSQL"):
// the logon parameters, provider options, open/close, the server's version and transactions.
//
// Provider options: "Authentication" (SQL Server: "auServer" logs on with user and password,
// "auWindows" leaves both empty so that FreeTDS uses the system's single sign-on),
// "UseUnicode" (PostgreSQL: string columns are typed as wide strings; the client encoding is
// UTF-8 either way), "TimeZone" (PostgreSQL: the session's time zone, such as "UTC"),
// "LoginTimeout" (seconds, default 15).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dac/UDacConnection.h"
#include "dac/USpecificOptions.h"

// An object that holds results or loads of a connection's session: told before the session ends.
class TUniConnectionClient {
 public:
  virtual ~TUniConnectionClient() = default;
  virtual void ConnectionClosing() = 0;
  // The connection object itself is being destroyed: forget it.
  virtual void ConnectionDestroyed() = 0;
};

class TUniConnection {
 public:
  TUniConnection() = default;
  explicit TUniConnection(std::string providerName) : FProviderName(std::move(providerName)) {}
  ~TUniConnection();
  TUniConnection(const TUniConnection&) = delete;
  TUniConnection& operator=(const TUniConnection&) = delete;

  void SetProviderName(const std::string& name);
  const std::string& GetProviderName() const { return FProviderName; }
  void SetServer(const std::string& value) { FSettings.Server = value; }
  const std::string& GetServer() const { return FSettings.Server; }
  void SetPort(int value) { FSettings.Port = value; }
  int GetPort() const { return FSettings.Port; }
  void SetDatabase(const std::string& value) { FSettings.Database = value; }
  const std::string& GetDatabase() const { return FSettings.Database; }
  void SetUsername(const std::string& value) { FSettings.Username = value; }
  const std::string& GetUsername() const { return FSettings.Username; }
  void SetPassword(const std::string& value) { FSettings.Password = value; }
  const std::string& GetPassword() const { return FSettings.Password; }
  void SetLoginPrompt(bool value) { FLoginPrompt = value; }  // kept for callers; never prompts
  bool GetLoginPrompt() const { return FLoginPrompt; }
  TSpecificOptions& SpecificOptions() { return FSettings.Options; }
  // Everything the connection logs on with (another connection to the same database takes them).
  const TDacConnectSettings& Settings() const { return FSettings; }
  void SetSettings(const TDacConnectSettings& settings) { FSettings = settings; }
  const TSpecificOptions& SpecificOptions() const { return FSettings.Options; }

  void Open();   // raises EUniError with the server's or the client library's message
  void Close();  // never raises
  // Opens the session unless it is open; a session that was lost while KeepSession is set is not
  // reopened (raises EUniError with ConnectionLost): what it held, an open transaction and the
  // settings made in it, went with it, and its user must learn so rather than write on.
  void EnsureOpen();
  void SetKeepSession(bool keep) { FKeepSession = keep; }
  bool KeepSession() const { return FKeepSession; }
  void Connect() { Open(); }
  void Disconnect() { Close(); }
  bool Connected() const;

  std::string GetServerVersion();  // "" when not connected
  std::string GetServerVersionFull();

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction();

  // Runs a statement without parameters and without result; returns the rows it affected.
  long long ExecSQL(const std::string& sql);

  // The open provider session; raises "Connection is not open" when there is none.
  TDacConnection& Provider();

  // Queries and loaders bound to this connection; closing the connection closes them first.
  void RegisterClient(TUniConnectionClient* client);
  void UnregisterClient(TUniConnectionClient* client);

 private:
  std::string FProviderName;
  TDacConnectSettings FSettings;
  bool FLoginPrompt = false;
  bool FKeepSession = false;
  std::unique_ptr<TDacConnection> FProvider;
  std::vector<TUniConnectionClient*> FClients;
};
