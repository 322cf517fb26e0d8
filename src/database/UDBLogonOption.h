// Logon parameters of one database connection and the three places they are stored: the per-user
// list of recent logons, an INI section of a session file ("SourceDB"/"TargetDB"), and the command
// line. Stored passwords go through the password cipher.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/UNameValueList.h"

class TUniConnection;
class TSSHConnection;

// The SSH tunnel settings of a logon.
class TSSHConnectionOption {
 public:
  void AssignFromTunnel(const TSSHConnection& tunnel);
  void AssignToTunnel(TSSHConnection& tunnel) const;
  void LoadFromRegistry(const std::string& key);
  void SaveToRegistry(const std::string& key) const;
  void LoadFromIni(const std::string& fileName, const std::string& section);
  void SaveToIni(const std::string& fileName, const std::string& section) const;

  std::string SSHHost;
  int SSHPort = 22;
  std::string SSHUserName;
  bool SSHSavePassword = false;
  std::string SSHPassword;
  bool SSHPasswordEncrypted = false;
};

class TLogonOption {
 public:
  virtual ~TLogonOption() = default;

  virtual std::string GetRegistryKey() const = 0;
  // Checks the required fields; on the first gap returns false with ErrorMessage set.
  virtual bool Validate() = 0;
  virtual void LoadFromRegistry(const std::string& name);
  virtual void SaveToRegistry(const std::string& name);
  virtual void LoadFromIni(const std::string& fileName, const std::string& section);
  virtual void SaveToIni(const std::string& fileName, const std::string& section);
  virtual std::string GetDisplayName() const = 0;
  virtual void LoadFromCommandLine(const TNameValueList& params) = 0;
  virtual std::string GetCommandLineText() const = 0;
  virtual std::string GetLogText() const { return {}; }

  // The list key + "\" + the escaped logon name.
  std::string GetServerKey(const std::string& name) const;
  // The recent logons, in the store's order, without "LastTime".
  std::vector<std::string> GetServerList() const;
  std::string GetLastServer(const std::string& prefix) const;
  void SetLastServer(const std::string& name, const std::string& prefix);

  // "\" is stored as "//"; "_$slash$_" of older lists is read as "\" too.
  static std::string EncodeServerName(const std::string& name);
  static std::string DecodeServerName(const std::string& name);

  std::string Password;
  bool SavePassword = false;
  bool PasswordEncrypted = false;
  std::string ErrorMessage;
  std::string UseUnicode;
};

class TDBLogonOption : public TLogonOption {
 public:
  TDBLogonOption();
  ~TDBLogonOption() override;

  std::string GetRegistryKey() const override;
  std::string GetDisplayName() const override { return GetDBType(); }
  void LoadFromRegistry(const std::string& name) override;
  void SaveToRegistry(const std::string& name) override;
  void LoadFromIni(const std::string& fileName, const std::string& section) override;
  void SaveToIni(const std::string& fileName, const std::string& section) override;
  std::string GetLogText() const override;

  virtual void ReadFromConnection(const TUniConnection& connection) = 0;
  virtual void WriteToConnection(TUniConnection& connection) const = 0;
  // The data-access provider name of the kind: "SQL Server" or "PostgreSQL".
  virtual std::string GetDBType() const = 0;
  virtual void ReadFrom(const TUniConnection& connection, const TSSHConnection& tunnel);
  virtual void WriteTo(TUniConnection& connection, TSSHConnection& tunnel) const;
  virtual void PrepareConnection(TUniConnection& connection) {}
  virtual void AfterConnect(TUniConnection& connection) {}
  // user@server:port:database, each part present only when set.
  virtual std::string GetConnectionName(const TUniConnection& connection) const;
  // Where the logon goes, for messages: "host:port" (the kind's default port when none is set),
  // followed by " through SSH host:port" when the tunnel is used.
  virtual std::string GetAddressText() const { return TunnelText(); }

 protected:
  // " through SSH host:port" when UseSSH, else empty.
  std::string TunnelText() const;

 public:
  bool UseSSH = false;
  std::unique_ptr<TSSHConnectionOption> SSHOption;
  std::string Username;
};

// "user@server:port:database" from the parts (empty parts left out, a trailing ":" dropped).
std::string BuildConnectionName(const std::string& user, const std::string& server, int port,
                                const std::string& database);

// A command-line value: the long key's, or the short key's when the long one gives empty text;
// trimmed either way.
std::string CommandLineValue(const TNameValueList& params, const std::string& longKey,
                             const std::string& shortKey);

// A side's password from the command line: the first line of the file that fileKey names, else
// CommandLineValue of the password keys. Raises EInOutError naming a file that cannot be read.
std::string CommandLinePassword(const TNameValueList& params, const std::string& longKey,
                                const std::string& fileKey, const std::string& shortKey);

// The first line of a password file, exactly, without its line end (LF or CR LF); a byte order
// mark is dropped. Raises EInOutError naming the file.
std::string ReadPasswordFile(const std::string& fileName);
