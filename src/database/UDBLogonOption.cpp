// Logon parameters in the recent-logon list, INI sections and the command line.
#include "database/UDBLogonOption.h"

#include "dac/UUniConnection.h"
#include "database/UCryptUtil.h"
#include "database/USSHConnection.h"
#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/URegistry.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

bool ReadRegBool(const TRegistry& registry, const std::string& key, const std::string& name) {
  // Registry booleans are stored as text; missing or non-numeric text counts as false through the
  // default 0.
  return StrToIntDef(registry.ReadString(key, name), 0) != 0;
}

void WriteRegBool(TRegistry& registry, const std::string& key, const std::string& name,
                  bool value) {
  // Written as "1" or "0" so ReadRegBool reads it back.
  registry.WriteString(key, name, value ? "1" : "0");
}

// UseUnicode is kept as text, and this is the form the loaders store in it.
std::string BoolText(bool value) { return value ? "True" : "False"; }

// A text held as a boolean ("True", "False", a number); false when unreadable.
bool TextAsBool(const std::string& text) {
  // The comparison ignores case, so "TRUE" is true; "-1" is true and "abc" is false.
  if (SameText(text, "true")) return true;
  if (SameText(text, "false")) return false;
  return StrToIntDef(text, 0) != 0;
}

}  // namespace

std::string BuildConnectionName(const std::string& user, const std::string& server, int port,
                                const std::string& database) {
  // Example: user "sa", server "db", port 5432 and an empty database build "sa@db:5432:", and the
  // trailing ':' is dropped to give "sa@db:5432". A port of 0 or less is left out.
  std::string name;
  if (!user.empty()) name += user + "@";
  if (!server.empty()) name += server + ":";
  if (port > 0) name += std::to_string(port) + ":";
  if (!database.empty()) name += database;
  // Only one trailing colon is removed; when a database is present the name ends with it instead.
  if (!name.empty() && name.back() == ':') name.pop_back();
  return name;
}

std::string CommandLineValue(const TNameValueList& params, const std::string& longKey,
                             const std::string& shortKey) {
  std::string value = TrimBlanks(params.Value(longKey));
  // The long key wins; the short key is asked only when the long value is blank and a short key is
  // given.
  if (value.empty() && !shortKey.empty()) value = TrimBlanks(params.Value(shortKey));
  return value;
}

std::string CommandLinePassword(const TNameValueList& params, const std::string& longKey,
                                const std::string& fileKey, const std::string& shortKey) {
  std::string file = TrimBlanks(params.Value(fileKey));
  // A password file wins over a password given directly.
  if (!file.empty()) return ReadPasswordFile(file);
  return CommandLineValue(params, longKey, shortKey);
}

std::string ReadPasswordFile(const std::string& fileName) {
  std::string text = ReadTextFile(fileName);
  // Only the first line is kept; when there is no line break, find_first_of returns npos and
  // substr takes the whole text.
  return text.substr(0, text.find_first_of("\r\n"));
}

// --- TSSHConnectionOption ---

void TSSHConnectionOption::AssignFromTunnel(const TSSHConnection& tunnel) {
  // Only the four connection fields are copied; the save and encrypted flags keep their values.
  SSHHost = tunnel.SSHHost;
  SSHPort = tunnel.SSHPort;
  SSHUserName = tunnel.SSHUserName;
  SSHPassword = tunnel.SSHPassword;
}

void TSSHConnectionOption::AssignToTunnel(TSSHConnection& tunnel) const {
  tunnel.SSHHost = SSHHost;
  tunnel.SSHPort = SSHPort;
  tunnel.SSHUserName = SSHUserName;
  tunnel.SSHPassword = SSHPassword;
}

void TSSHConnectionOption::LoadFromRegistry(const std::string& key) {
  TRegistry registry;
  SSHHost = registry.ReadString(key, "SSHHost");
  // A missing SSHPort or SSHSavePassword raises, while other missing values are read as they come;
  // a port that is not a number still falls back to 22.
  if (!registry.ValueExists(key, "SSHPort"))
    throw EQuillmoorError("Invalid data type for 'SSHPort' in \"" + key + "\"");
  SSHPort = StrToIntDef(registry.ReadString(key, "SSHPort"), 22);
  SSHUserName = registry.ReadString(key, "SSHUserName");
  if (!registry.ValueExists(key, "SSHSavePassword"))
    throw EQuillmoorError("Invalid data type for 'SSHSavePassword' in \"" + key + "\"");
  SSHSavePassword = ReadRegBool(registry, key, "SSHSavePassword");
  SSHPasswordEncrypted = ReadRegBool(registry, key, "SSHPasswordEncrypted");
  SSHPassword = registry.ReadString(key, "SSHPassword");
  // After loading, SSHPassword holds the decrypted password.
  if (SSHPasswordEncrypted && !SSHPassword.empty()) SSHPassword = DecryptPassword(SSHPassword);
}

void TSSHConnectionOption::SaveToRegistry(const std::string& key) const {
  TRegistry registry;
  registry.WriteString(key, "SSHHost", SSHHost);
  registry.WriteString(key, "SSHPort", std::to_string(SSHPort));
  registry.WriteString(key, "SSHUserName", SSHUserName);
  WriteRegBool(registry, key, "SSHSavePassword", SSHSavePassword);
  // The password is always stored encrypted, so loading decrypts whenever one is present.
  WriteRegBool(registry, key, "SSHPasswordEncrypted", true);
  // Without SSHSavePassword an empty password is written over any earlier one.
  registry.WriteString(
      key, "SSHPassword",
      SSHSavePassword && !SSHPassword.empty() ? EncryptPassword(SSHPassword) : std::string());
}

void TSSHConnectionOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(fileName);
  SSHHost = ini.ReadString(section, "SSHHost", "");
  // Absent keys give port 22, false flags and empty strings.
  SSHPort = ini.ReadInteger(section, "SSHPort", 22);
  SSHUserName = ini.ReadString(section, "SSHUserName", "");
  SSHSavePassword = ini.ReadBool(section, "SSHSavePassword", false);
  SSHPasswordEncrypted = ini.ReadBool(section, "SSHPasswordEncrypted", false);
  SSHPassword = ini.ReadString(section, "SSHPassword", "");
  if (SSHPasswordEncrypted && !SSHPassword.empty()) SSHPassword = DecryptPassword(SSHPassword);
}

void TSSHConnectionOption::SaveToIni(const std::string& fileName,
                                     const std::string& section) const {
  TIniFile ini(fileName);
  ini.WriteString(section, "SSHHost", SSHHost);
  ini.WriteInteger(section, "SSHPort", SSHPort);
  ini.WriteString(section, "SSHUserName", SSHUserName);
  ini.WriteBool(section, "SSHSavePassword", SSHSavePassword);
  ini.WriteBool(section, "SSHPasswordEncrypted", true);
  // Unlike SaveToRegistry, the password is written whatever SSHSavePassword says.
  ini.WriteString(section, "SSHPassword", SSHPassword.empty() ? "" : EncryptPassword(SSHPassword));
}

// --- TLogonOption ---

std::string TLogonOption::EncodeServerName(const std::string& name) {
  // A backslash would split the registry key path, so a server name such as "host\inst" is stored
  // as "host//inst".
  return ReplaceAll(name, "\\", "//");
}

std::string TLogonOption::DecodeServerName(const std::string& name) {
  // This reverses EncodeServerName and also turns the "_$slash$_" form into a backslash, so keys
  // written that way decode too.
  return ReplaceAll(ReplaceAll(name, "//", "\\"), "_$slash$_", "\\");
}

std::string TLogonOption::GetServerKey(const std::string& name) const {
  return GetRegistryKey() + "\\" + EncodeServerName(name);
}

std::vector<std::string> TLogonOption::GetServerList() const {
  TRegistry registry;
  registry.CreateKey(GetRegistryKey());
  std::vector<std::string> names = registry.GetKeyNames(GetRegistryKey());
  for (auto it = names.begin(); it != names.end(); ++it)
    if (*it == "LastTime") {
      names.erase(it);
      break;
    }
  // Names are decoded after the filtering, so a server named "LastTime" after decoding is kept.
  for (auto& name : names) name = DecodeServerName(name);
  return names;
}

std::string TLogonOption::GetLastServer(const std::string& prefix) const {
  // Example: prefix "SSH" reads the value "LastSSHServer" of the list key; an empty prefix reads
  // "LastServer".
  return TRegistry().ReadString(GetRegistryKey(), "Last" + prefix + "Server");
}

void TLogonOption::SetLastServer(const std::string& name, const std::string& prefix) {
  TRegistry().WriteString(GetRegistryKey(), "Last" + prefix + "Server", name);
}

void TLogonOption::LoadFromRegistry(const std::string& name) {
  TRegistry registry;
  std::string key = GetServerKey(name);
  // The server's key is created first, so a server never saved before gets a key of its own.
  registry.CreateKey(key);
  SavePassword = ReadRegBool(registry, key, "Save Password");
  PasswordEncrypted = ReadRegBool(registry, key, "PasswordEncrypted");
  Password = registry.ReadString(key, "Password");
  if (PasswordEncrypted && !Password.empty()) Password = DecryptPassword(Password);
}

void TLogonOption::SaveToRegistry(const std::string& name) {
  TRegistry registry;
  std::string key = GetServerKey(name);
  WriteRegBool(registry, key, "Save Password", SavePassword);
  // It is always marked encrypted because Password is written only in encrypted form.
  WriteRegBool(registry, key, "PasswordEncrypted", true);
  registry.WriteString(key, "Password",
                       SavePassword && !Password.empty() ? EncryptPassword(Password) : "");
}

void TLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(fileName);
  SavePassword = ini.ReadBool(section, "SavePassword", false);
  PasswordEncrypted = ini.ReadBool(section, "PasswordEncrypted", false);
  Password = ini.ReadString(section, "Password", "");
  if (PasswordEncrypted && !Password.empty()) Password = DecryptPassword(Password);
}

void TLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.WriteBool(section, "SavePassword", SavePassword);
  ini.WriteBool(section, "PasswordEncrypted", true);
  // Headless runs log on from this section, so the password is kept whatever SavePassword says.
  ini.WriteString(section, "Password", Password.empty() ? "" : EncryptPassword(Password));
}

// --- TDBLogonOption ---

TDBLogonOption::TDBLogonOption() : SSHOption(std::make_unique<TSSHConnectionOption>()) {}
TDBLogonOption::~TDBLogonOption() = default;

std::string TDBLogonOption::GetRegistryKey() const {
  std::string type = GetDBType();
  // Example: "PostgreSQL" gives a key ending in "PostgresList" and "SQL Server" one ending in
  // "SqlServerList"; any other kind uses its name, such as "OracleList".
  std::string kind = type == "PostgreSQL" ? "Postgres" : type == "SQL Server" ? "SqlServer" : type;
  return "Software\\Brennick\\" + kind + "List";
}

void TDBLogonOption::LoadFromRegistry(const std::string& name) {
  TLogonOption::LoadFromRegistry(name);
  TRegistry registry;
  std::string key = GetServerKey(name);
  // A stored UseUnicode is normalised to "True" or "False"; an absent one sets "0", which
  // TextAsBool also reads as false.
  if (registry.ValueExists(key, "UseUnicode"))
    UseUnicode = BoolText(TextAsBool(registry.ReadString(key, "UseUnicode")));
  else
    UseUnicode = "0";
  UseSSH = ReadRegBool(registry, key, "UseSSH");
  // SSH settings share the server's key and are read only when UseSSH is set, because the SSH
  // loader raises when its port or save flag is missing.
  if (UseSSH) SSHOption->LoadFromRegistry(key);
}

void TDBLogonOption::SaveToRegistry(const std::string& name) {
  TLogonOption::SaveToRegistry(name);
  TRegistry registry;
  std::string key = GetServerKey(name);
  WriteRegBool(registry, key, "UseUnicode", TextAsBool(UseUnicode));
  WriteRegBool(registry, key, "UseSSH", UseSSH);
  if (UseSSH) SSHOption->SaveToRegistry(key);
}

void TDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TLogonOption::LoadFromIni(fileName, section);
  TMyIniFile ini(fileName);
  // The value is kept as the text "True" or "False".
  UseUnicode = BoolText(ini.ReadBool(section, "UseUnicode", false));
  UseSSH = ini.ReadBool(section, "UseSSH", false);
  if (UseSSH) SSHOption->LoadFromIni(fileName, section);
}

void TDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
  TLogonOption::SaveToIni(fileName, section);
  TIniFile ini(fileName);
  ini.WriteBool(section, "UseUnicode", TextAsBool(UseUnicode));
  ini.WriteBool(section, "UseSSH", UseSSH);
  // DBType is written, but LoadFromIni here does not read it back.
  ini.WriteString(section, "DBType", GetDBType());
  if (UseSSH) SSHOption->SaveToIni(fileName, section);
}

std::string TDBLogonOption::GetLogText() const {
  // UseSSH is shown as "-1" or "0".
  return "DBType: " + GetDBType() + ", UseSSH: " + (UseSSH ? "-1" : "0") +
         ", UseUnicode: " + UseUnicode;
}

void TDBLogonOption::ReadFrom(const TUniConnection& connection, const TSSHConnection& tunnel) {
  // UseSSH follows whether the tunnel's channel is connected, so reading from a closed tunnel
  // turns it off.
  UseSSH = tunnel.IsChannelConnected();
  SSHOption->AssignFromTunnel(tunnel);
  ReadFromConnection(connection);
}

void TDBLogonOption::WriteTo(TUniConnection& connection, TSSHConnection& tunnel) const {
  // The tunnel fields are written even when UseSSH is false; whether the tunnel is opened is left
  // to the caller.
  SSHOption->AssignToTunnel(tunnel);
  WriteToConnection(connection);
}

std::string TDBLogonOption::GetConnectionName(const TUniConnection& connection) const {
  return BuildConnectionName(connection.GetUsername(), connection.GetServer(), connection.GetPort(),
                             connection.GetDatabase());
}

std::string TDBLogonOption::TunnelText() const {
  // The result is empty when SSH is off, so it can be appended to a description as it is;
  // otherwise it reads like " through SSH gate:22".
  if (!UseSSH || !SSHOption) return {};
  return " through SSH " + SSHOption->SSHHost + ":" + std::to_string(SSHOption->SSHPort);
}
