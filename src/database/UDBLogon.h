// Everything needed to reach one database of one kind: the provider, the connection, the SSH
// tunnel and the kind's logon options. It logs on headless from an INI section of a session or
// settings file or from command-line parameters, and re-checks the connection before a run. One
// exists per database kind in use, owned by that kind's database object factory.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/UNameValueList.h"

class TUniConnection;
class TUniProvider;
class TSSHConnection;
class TDBLogonOption;

class TDBLogon {
 public:
  // Creates the provider, the connection (provider name of the kind), the tunnel and the kind's
  // logon options; raises "Can not find class type: ..." for a kind without classes.
  explicit TDBLogon(const std::string& kind);
  ~TDBLogon();
  TDBLogon(const TDBLogon&) = delete;
  TDBLogon& operator=(const TDBLogon&) = delete;

  const std::string& GetDBType() const { return FDBType; }
  TDBLogonOption& GetLogonOption() { return *FLogonOption; }
  TUniConnection& GetConnection() { return *FConnection; }
  const TUniConnection& GetConnection() const { return *FConnection; }
  TSSHConnection& GetTunnel() { return *FTunnel; }

  // Logs on with the options of an INI section, through the tunnel when they say UseSSH. Raises
  // "Can not via ini login database <db>. At SSH connect: <reason>" when the tunnel cannot be
  // set up and "Can not via ini login database <db>. <reason>" when the connection fails.
  bool LogonFromIni(const std::string& fileName, const std::string& section);
  // Logs on with command-line parameters, always directly (no tunnel). Raises "Can not via cmd
  // login database <db>. <reason>".
  bool LogonFromCommandLine(const TNameValueList& params);
  // Logs on to the database another logon is connected to, with its settings, as a connection of
  // its own (through the other's SSH tunnel when it has one: the tunnel takes any number of
  // connections). Raises "Can not login database <db> again. <reason>" when it fails.
  bool LogonLike(TDBLogon& other);
  // Tests the connection with the dialect's current-time query and reopens it when that fails;
  // never raises: a failed reopen is logged and shown in a message box. True when connected.
  bool CheckConnection();
  // The logon options' name of the connection (user@server:port:database).
  std::string GetConnectionName() const;
  // Closes the connection and the tunnel.
  void Disconnect();
  bool IsConnected() const;
  // Only a MySQL connection changes its database; nothing happens for the kinds of this program.
  void ChangeDatabase(const std::string& name);

  // Opens the tunnel to the connection's database port and points the connection at the local
  // end of it (the connection itself is not opened). Used by LogonFromIni and the logon dialog.
  void ConnectTunnel();

  // How a failure is shown to the user (the windowed run installs a message box); empty for runs
  // without windows.
  using TMessageBox = std::function<void(const std::string& text)>;
  static void SetMessageBox(TMessageBox show);

 private:
  // Opens the connection, then the options' after-connect step; the result is whether it is open.
  bool OpenConnection(const std::string& failurePrefix);

  std::string FDBType;
  std::unique_ptr<TUniProvider> FProvider;
  std::unique_ptr<TUniConnection> FConnection;
  std::unique_ptr<TSSHConnection> FTunnel;
  std::unique_ptr<TDBLogonOption> FLogonOption;
};
