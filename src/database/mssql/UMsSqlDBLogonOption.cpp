// SQL Server logon parameters.
#include "database/mssql/UMsSqlDBLogonOption.h"

#include "dac/UUniConnection.h"
#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "platform/URegistry.h"
#include "platform/UStrings.h"

bool TMsSqlDBLogonOption::Validate() {
  // Fields are checked in the order Server, Database, Authentication, and only the first empty one
  // sets ErrorMessage. Port and Username are not checked, and success leaves ErrorMessage as it
  // was.
  if (Server.empty())
    ErrorMessage = "Please choose Server.";
  else if (Database.empty())
    ErrorMessage = "Please choose Database.";
  else if (Authentication.empty())
    ErrorMessage = "Please choose Authentication.";
  else
    return true;
  return false;
}

void TMsSqlDBLogonOption::LoadFromRegistry(const std::string& name) {
  TDBLogonOption::LoadFromRegistry(name);
  TRegistry registry;
  std::string key = GetServerKey(name);
  // Values are read under the same key and value names that SaveToRegistry writes. No default is
  // passed, so an absent port stays empty until StrToIntDef turns it into 1433 on use.
  Server = registry.ReadString(key, "Server");
  Port = registry.ReadString(key, "Port");
  Authentication = registry.ReadString(key, "Authentication");
  Username = registry.ReadString(key, "Username");
  Database = registry.ReadString(key, "Database");
}

void TMsSqlDBLogonOption::SaveToRegistry(const std::string& name) {
  TDBLogonOption::SaveToRegistry(name);
  TRegistry registry;
  std::string key = GetServerKey(name);
  registry.WriteString(key, "Server", Server);
  registry.WriteString(key, "Port", Port);
  registry.WriteString(key, "Authentication", Authentication);
  // The comparison is by content with the constant text. The base call runs first, so these writes
  // come after anything it stored.
  if (Authentication != ServerAuthentication) {
    // Windows logons keep no credentials.
    registry.WriteString(key, "Username", "");
    registry.WriteString(key, "Password", "");
    registry.WriteString(key, "Save Password", "0");
  } else {
    registry.WriteString(key, "Username", Username);
  }
  registry.WriteString(key, "Database", Database);
}

void TMsSqlDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::LoadFromIni(fileName, section);
  TMyIniFile ini(fileName);
  Server = ini.ReadString(section, "Server", "");
  // Unlike the registry path, the INI path defaults the port to "1433".
  Port = ini.ReadString(section, "Port", "1433");
  Authentication = ini.ReadString(section, "Authentication", "");
  Username = ini.ReadString(section, "Username", "");
  Database = ini.ReadString(section, "Database", "");
}

void TMsSqlDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::SaveToIni(fileName, section);
  TIniFile ini(fileName);
  ini.WriteString(section, "Server", Server);
  ini.WriteString(section, "Port", Port);
  ini.WriteString(section, "Authentication", Authentication);
  // Username is saved whatever the authentication, unlike in SaveToRegistry.
  ini.WriteString(section, "Username", Username);
  ini.WriteString(section, "Database", Database);
}

void TMsSqlDBLogonOption::LoadFromCommandLine(const TNameValueList& params) {
  Username = CommandLineValue(params, "mssql_username", "username");
  Password = CommandLinePassword(params, "mssql_password", "mssql_password_file", "password");
  Server = CommandLineValue(params, "mssql_server", "server");
  Port = CommandLineValue(params, "mssql_port", "port");
  Database = CommandLineValue(params, "mssql_database", "database");
  // Windows authentication is asked for by name only ("windows", or the logon panel's text that
  // batch files carry); a user name without it means a SQL Server login, and so does any other
  // word. With neither a word nor a user name there is nothing to log in with but Windows.
  std::string word = LowerCase(CommandLineValue(params, "mssql_auth", "auth"));
  // Examples: auth "WINDOWS" or "Windows Authentication" gives Windows; auth "sql" gives a SQL
  // Server login; no auth with username "sa" gives a SQL Server login; neither gives Windows.
  if (word == "windows" || word == LowerCase(WindowsAuthentication))
    Authentication = WindowsAuthentication;
  else if (!word.empty() || !Username.empty())
    Authentication = ServerAuthentication;
  else
    Authentication = WindowsAuthentication;
}

std::string TMsSqlDBLogonOption::GetCommandLineText() const {
  auto item = [](const char* key, const std::string& value) {
    return std::string(" ") + key + "=\"" + value + "\"";
  };
  // mssql_auth carries the full Authentication text, which LoadFromCommandLine maps back. "Windows
  // Authentication" matches the lowered constant, and "SQL Server Authentication" is a non-empty
  // other word, so both survive the round trip.
  return item("mssql_username", Username) + item("mssql_password", Password) +
         item("mssql_server", Server) + item("mssql_port", Port) +
         item("mssql_database", Database) + item("mssql_auth", Authentication);
}

void TMsSqlDBLogonOption::WriteToConnection(TUniConnection& connection) const {
  connection.SetServer(Server);
  // An empty or non-numeric Port connects on 1433.
  connection.SetPort(StrToIntDef(Port, 1433));
  connection.SetDatabase(Database);
  // The short word "server" is accepted as well as the full text. Anything else, an empty value
  // included, connects with Windows authentication and clears the credentials on the connection.
  if (Authentication == ServerAuthentication || Authentication == "server") {
    connection.SpecificOptions().SetValue("Authentication", "auServer");
    connection.SetUsername(Username);
    connection.SetPassword(Password);
  } else {
    connection.SpecificOptions().SetValue("Authentication", "auWindows");
    connection.SetUsername("");
    connection.SetPassword("");
  }
}

void TMsSqlDBLogonOption::ReadFromConnection(const TUniConnection& connection) {
  Username = connection.GetUsername();
  Password = connection.GetPassword();
  Server = connection.GetServer();
  Database = connection.GetDatabase();
  // A port of 0 on the connection is stored as "1433".
  Port = connection.GetPort() == 0 ? "1433" : std::to_string(connection.GetPort());
  // Any value other than "auServer", an empty one included, reads back as Windows authentication.
  Authentication = connection.SpecificOptions().GetValue("Authentication") == "auServer"
                       ? ServerAuthentication
                       : WindowsAuthentication;
}

std::string TMsSqlDBLogonOption::GetAddressText() const {
  // With Server and Port both empty, the text is "localhost:1433" followed by TunnelText().
  std::string server = Server.empty() ? "localhost" : Server;
  return server + ":" + std::to_string(StrToIntDef(Port, 1433)) + TunnelText();
}
