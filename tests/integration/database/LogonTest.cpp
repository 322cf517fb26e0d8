// Logging on to SQL Server (the TDS test server) and PostgreSQL from INI sections and command
// lines, the failure texts, re-checking a connection, PostgreSQL's client-encoding alignment,
// and the factories the application object owns.
#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "TestUserFolders.h"
#include "app/UQuillmoor.h"
#include "dac/UUniQuery.h"
#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBLogon.h"
#include "database/UDBObjectFactory.h"
#include "database/USSHConnection.h"
#include "database/USqlExecutor.h"
#include "database/postgres/UPostgresDBLogonOption.h"
#include "platform/UStrings.h"

namespace {

// Parameterised fixture: each test runs once per database kind, and the TTestUserFolders member is
// built before and destroyed after every test body.
class LogonTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The kind string is passed to TDBLogon, ServiceOf and WriteLogonIni alike, so one test body
  // drives either server.
  std::string Kind() const { return GetParam(); }
  TTestUserFolders Folders;
};

// Uses the kind itself as the test-name suffix, giving names such as FromIniSection/MsSql and
// FromIniSection/Postgres.
std::string KindName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace

TEST_P(LogonTest, FromIniSection) {
  TServiceAddress address = ServiceOf(Kind());
  std::string ini = WriteLogonIni(Kind(), "SourceDB");
  // Stops early if writing the INI or finding the service already recorded a failure, so a logon
  // against a bad section adds no misleading failures.
  ASSERT_FALSE(HasFailure());
  TDBLogon logon(Kind());
  ASSERT_TRUE(logon.LogonFromIni(ini, "SourceDB"));
  EXPECT_TRUE(logon.IsConnected());
  // Connection name is user@host:port:database; for example user sa, host db, port 1433 and
  // database test give "sa@db:1433:test".
  EXPECT_EQ(logon.GetConnectionName(), address.User + "@" + address.Host + ":" +
                                           std::to_string(address.Port) + ":" + address.Database);
  EXPECT_TRUE(logon.CheckConnection());
  logon.Disconnect();
  EXPECT_FALSE(logon.IsConnected());
}

TEST_P(LogonTest, WrongPasswordFromIniSection) {
  // The lambda edits the options before they are written, so this section differs from a good one
  // only in its password.
  std::string ini =
      WriteLogonIni(Kind(), "TargetDB", [](TDBLogonOption& o) { o.Password = "wrong"; });
  ASSERT_FALSE(HasFailure());
  TDBLogon logon(Kind());
  // The failure text is captured instead of ending the test; the logon's return value is not used.
  std::string message = FailureOf([&] { logon.LogonFromIni(ini, "TargetDB"); });
  std::string prefix = "Can not via ini login database " + ServiceOf(Kind()).Database + ". ";
  ASSERT_TRUE(StartsText(prefix, message)) << message;
  // The server's own reason follows.
  EXPECT_GT(message.size(), prefix.size() + 10) << message;
  // A failed logon leaves the object disconnected.
  EXPECT_FALSE(logon.IsConnected());
}

TEST_P(LogonTest, FromCommandLine) {
  TServiceAddress address = ServiceOf(Kind());
  ASSERT_FALSE(HasFailure());
  TDBLogon logon(Kind());
  ASSERT_TRUE(logon.LogonFromCommandLine(ServiceCommandLine(Kind(), address.Password)));
  EXPECT_EQ(QueryValue(logon.GetConnection(), "select 6*7"), "42");

  // The second logon runs on an object that is already connected; the following checks show the
  // failure drops the earlier session instead of keeping it.
  std::string message =
      FailureOf([&] { logon.LogonFromCommandLine(ServiceCommandLine(Kind(), "wrong")); });
  std::string prefix = "Can not via cmd login database " + address.Database + ". ";
  EXPECT_TRUE(StartsText(prefix, message)) << message;
  EXPECT_GT(message.size(), prefix.size() + 10) << message;
  EXPECT_FALSE(logon.IsConnected());
}

// The INI logon fails at the SSH step but keeps UseSSH set, and the later command-line logon must
// still go straight to the service.
TEST_P(LogonTest, CommandLineLogonNeverUsesTheTunnel) {
  TServiceAddress address = ServiceOf(Kind());
  // The section asks for a tunnel through a server that does not exist.
  std::string ini = WriteLogonIni(Kind(), "SourceDB", [](TDBLogonOption& o) {
    o.UseSSH = true;
    o.SSHOption->SSHHost = "127.0.0.1";
    // Port 1 on loopback is used so the tunnel's connect fails quickly.
    o.SSHOption->SSHPort = 1;
  });
  ASSERT_FALSE(HasFailure());
  TDBLogon logon(Kind());
  std::string message = FailureOf([&] { logon.LogonFromIni(ini, "SourceDB"); });
  EXPECT_TRUE(StartsText(
      "Can not via ini login database " + address.Database + ". At SSH connect: ", message))
      << message;
  // Confirms the failed INI logon still loaded the tunnel settings, so the command-line checks
  // below test that those settings are ignored.
  ASSERT_TRUE(logon.GetLogonOption().UseSSH);

  ASSERT_TRUE(logon.LogonFromCommandLine(ServiceCommandLine(Kind(), address.Password)));
  EXPECT_EQ(logon.GetConnection().GetServer(), address.Host);
  EXPECT_EQ(logon.GetConnection().GetPort(), address.Port);
  EXPECT_FALSE(logon.GetTunnel().IsChannelConnected());
}

TEST_P(LogonTest, FactoryBundlesLogonDictionaryAndExecutorOnOneConnection) {
  std::string ini = WriteLogonIni(Kind(), "SourceDB");
  ASSERT_FALSE(HasFailure());
  TDBObjectFactory factory(Kind());
  EXPECT_EQ(factory.GetDBType(), Kind());
  ASSERT_TRUE(factory.GetDBLogon().LogonFromIni(ini, "SourceDB"));
  // The dictionary holds a pointer to the factory's own connection, so logging on through
  // GetDBLogon is enough to make the dictionary and the executor usable.
  EXPECT_EQ(factory.GetDBDictionary().GetConnection(), &factory.GetConnection());
  EXPECT_EQ(factory.GetDBDictionary().GetDatabaseName(), ServiceOf(Kind()).Database);
  std::string table = UniqueTestName("factory");
  EXPECT_TRUE(factory.GetSqlExecutor().Execute("create table " + table + " (a int)"));
  // The dictionary sees the table the executor has just created.
  EXPECT_EQ(factory.GetDBDictionary().GetFieldNames("", table), std::vector<std::string>{"a"});
  // Cleanup only; its result is not checked.
  factory.GetSqlExecutor().Execute("drop table " + table);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, LogonTest, ::testing::Values("MsSql", "Postgres"), KindName);

TEST(ConnectionCheck, ReopensALostSessionAndReportsWhenItCannot) {
  TTestUserFolders folders;
  // The admin session creates the role and ends sessions, while the logon uses the new role, so
  // terminating by user name affects only the logon's session.
  auto admin = OpenAdminConnection("Postgres");
  ASSERT_TRUE(admin);
  // Unquoted identifiers are folded to lower case by PostgreSQL, and the kill query compares
  // usename with the literal name, so a mixed-case name would never match.
  std::string role = LowerCase(UniqueTestName("check_role"));
  Exec(*admin, "create role " + role + " login password 'pw'");
  std::string ini = WriteLogonIni("Postgres", "TargetDB", [&](TDBLogonOption& o) {
    o.Username = role;
    o.Password = "pw";
  });
  TDBLogon logon("Postgres");
  ASSERT_TRUE(logon.LogonFromIni(ini, "TargetDB"));
  std::vector<std::string> shown;
  // The message box is static, so it is reset further down; otherwise a later logon would push
  // into this test's destroyed vector.
  TDBLogon::SetMessageBox([&](const std::string& text) { shown.push_back(text); });

  // The server ends the session: the check opens a new one.
  std::string kill =
      "select pg_terminate_backend(pid) from pg_stat_activity where usename = '" + role + "'";
  Exec(*admin, kill);
  // The check finds the session gone and opens a new one without showing a message.
  EXPECT_TRUE(logon.CheckConnection());
  EXPECT_EQ(QueryValue(logon.GetConnection(), "select current_user"), role);
  EXPECT_TRUE(shown.empty());

  // Now the server refuses new sessions: the check says so and answers false.
  Exec(*admin, "alter role " + role + " nologin");
  // Removing login does not end a session that is already open, so the kill forces the check to
  // try a new connection.
  Exec(*admin, kill);
  EXPECT_FALSE(logon.CheckConnection());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("not permitted to log in"), std::string::npos) << shown[0];

  Exec(*admin, "alter role " + role + " login");
  // A refused reconnect does not stop later checks; once login is allowed again the check connects
  // again.
  EXPECT_TRUE(logon.CheckConnection());
  TDBLogon::SetMessageBox(nullptr);
  logon.Disconnect();
  Exec(*admin, "drop role " + role);
}

TEST(ClientEncoding, UnicodeServerGetsUnicodeClients) {
  TTestUserFolders folders;
  std::string ini = WriteLogonIni("Postgres", "TargetDB");
  ASSERT_FALSE(HasFailure());
  TDBLogon logon("Postgres");
  // The log is captured before logon so it records the encoding lines written while connecting.
  TCapturedLog log;
  ASSERT_TRUE(logon.LogonFromIni(ini, "TargetDB"));
  EXPECT_TRUE(log.Contains("server encoding UTF8.")) << log.Text();
  EXPECT_TRUE(log.Contains("client encoding UTF8.")) << log.Text();
  EXPECT_FALSE(log.Contains("set client_encoding")) << log.Text();

  Exec(logon.GetConnection(), "set client_encoding to WIN1252");
  // AfterConnect runs the alignment again on a live connection; it reports both the old encoding
  // and the new one.
  logon.GetLogonOption().AfterConnect(logon.GetConnection());
  EXPECT_TRUE(log.Contains("set client_encoding from WIN1252 to UTF8, ok.")) << log.Text();
  EXPECT_EQ(QueryValue(logon.GetConnection(), "show client_encoding"), "UTF8");
}

TEST(ClientEncoding, Latin1ServerIsLeftAlone) {
  TTestUserFolders folders;
  auto admin = OpenAdminConnection("Postgres");
  ASSERT_TRUE(admin);
  // A quote in the name: the encoding query must still find the database.
  std::string database = UniqueTestName("latin1") + "'q";
  // The double quotes make the single quote part of the identifier, so only string literals, such
  // as those in the encoding query, have to escape it.
  std::string quoted = "\"" + database + "\"";
  Exec(*admin, "create database " + quoted +
                   " encoding 'LATIN1' lc_collate 'C' lc_ctype 'C' template template0");
  std::string ini = WriteLogonIni("Postgres", "TargetDB", [&](TDBLogonOption& o) {
    // Database is a PostgreSQL-specific field, so the generic options are cast.
    dynamic_cast<TPostgresDBLogonOption&>(o).Database = database;
  });
  {
    // The scope destroys the logon before the drop, because PostgreSQL will not drop a database
    // that still has open connections.
    TDBLogon logon("Postgres");
    TCapturedLog log;
    ASSERT_TRUE(logon.LogonFromIni(ini, "TargetDB"));
    EXPECT_TRUE(log.Contains("server encoding LATIN1.")) << log.Text();
    EXPECT_FALSE(log.Contains("set client_encoding")) << log.Text();
  }
  Exec(*admin, "drop database " + quoted);
}

TEST(ApplicationFactories, EachSideHasItsFactoryAndReportsItsServer) {
  TTestUserFolders folders;
  std::string ini = WriteLogonIni("MsSql", "SourceDB");
  ASSERT_FALSE(HasFailure());
  const char* argv[] = {"quillmoor", "session=x.uld"};
  // The command line is set before the instance is created.
  TApp::SetCommandLine(2, argv);
  TQuillmoor& app = TQuillmoor::CreateInstance();
  ASSERT_NE(app.SourceDBFactory, nullptr);
  ASSERT_NE(app.TargetDBFactory, nullptr);
  EXPECT_EQ(SourceDBFactory(), app.SourceDBFactory);
  EXPECT_EQ(TargetDBFactory(), app.TargetDBFactory);
  EXPECT_EQ(app.SourceDBFactory->GetDBType(), "MsSql");
  EXPECT_EQ(app.TargetDBFactory->GetDBType(), "Postgres");
  // The logon options report a display name, unlike the factory's kind string.
  EXPECT_EQ(app.GetSourceLogonOption()->GetDBType(), "SQL Server");
  EXPECT_EQ(app.GetTargetLogonOption()->GetDBType(), "PostgreSQL");
  // Before any logon the source information is empty.
  EXPECT_EQ(app.GetSourceDBInfo(), "");

  ASSERT_TRUE(app.SourceDBFactory->GetDBLogon().LogonFromIni(ini, "SourceDB"));
  std::string version = app.SourceDBFactory->GetConnection().GetServerVersion();
  EXPECT_FALSE(version.empty());
  EXPECT_EQ(app.GetSourceDBInfo(), "DB Type: MsSql\r\nVersion: " + version);
  EXPECT_EQ(app.GetTargetDBInfo(), "");
  EXPECT_NE(app.GetSystemInfo().find("\r\nSource DB Version: " + version), std::string::npos);
  // The target side never logged on, so no destination line appears.
  EXPECT_EQ(app.GetSystemInfo().find("Dest DB Version"), std::string::npos);

  TQuillmoor::DestroyInstance();
  // After destruction the free accessors return null again.
  EXPECT_EQ(SourceDBFactory(), nullptr);
  EXPECT_EQ(TargetDBFactory(), nullptr);
}
