// PostgreSQL logon parameters.
#include "database/postgres/UPostgresDBLogonOption.h"

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "logging/ULogger.h"
#include "platform/UIniFile.h"
#include "platform/ULocaleFacts.h"
#include "platform/UMyIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/URegistry.h"
#include "platform/UStrings.h"

// The fields are checked in a fixed order, and only the first empty one is reported in
// ErrorMessage. Database may be left empty.
bool TPostgresDBLogonOption::Validate() {
  if (Username.empty())
    ErrorMessage = "Please enter Username.";
  else if (Password.empty())
    ErrorMessage = "Please enter Password.";
  else if (Server.empty())
    ErrorMessage = "Please enter Server (hostname or ip).";
  else if (Port.empty())
    ErrorMessage = "Please enter Port.";
  else
    return true;
  return false;
}

// The base class loads its own values before this class reads the server key.
void TPostgresDBLogonOption::LoadFromRegistry(const std::string& name) {
  TDBLogonOption::LoadFromRegistry(name);
  TRegistry registry;
  std::string key = GetServerKey(name);
  Server = registry.ReadString(key, "Server");
  // Port must exist under the key; the other values are read without that check.
  if (!registry.ValueExists(key, "Port"))
    throw EQuillmoorError("Invalid data type for 'Port' in \"" + key + "\"");
  Port = registry.ReadString(key, "Port");
  Username = registry.ReadString(key, "Username");
  Database = registry.ReadString(key, "Database");
}

void TPostgresDBLogonOption::SaveToRegistry(const std::string& name) {
  // The port is checked before anything, the base class included, is written. So an invalid port
  // leaves this call's registry values unwritten, and a valid one is stored in normalized form,
  // e.g. "05432" as "5432".
  int port = 0;
  if (!TryStrToInt(Port, port))
    throw EQuillmoorError("'" + Port + "' is not a valid integer value");
  TDBLogonOption::SaveToRegistry(name);
  TRegistry registry;
  std::string key = GetServerKey(name);
  registry.WriteString(key, "Server", Server);
  registry.WriteString(key, "Port", std::to_string(port));
  registry.WriteString(key, "Username", Username);
  registry.WriteString(key, "Database", Database);
}

void TPostgresDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::LoadFromIni(fileName, section);
  TMyIniFile ini(fileName);
  Server = ini.ReadString(section, "Server", "");
  // When the section has no Port, it defaults to 5432, the usual PostgreSQL port.
  Port = ini.ReadString(section, "Port", "5432");
  Username = ini.ReadString(section, "Username", "");
  Database = ini.ReadString(section, "Database", "");
}

void TPostgresDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::SaveToIni(fileName, section);
  // Port is written as the text held, without the integer check that SaveToRegistry makes.
  TIniFile ini(fileName);
  ini.WriteString(section, "Server", Server);
  ini.WriteString(section, "Port", Port);
  ini.WriteString(section, "Username", Username);
  ini.WriteString(section, "Database", Database);
}

void TPostgresDBLogonOption::LoadFromCommandLine(const TNameValueList& params) {
  // Unlike the file loaders, this does not call the base class. Each field is looked up by a
  // postgres_-prefixed key and a plain one.
  Username = CommandLineValue(params, "postgres_username", "username");
  Password = CommandLinePassword(params, "postgres_password", "postgres_password_file", "password");
  Server = CommandLineValue(params, "postgres_server", "server");
  Port = CommandLineValue(params, "postgres_port", "port");
  Database = CommandLineValue(params, "postgres_database", "database");
  // UseUnicode is kept in lower case, whatever case the parameter had.
  UseUnicode = LowerCase(CommandLineValue(params, "postgres_unicode", "unicode"));
}

// The result uses the postgres_ keys that LoadFromCommandLine reads, the password included. Each
// is written as a leading space followed by key="value", e.g. postgres_server="db1".
std::string TPostgresDBLogonOption::GetCommandLineText() const {
  auto item = [](const char* key, const std::string& value) {
    return std::string(" ") + key + "=\"" + value + "\"";
  };
  return item("postgres_username", Username) + item("postgres_password", Password) +
         item("postgres_server", Server) + item("postgres_database", Database) +
         item("postgres_port", Port) + item("postgres_unicode", UseUnicode);
}

void TPostgresDBLogonOption::WriteToConnection(TUniConnection& connection) const {
  connection.SetUsername(Username);
  connection.SetPassword(Password);
  connection.SetServer(Server);
  connection.SetDatabase(Database);
  // A Port that is not an integer falls back to 5432 instead of failing.
  connection.SetPort(StrToIntDef(Port, 5432));
  connection.SpecificOptions().SetValue("UseUnicode", UseUnicode);
}

void TPostgresDBLogonOption::ReadFromConnection(const TUniConnection& connection) {
  Username = connection.GetUsername();
  Password = connection.GetPassword();
  Server = connection.GetServer();
  Database = connection.GetDatabase();
  // Port comes back as decimal text, so a round trip through a connection normalizes it.
  Port = std::to_string(connection.GetPort());
  UseUnicode = connection.SpecificOptions().GetValue("UseUnicode");
}

void TPostgresDBLogonOption::AfterConnect(TUniConnection& connection) {
  NegotiateClientEncoding(connection);
}

namespace {

// The first column of the first row of a statement; empty when it fails or returns no row.
std::string FirstValue(TUniConnection& connection, const std::string& sql) {
  try {
    TUniQuery query(&connection);
    // With parameter checking off, the text is sent as written, and nothing in it is taken for a
    // parameter.
    query.SetParamCheck(false);
    query.SetSQL(sql);
    query.Open();
    // Eof right after Open means the statement returned no row.
    return query.Eof() ? std::string() : query.Fields(0).AsString();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

void TPostgresDBLogonOption::NegotiateClientEncoding(TUniConnection& connection) {
  // There is nothing to query on a connection that is not open.
  if (!connection.Connected()) return;
  TLogger& log = TLog::Global();
  // The name goes inside a string literal, so each single quote is doubled: a'b becomes a''b.
  std::string database = ReplaceAll(connection.GetDatabase(), "'", "''");
  std::string serverEncoding = FirstValue(
      connection,
      "SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = '" + database + "'");
  log.Debug("server encoding " + serverEncoding + ".");
  std::string clientEncoding = FirstValue(connection, "SHOW CLIENT_ENCODING");
  log.Debug("client encoding " + clientEncoding + ".");
  log.Debug("system language " + UserLocaleFacts().LanguageName + ".");
  log.Debug("use unicode " + UseUnicode + ".");
  // Only a UTF8 server database leads to a change. A failed lookup leaves serverEncoding empty, so
  // nothing is changed. Example: server UTF8 and client WIN1252 gives "set client_encoding to
  // UTF8".
  if (serverEncoding != "UTF8" || clientEncoding == serverEncoding) return;
  std::string change = "set client_encoding from " + clientEncoding + " to " + serverEncoding;
  // A failed SET is logged and does not propagate out of AfterConnect.
  try {
    connection.ExecSQL("set client_encoding to " + serverEncoding);
    log.Debug(change + ", ok.");
  } catch (const std::exception&) {
    log.Debug(change + ", failed.");
  }
}

std::string TPostgresDBLogonOption::GetAddressText() const {
  // An empty Server shows as localhost, and a non-integer Port as 5432, the same fallback that
  // WriteToConnection uses. Example: Server "" and Port "x" give "localhost:5432" followed by the
  // tunnel text.
  std::string server = Server.empty() ? "localhost" : Server;
  return server + ":" + std::to_string(StrToIntDef(Port, 5432)) + TunnelText();
}
