// Logon options of both kinds: the recent-logon list in the per-user store, INI sections, the
// command line, the connection and tunnel parameters, validation and the texts they produce.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "TestServices.h"
#include "TestUserFolders.h"
#include "dac/UUniConnection.h"
#include "database/UCryptUtil.h"
#include "database/USSHConnection.h"
#include "database/mssql/UMsSqlDBLogonOption.h"
#include "database/postgres/UPostgresDBLogonOption.h"
#include "platform/UIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/URegistry.h"

namespace {

// Keys in the per-user store under which each kind keeps its recent logons; GetRegistryKey is
// expected to return exactly these, and saved logon names become subkeys of them.
const std::string SqlServerList = "Software\\Brennick\\SqlServerList";
const std::string PostgresList = "Software\\Brennick\\PostgresList";

// The options hold their tunnel settings by unique pointer, so they are handed out that way.
std::unique_ptr<TMsSqlDBLogonOption> SqlServerLogon(const std::string& authentication) {
  // Every field is filled so that a round trip can show each one survives; the instance name's
  // backslash is what the key-name escaping in the first test works on.
  auto option = std::make_unique<TMsSqlDBLogonOption>();
  option->Server = "HOST\\SQLEXPRESS";
  option->Port = "1433";
  option->Database = "Sales";
  option->Username = "sa";
  option->Password = "Secret#1";
  option->SavePassword = true;
  option->Authentication = authentication;
  option->UseUnicode = "True";
  return option;
}

// The port 5433 differs from the Postgres default 5432, and the password holds a space, so a kept
// value can be told from a default and from a trimmed or split one.
std::unique_ptr<TPostgresDBLogonOption> PostgresLogon() {
  auto option = std::make_unique<TPostgresDBLogonOption>();
  option->Server = "pghost";
  option->Port = "5433";
  option->Database = "warehouse";
  option->Username = "loader";
  option->Password = "pg pass";
  option->SavePassword = true;
  option->UseUnicode = "False";
  return option;
}

// Pairs are added in the order given; the same name may appear in several spellings, as the
// command-line test needs.
TNameValueList Params(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  TNameValueList params;
  for (const auto& [name, value] : pairs) params.Add(name, value);
  return params;
}

}  // namespace

// A backslash in a logon name is stored as "//" in the key name, so
// "sa@HOST\SQLEXPRESS:1433:Sales" becomes the subkey "sa@HOST//SQLEXPRESS:1433:Sales".
TEST(RecentLogons, InstanceNamesAreEscapedInKeyNamesAndListedClear) {
  TTestUserFolders folders;
  auto option = SqlServerLogon(TMsSqlDBLogonOption::ServerAuthentication);
  EXPECT_EQ(option->GetRegistryKey(), SqlServerList);
  EXPECT_EQ(PostgresLogon()->GetRegistryKey(), PostgresList);
  option->SaveToRegistry("sa@HOST\\SQLEXPRESS:1433:Sales");

  TRegistry registry;
  EXPECT_TRUE(registry.KeyExists(SqlServerList + "\\sa@HOST//SQLEXPRESS:1433:Sales"));
  // "LastTime" must be left out of the list, and the other spelling "_$slash$_" is also turned
  // back into a backslash, so "old_$slash$_instance" lists as "old\instance".
  registry.CreateKey(SqlServerList + "\\LastTime");
  registry.CreateKey(SqlServerList + "\\old_$slash$_instance");
  EXPECT_EQ(option->GetServerList(),
            (std::vector<std::string>{"sa@HOST\\SQLEXPRESS:1433:Sales", "old\\instance"}));

  // The last server is kept per role as the value "Last" + role + "Server" on the list key itself,
  // here "LastSourceServer".
  option->SetLastServer("sa@HOST\\SQLEXPRESS:1433:Sales", "Source");
  EXPECT_EQ(option->GetLastServer("Source"), "sa@HOST\\SQLEXPRESS:1433:Sales");
  // A role that was never set reads as empty rather than failing.
  EXPECT_EQ(option->GetLastServer("Dest"), "");
  EXPECT_EQ(registry.ReadString(SqlServerList, "LastSourceServer"),
            "sa@HOST\\SQLEXPRESS:1433:Sales");
}

TEST(RecentLogons, SqlServerLogonRoundTripsWithTheEncryptedPassword) {
  TTestUserFolders folders;
  SqlServerLogon(TMsSqlDBLogonOption::ServerAuthentication)->SaveToRegistry("logon");
  std::string key = SqlServerList + "\\logon";
  TRegistry registry;
  // The stored password is the EncryptPassword text of the plain one, and "PasswordEncrypted" =
  // "1" marks it so the load decrypts it back.
  EXPECT_EQ(registry.ReadString(key, "Password"), EncryptPassword("Secret#1"));
  EXPECT_EQ(registry.ReadString(key, "PasswordEncrypted"), "1");
  // This value name is spelled with a space, unlike the INI key "SavePassword".
  EXPECT_TRUE(registry.ValueExists(key, "Save Password"));

  TMsSqlDBLogonOption loaded;
  loaded.LoadFromRegistry("logon");
  EXPECT_EQ(loaded.Server, "HOST\\SQLEXPRESS");
  EXPECT_EQ(loaded.Port, "1433");
  EXPECT_EQ(loaded.Database, "Sales");
  EXPECT_EQ(loaded.Username, "sa");
  EXPECT_EQ(loaded.Password, "Secret#1");
  // Authentication is kept as its display text, not as the connection's "auServer" form.
  EXPECT_EQ(loaded.Authentication, "SQL Server Authentication");
  EXPECT_TRUE(loaded.SavePassword);
  EXPECT_EQ(loaded.UseUnicode, "True");
  EXPECT_FALSE(loaded.UseSSH);

  // A name never saved reads as an empty logon (and now exists).
  TMsSqlDBLogonOption fresh;
  // Loading a name that was never saved does not fail: the fields come back empty, UseUnicode
  // reads "0", and the key is created by the load.
  fresh.LoadFromRegistry("never saved");
  EXPECT_EQ(fresh.Server, "");
  EXPECT_EQ(fresh.Password, "");
  EXPECT_EQ(fresh.UseUnicode, "0");
  EXPECT_TRUE(registry.KeyExists(SqlServerList + "\\never saved"));
}

// Although the saved option had user "sa", a password and SavePassword set, a Windows logon comes
// back without user name or password and with SavePassword off.
TEST(RecentLogons, WindowsLogonsKeepNoCredentials) {
  TTestUserFolders folders;
  SqlServerLogon(TMsSqlDBLogonOption::WindowsAuthentication)->SaveToRegistry("win");
  TMsSqlDBLogonOption loaded;
  loaded.LoadFromRegistry("win");
  EXPECT_EQ(loaded.Username, "");
  EXPECT_EQ(loaded.Password, "");
  EXPECT_FALSE(loaded.SavePassword);
  EXPECT_EQ(loaded.Authentication, "Windows Authentication");
}

// With SavePassword off the recent-logon list keeps an empty password, yet the session file
// written right after holds the encrypted password all the same.
TEST(RecentLogons, PasswordIsKeptOnlyWhenAskedButAlwaysInSessionFiles) {
  TTestUserFolders folders;
  auto option = PostgresLogon();
  option->SavePassword = false;
  option->SaveToRegistry("pg");
  EXPECT_EQ(TRegistry().ReadString(PostgresList + "\\pg", "Password"), "");

  std::string ini = MakeTestFolder("logon-ini") + "/session.uld";
  option->SaveToIni(ini, "TargetDB");
  EXPECT_EQ(TIniFile(ini).ReadString("TargetDB", "Password", ""), EncryptPassword("pg pass"));
}

// The tunnel settings are saved with the logon, and the SSH password is encrypted the same way as
// the database password.
TEST(RecentLogons, PostgresLogonWithTunnelRoundTrips) {
  TTestUserFolders folders;
  auto option = PostgresLogon();
  option->UseSSH = true;
  option->SSHOption->SSHHost = "bastion";
  option->SSHOption->SSHPort = 2222;
  option->SSHOption->SSHUserName = "tunnel";
  option->SSHOption->SSHPassword = "ssh secret";
  option->SSHOption->SSHSavePassword = true;
  option->SaveToRegistry("pg");
  EXPECT_EQ(TRegistry().ReadString(PostgresList + "\\pg", "SSHPassword"),
            EncryptPassword("ssh secret"));

  TPostgresDBLogonOption loaded;
  loaded.LoadFromRegistry("pg");
  EXPECT_EQ(loaded.Port, "5433");
  EXPECT_EQ(loaded.Password, "pg pass");
  EXPECT_EQ(loaded.UseUnicode, "False");
  ASSERT_TRUE(loaded.UseSSH);
  EXPECT_EQ(loaded.SSHOption->SSHHost, "bastion");
  EXPECT_EQ(loaded.SSHOption->SSHPort, 2222);
  EXPECT_EQ(loaded.SSHOption->SSHUserName, "tunnel");
  EXPECT_EQ(loaded.SSHOption->SSHPassword, "ssh secret");

  // Without "save password" the SSH password is not kept.
  option->SSHOption->SSHSavePassword = false;
  option->SaveToRegistry("pg");
  loaded.LoadFromRegistry("pg");
  EXPECT_EQ(loaded.SSHOption->SSHPassword, "");
}

// A port that is not a number makes SaveToRegistry throw instead of storing it.
TEST(RecentLogons, PostgresPortMustBeANumberToBeSaved) {
  TTestUserFolders folders;
  auto option = PostgresLogon();
  option->Port = "54x";
  EXPECT_THROW(option->SaveToRegistry("pg"), EQuillmoorError);
}

// Key order in the section is fixed: the shared keys first, then DBType and the SSH keys, then the
// kind's own keys.
TEST(LogonIniSection, KeysAreWrittenInOrderAndReadBack) {
  std::string ini = MakeTestFolder("logon-ini") + "/session.uld";
  auto option = SqlServerLogon(TMsSqlDBLogonOption::WindowsAuthentication);
  option->SavePassword = false;
  option->UseSSH = true;
  option->SSHOption->SSHHost = "bastion";
  option->SSHOption->SSHUserName = "tunnel";
  option->SSHOption->SSHPassword = "ssh secret";
  option->SaveToIni(ini, "SourceDB");

  TIniFile file(ini);
  EXPECT_EQ(file.ReadSectionKeys("SourceDB"),
            (std::vector<std::string>{"SavePassword", "PasswordEncrypted", "Password", "UseUnicode",
                                      "UseSSH", "DBType", "SSHHost", "SSHPort", "SSHUserName",
                                      "SSHSavePassword", "SSHPasswordEncrypted", "SSHPassword",
                                      "Server", "Port", "Authentication", "Username", "Database"}));
  // DBType names the kind as its display text, and UseUnicode "True" is written as "1" and read
  // back as "True".
  EXPECT_EQ(file.ReadString("SourceDB", "DBType", ""), "SQL Server");
  EXPECT_EQ(file.ReadString("SourceDB", "UseUnicode", ""), "1");
  // The file's Windows logon keeps its user name, unlike the recent-logon list.
  EXPECT_EQ(file.ReadString("SourceDB", "Username", ""), "sa");

  TMsSqlDBLogonOption loaded;
  loaded.LoadFromIni(ini, "SourceDB");
  // The password comes back even though SavePassword was off, because the file always keeps it.
  EXPECT_EQ(loaded.Password, "Secret#1");
  EXPECT_EQ(loaded.Server, "HOST\\SQLEXPRESS");
  EXPECT_EQ(loaded.Authentication, "Windows Authentication");
  EXPECT_EQ(loaded.UseUnicode, "True");
  ASSERT_TRUE(loaded.UseSSH);
  EXPECT_EQ(loaded.SSHOption->SSHPassword, "ssh secret");
  // SSHPort was never set on this option, so 22 is the value written and read back.
  EXPECT_EQ(loaded.SSHOption->SSHPort, 22);
}

// A section without Port takes 1433 for SQL Server and 5432 for Postgres, without SSHPort takes
// 22, and without UseUnicode reads "False", unlike the "0" of an unsaved recent logon.
TEST(LogonIniSection, MissingPortsTakeTheKindsDefaults) {
  std::string ini = MakeTestFolder("logon-ini") + "/session.uld";
  {
    std::ofstream file(ini);
    // The section is written by hand with CRLF line ends so the load sees only the keys given
    // here.
    file << "[SourceDB]\r\nServer=s\r\nUseSSH=1\r\n[TargetDB]\r\nServer=p\r\n";
  }
  TMsSqlDBLogonOption source;
  source.LoadFromIni(ini, "SourceDB");
  EXPECT_EQ(source.Port, "1433");
  EXPECT_EQ(source.SSHOption->SSHPort, 22);
  EXPECT_EQ(source.UseUnicode, "False");
  TPostgresDBLogonOption target;
  target.LoadFromIni(ini, "TargetDB");
  EXPECT_EQ(target.Port, "5432");
}

// A password marked encrypted that is not a hex string fails the whole load with the message
// "Error: not a Hex String" instead of loading as plain text.
TEST(LogonIniSection, PasswordThatIsNotHexFailsTheLoad) {
  std::string ini = MakeTestFolder("logon-ini") + "/session.uld";
  {
    std::ofstream file(ini);
    file << "[TargetDB]\r\nServer=p\r\nPasswordEncrypted=1\r\nPassword=plain text\r\n";
  }
  auto option = std::make_unique<TPostgresDBLogonOption>();
  try {
    option->LoadFromIni(ini, "TargetDB");
    // Reached only if the load did not throw.
    FAIL() << "loaded";
  } catch (const EQuillmoorError& e) {
    EXPECT_STREQ(e.what(), "Error: not a Hex String");
  }
}

// The "mssql_" key is used when it has a value and the short key fills in otherwise:
// "MSSQL_USERNAME" is empty, so "username" gives "u", while "mssql_server" beats "server"; values
// are trimmed, so " p w " becomes "p w".
TEST(LogonCommandLine, LongKeysWinShortKeysFillGapsValuesAreTrimmed) {
  auto option = std::make_unique<TMsSqlDBLogonOption>();
  option->LoadFromCommandLine(Params({{"username", "u"},
                                      {"MSSQL_USERNAME", ""},
                                      {"mssql_password", " p w "},
                                      {"server", "short"},
                                      {"mssql_server", "long"},
                                      {"port", "1500"},
                                      {"mssql_database", "db"},
                                      {"mssql_auth", " SERVER "}}));
  EXPECT_EQ(option->Username, "u");
  EXPECT_EQ(option->Password, "p w");
  EXPECT_EQ(option->Server, "long");
  EXPECT_EQ(option->Port, "1500");
  EXPECT_EQ(option->Database, "db");
  // " SERVER " is trimmed and matched without regard to case, giving server authentication.
  EXPECT_EQ(option->Authentication, TMsSqlDBLogonOption::ServerAuthentication);

  TUniConnection connection("SQL Server");
  option->WriteToConnection(connection);
  // The connection takes the authentication in its own form, "auServer", as a specific option, and
  // the user name with it.
  EXPECT_EQ(connection.SpecificOptions().GetValue("Authentication"), "auServer");
  EXPECT_EQ(connection.GetUsername(), "u");

  // Windows authentication only when asked for by name; a user name alone means a login.
  struct Case {
    TNameValueList params;
    const char* authentication;
  };
  // Each case reloads the same option, so these also show that a new command line replaces the
  // fields of the previous one.
  const Case cases[] = {
      {Params({{"username", "u"}, {"password", "p"}}), "auServer"},
      {Params({{"mssql_username", "u"}, {"auth", "SERVER"}}), "auServer"},
      {Params({{"mssql_username", "u"}, {"mssql_auth", "SQL Server Authentication"}}), "auServer"},
      {Params({{"mssql_username", "u"}, {"mssql_auth", "Windows"}}), "auWindows"},
      {Params({{"auth", "windows authentication"}}), "auWindows"},
      {Params({{"mssql_server", "h"}}), "auWindows"},  // nothing to log in with but Windows
  };
  for (const Case& c : cases) {
    option->LoadFromCommandLine(c.params);
    option->WriteToConnection(connection);
    EXPECT_EQ(connection.SpecificOptions().GetValue("Authentication"), c.authentication)
        << c.params.Text(" ");
    // A Windows logon sends no user name to the connection, even when one was given.
    if (std::string(c.authentication) == "auWindows") {
      EXPECT_EQ(connection.GetUsername(), "");
    }
  }

  auto pg = std::make_unique<TPostgresDBLogonOption>();
  // "unicode" fills in for "postgres_unicode", and " TRUE " is trimmed and lowercased to "true".
  pg->LoadFromCommandLine(Params({{"postgres_server", "h"}, {"unicode", " TRUE "}}));
  EXPECT_EQ(pg->Server, "h");
  EXPECT_EQ(pg->UseUnicode, "true");
}

TEST(LogonCommandLine, TextForBatchFiles) {
  auto mssql = SqlServerLogon(TMsSqlDBLogonOption::ServerAuthentication);
  // Each field is written as a leading space and key="value", with values not escaped; SQL Server
  // writes the port before the database and adds mssql_auth.
  EXPECT_EQ(mssql->GetCommandLineText(),
            " mssql_username=\"sa\" mssql_password=\"Secret#1\" mssql_server=\"HOST\\SQLEXPRESS\""
            " mssql_port=\"1433\" mssql_database=\"Sales\""
            " mssql_auth=\"SQL Server Authentication\"");
  // Postgres writes the database before the port and adds the unicode flag as its text.
  EXPECT_EQ(PostgresLogon()->GetCommandLineText(),
            " postgres_username=\"loader\" postgres_password=\"pg pass\" postgres_server=\"pghost\""
            " postgres_database=\"warehouse\" postgres_port=\"5433\" postgres_unicode=\"False\"");
}

TEST(LogonConnection, ParametersGoIntoAndComeOutOfTheConnection) {
  TUniConnection connection("PostgreSQL");
  auto pg = PostgresLogon();
  pg->Port = "not a port";
  // A port that is not a number reaches the connection as the Postgres default 5432, and reading
  // the connection back gives "5432".
  pg->WriteToConnection(connection);
  EXPECT_EQ(connection.GetPort(), 5432);
  EXPECT_EQ(connection.GetServer(), "pghost");
  EXPECT_EQ(connection.SpecificOptions().GetValue("UseUnicode"), "False");
  TPostgresDBLogonOption read;
  read.ReadFromConnection(connection);
  EXPECT_EQ(read.Port, "5432");
  EXPECT_EQ(read.Username, "loader");
  EXPECT_EQ(read.Password, "pg pass");
  EXPECT_EQ(read.UseUnicode, "False");

  TUniConnection sqlServer("SQL Server");
  auto mssql = SqlServerLogon("Windows Authentication");
  mssql->Port = "";
  // An empty port gives the SQL Server default 1433.
  mssql->WriteToConnection(sqlServer);
  EXPECT_EQ(sqlServer.GetPort(), 1433);
  // A port of 0 in the connection reads back as the default "1433", not "0".
  sqlServer.SetPort(0);
  TMsSqlDBLogonOption back;
  back.ReadFromConnection(sqlServer);
  EXPECT_EQ(back.Port, "1433");
  EXPECT_EQ(back.Authentication, "Windows Authentication");
  // Reading maps "auServer" back to the display text "SQL Server Authentication".
  sqlServer.SpecificOptions().SetValue("Authentication", "auServer");
  back.ReadFromConnection(sqlServer);
  EXPECT_EQ(back.Authentication, "SQL Server Authentication");
}

TEST(LogonConnection, TunnelParametersGoIntoAndComeOutOfTheTunnel) {
  auto option = PostgresLogon();
  option->UseSSH = true;
  option->SSHOption->SSHHost = "bastion";
  option->SSHOption->SSHPort = 2222;
  option->SSHOption->SSHUserName = "tunnel";
  option->SSHOption->SSHPassword = "ssh secret";
  TUniConnection connection("PostgreSQL");
  TSSHConnection tunnel;
  // WriteTo fills the connection and the tunnel together, so the tunnel gets host, port, user and
  // password while the database still reaches the connection.
  option->WriteTo(connection, tunnel);
  EXPECT_EQ(tunnel.SSHHost, "bastion");
  EXPECT_EQ(tunnel.SSHPort, 2222);
  EXPECT_EQ(tunnel.SSHUserName, "tunnel");
  EXPECT_EQ(tunnel.SSHPassword, "ssh secret");
  EXPECT_EQ(connection.GetDatabase(), "warehouse");

  TPostgresDBLogonOption read;
  // UseSSH is set beforehand so that its reading back as false shows ReadFrom takes it from the
  // tunnel's state, while the tunnel's host is still copied.
  read.UseSSH = true;
  read.ReadFrom(connection, tunnel);
  EXPECT_FALSE(read.UseSSH);  // the tunnel is not connected
  EXPECT_EQ(read.SSHOption->SSHHost, "bastion");
  EXPECT_EQ(read.Server, "pghost");
}

TEST(LogonConnection, ConnectionNameHasOnlyThePartsThatAreSet) {
  struct Case {
    const char *user, *server;
    int port;
    const char *database, *name;
  };
  // A part is left out when it is empty or the port is 0; all four give "sa@dbhost:1433:Sales",
  // but a user and database alone give "u@db", with no colon.
  for (const Case& c :
       {Case{"sa", "dbhost", 1433, "Sales", "sa@dbhost:1433:Sales"},
        Case{"sa", "dbhost", 1433, "", "sa@dbhost:1433"}, Case{"", "h", 5432, "", "h:5432"},
        Case{"", "h", 0, "", "h"}, Case{"u", "", 0, "db", "u@db"}, Case{"", "", 0, "", ""}}) {
    TUniConnection connection("PostgreSQL");
    connection.SetUsername(c.user);
    connection.SetServer(c.server);
    connection.SetPort(c.port);
    connection.SetDatabase(c.database);
    EXPECT_EQ(TPostgresDBLogonOption().GetConnectionName(connection), c.name);
  }
}

// Validate returns false and names only the first missing field, checking SQL Server's server
// before its database and its database before its authentication, so each further gap replaces the
// message.
TEST(LogonValidation, FirstGapNamesTheField) {
  auto mssql = SqlServerLogon("SQL Server Authentication");
  EXPECT_TRUE(mssql->Validate());
  mssql->Authentication = "";
  EXPECT_FALSE(mssql->Validate());
  EXPECT_EQ(mssql->ErrorMessage, "Please choose Authentication.");
  mssql->Database = "";
  mssql->Validate();
  EXPECT_EQ(mssql->ErrorMessage, "Please choose Database.");
  mssql->Server = "";
  mssql->Validate();
  EXPECT_EQ(mssql->ErrorMessage, "Please choose Server.");

  struct Case {
    // Each case clears one field of a complete Postgres logon, so the message names exactly that
    // field; Postgres asks to "enter" where SQL Server asks to "choose".
    std::function<void(TPostgresDBLogonOption&)> clear;
    const char* message;
  };
  for (const Case& c :
       {Case{[](auto& o) { o.Port = ""; }, "Please enter Port."},
        Case{[](auto& o) { o.Server = ""; }, "Please enter Server (hostname or ip)."},
        Case{[](auto& o) { o.Password = ""; }, "Please enter Password."},
        Case{[](auto& o) { o.Username = ""; }, "Please enter Username."}}) {
    auto pg = PostgresLogon();
    c.clear(*pg);
    EXPECT_FALSE(pg->Validate());
    EXPECT_EQ(pg->ErrorMessage, c.message);
  }
  EXPECT_TRUE(PostgresLogon()->Validate());
}

TEST(LogonTexts, LogTextAndDisplayName) {
  auto pg = PostgresLogon();
  pg->UseSSH = true;
  // UseSSH is shown as -1 when set and 0 when not, and UseUnicode as its stored text; the
  // authentication "x" does not enter the log text.
  EXPECT_EQ(pg->GetLogText(), "DBType: PostgreSQL, UseSSH: -1, UseUnicode: False");
  EXPECT_EQ(pg->GetDisplayName(), "PostgreSQL");
  EXPECT_EQ(SqlServerLogon("x")->GetLogText(), "DBType: SQL Server, UseSSH: 0, UseUnicode: True");
}
