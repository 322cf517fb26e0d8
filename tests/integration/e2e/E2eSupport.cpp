// Databases, session files and quillmoor runs for the end-to-end tests.
#include "E2eSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dac/UUniQuery.h"
#include "database/UDBObjectFactory.h"
#include "database/mssql/UMsSqlDBLogonOption.h"
#include "database/postgres/UPostgresDBLogonOption.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

extern char** environ;

// Builds a connection of the given kind through the object factory, points it at the address and
// database with the address's user and password, and opens it before returning. The caller owns
// the result through the unique_ptr, and E2eTest keeps its two in Source and Target.
std::unique_ptr<TUniConnection> OpenConnection(const std::string& kind,
                                               const TServiceAddress& address,
                                               const std::string& database) {
  auto connection = TDBObjectFactory::NewConnection(kind);
  connection->SetServer(address.Host);
  connection->SetPort(address.Port);
  connection->SetUsername(address.User);
  connection->SetPassword(address.Password);
  connection->SetDatabase(database);
  connection->SpecificOptions().SetValue("Authentication", "auServer");
  connection->Open();
  return connection;
}

namespace {

// Runs a query and turns each row into texts, one per field in field order; a NULL field becomes
// "<NULL>", so a stored text "<NULL>" reads the same, and an empty result gives no rows.
TTextRows Rows(TUniConnection& connection, const std::string& sql) {
  TUniQuery query(&connection);
  // Parameter checking is off, so the SQL text is not scanned for parameter markers; the tests
  // pass finished SQL with no parameters.
  query.SetParamCheck(false);
  query.SetSQL(sql);
  query.Open();
  TTextRows rows;
  for (; !query.Eof(); query.Next()) {
    std::vector<std::string> row;
    for (int i = 0; i < query.FieldCount(); ++i) {
      TValueText value = query.Fields(i).AsValueText();
      row.push_back(value ? *value : "<NULL>");
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// Forks a child that applies the extra environment, sends standard output and standard error into
// output.txt of a new test folder, sets the optional file size limit and executes the program. The
// parent waits, then reads that file into Output; Log is left empty here and Run fills it.
TQuillmoorRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment,
                         unsigned long long fileSizeLimit) {
  TQuillmoorRun result;
  std::string outputFile = MakeTestFolder("run") + "/output.txt";
  pid_t pid = fork();
  if (pid == 0) {
    // putenv keeps the pointer it is given, so each entry is copied with strdup to outlive the
    // loop; an entry replaces an inherited variable of the same name.
    for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
    int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    if (fileSizeLimit > 0) {
      // An ignored SIGXFSZ stays ignored across exec: the write fails instead.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{strdup(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(strdup(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the atexit handlers and stdio buffers copied from
    // the test process, and 127 is the exit code the parent then sees.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal has no exit status and gets -1, which no real exit status (0 to
  // 255) can equal.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  try {
    result.Output = ReadTextFile(outputFile);
  } catch (const std::exception&) {
  }
  return result;
}

// Both servers must be reachable; when either Require call has recorded a failure the test is
// skipped, which derived SetUps detect through IsSkipped or HasFailure before touching the
// databases. The config and documents folders are the ones Run passes as XDG_CONFIG_HOME and
// XDG_DOCUMENTS_DIR.
void E2eTest::SetUp() {
  Tds = RequireTdsServer();
  Pg = RequirePostgres();
  if (HasFatalFailure() || HasFailure()) GTEST_SKIP();
  Folder = MakeTestFolder("e2e");
  std::filesystem::create_directories(Folder + "/config");
  std::filesystem::create_directories(Folder + "/documents");
  // One lowercase name serves both databases; PostgreSQL folds the unquoted name in create
  // database to lowercase, so lowering it here keeps TargetDB equal to the name the connection and
  // the drop use.
  std::string name = LowerCase(UniqueTestName("e2e"));
  SourceDB = name;
  TargetDB = name;
  auto tdsMaster = OpenConnection("MsSql", Tds, "master");
  tdsMaster->ExecSQL("CREATE DATABASE [" + SourceDB + "]");
  auto pgAdmin = OpenConnection("Postgres", Pg, Pg.Database.empty() ? "postgres" : Pg.Database);
  pgAdmin->ExecSQL("create database " + TargetDB);
  Source = OpenConnection("MsSql", Tds, SourceDB);
  Target = OpenConnection("Postgres", Pg, TargetDB);
}

// Both connections close before the drops, since a database with open sessions can fail to drop;
// with (force) also ends other sessions on the PostgreSQL side. An empty SourceDB means SetUp
// stopped before naming the databases. A throw becomes a non-fatal failure, and a failed source
// drop skips the target drop.
void E2eTest::TearDown() {
  Source.reset();
  Target.reset();
  if (SourceDB.empty()) return;
  try {
    OpenConnection("MsSql", Tds, "master")->ExecSQL("DROP DATABASE [" + SourceDB + "]");
    OpenConnection("Postgres", Pg, Pg.Database.empty() ? "postgres" : Pg.Database)
        ->ExecSQL("drop database if exists " + TargetDB + " with (force)");
  } catch (const std::exception& e) {
    ADD_FAILURE() << "cleaning up: " << e.what();
  }
}

void E2eTest::SourceExec(const std::string& sql) { Source->ExecSQL(sql); }
void E2eTest::TargetExec(const std::string& sql) { Target->ExecSQL(sql); }
TTextRows E2eTest::SourceRows(const std::string& sql) { return Rows(*Source, sql); }
TTextRows E2eTest::TargetRows(const std::string& sql) { return Rows(*Target, sql); }

long long E2eTest::TargetCount(const std::string& table) {
  return std::stoll(Rows(*Target, "select count(*) from " + table).at(0).at(0));
}

// Binary mode writes the CRLF line ends of the session and settings texts unchanged; an existing
// file of that name is replaced, and its folder must already exist.
std::string E2eTest::WriteFile(const std::string& name, const std::string& text) {
  std::string path = Folder + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Folder/config is the XDG_CONFIG_HOME that Run passes; the file is rewritten whole on each call,
// so lines from an earlier call are gone.
void E2eTest::WriteImportSettings(const std::vector<std::string>& lines) {
  std::filesystem::create_directories(Folder + "/config/Quillmoor");
  std::string text = "[DBImport]\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  WriteFile("config/Quillmoor/config.ini", text);
}

// The password travels in PGPASSWORD rather than the arguments, and -X skips any psqlrc. With
// ON_ERROR_STOP=1 psql stops at the first failing statement and exits non-zero; with 0 it runs the
// rest. Only ExitCode and Output are filled.
TQuillmoorRun E2eTest::RunPsqlScript(const std::string& file, bool stopOnError) {
  return RunProgram(
      "/usr/bin/psql",
      {"-X", "-q", "-v", stopOnError ? "ON_ERROR_STOP=1" : "ON_ERROR_STOP=0", "-h", Pg.Host, "-p",
       std::to_string(Pg.Port), "-U", Pg.User, "-d", TargetDB, "-f", file},
      {"PGPASSWORD=" + Pg.Password});
}

std::string E2eTest::WriteSession(const std::string& name, const std::string& loadLines,
                                  bool withLogons) {
  // Callers write bare \n line ends, each turned into CRLF; the logon sections are then added to
  // the same file after [Load], with the servers' real passwords.
  std::string path = WriteFile(name, "[Load]\r\n" + ReplaceAll(loadLines, "\n", "\r\n"));
  if (withLogons) AddLogonSections(path, Tds.Password, Pg.Password);
  return path;
}

// Fills the MS SQL logon with server authentication and the PostgreSQL logon from the test
// addresses and databases, taking the passwords as given so a test can store a wrong one, then
// saves them as sections SourceDB and TargetDB. With sourceThroughSsh the source goes through the
// SSH test server, whose password is saved too.
void E2eTest::AddLogonSections(const std::string& sessionFile, const std::string& sourcePassword,
                               const std::string& targetPassword, bool sourceThroughSsh) {
  TMsSqlDBLogonOption source;
  source.Server = Tds.Host;
  source.Port = std::to_string(Tds.Port);
  source.Database = SourceDB;
  source.Authentication = TMsSqlDBLogonOption::ServerAuthentication;
  source.Username = Tds.User;
  source.Password = sourcePassword;
  if (sourceThroughSsh) {
    TServiceAddress ssh = RequireSshServer();
    source.UseSSH = true;
    source.SSHOption->SSHHost = ssh.Host;
    source.SSHOption->SSHPort = ssh.Port;
    source.SSHOption->SSHUserName = ssh.User;
    source.SSHOption->SSHPassword = ssh.Password;
    source.SSHOption->SSHSavePassword = true;
  }
  source.SaveToIni(sessionFile, "SourceDB");
  TPostgresDBLogonOption target;
  target.Server = Pg.Host;
  target.Port = std::to_string(Pg.Port);
  target.Database = TargetDB;
  target.Username = Pg.User;
  target.Password = targetPassword;
  target.SaveToIni(sessionFile, "TargetDB");
}

std::vector<std::string> E2eTest::LogonParams(const std::string& sourcePassword,
                                              const std::string& targetPassword) const {
  // An empty password argument stands for the server's own password, so callers pass one only to
  // give a wrong value.
  return {"mssql_server=" + Tds.Host,
          "mssql_port=" + std::to_string(Tds.Port),
          "mssql_username=" + Tds.User,
          "mssql_password=" + (sourcePassword.empty() ? Tds.Password : sourcePassword),
          "mssql_database=" + SourceDB,
          "mssql_auth=server",
          "postgres_server=" + Pg.Host,
          "postgres_port=" + std::to_string(Pg.Port),
          "postgres_username=" + Pg.User,
          "postgres_password=" + (targetPassword.empty() ? Pg.Password : targetPassword),
          "postgres_database=" + TargetDB};
}

TQuillmoorRun E2eTest::Run(std::vector<std::string> arguments, unsigned long long fileSizeLimit) {
  // The previous log is removed first, so a test that runs quillmoor several times never reads an
  // older run's log; logfile= comes after the caller's arguments.
  RunLog = Folder + "/run.log";
  std::filesystem::remove(RunLog);
  arguments.push_back("logfile=" + RunLog);
  // The XDG folders all point into the test folder, so config.ini from WriteImportSettings and the
  // files the program puts under documents, such as a bad file, stay per test.
  TQuillmoorRun run = RunProgram(
      std::string(QM_BUILD_DIR) + "/quillmoor", arguments,
      {"XDG_CONFIG_HOME=" + Folder + "/config", "XDG_DOCUMENTS_DIR=" + Folder + "/documents",
       "XDG_STATE_HOME=" + Folder + "/state", "QUILLMOOR_SSH_TRUST_NEW_HOST_KEYS=1"},
      fileSizeLimit);
  try {
    run.Log = ReadTextFile(RunLog);
  } catch (const std::exception&) {
  }
  return run;
}

// Passes both test databases' logons followed by the table pairs to copy-check; true only for exit
// code 0, and report, when given, receives its printed output.
bool E2eTest::CopyMatches(const std::vector<std::string>& pairs, std::string* report) {
  std::vector<std::string> arguments = {"--mssql-host",     Tds.Host,
                                        "--mssql-port",     std::to_string(Tds.Port),
                                        "--mssql-user",     Tds.User,
                                        "--mssql-password", Tds.Password,
                                        "--mssql-database", SourceDB,
                                        "--pg-host",        Pg.Host,
                                        "--pg-port",        std::to_string(Pg.Port),
                                        "--pg-user",        Pg.User,
                                        "--pg-password",    Pg.Password,
                                        "--pg-database",    TargetDB};
  arguments.insert(arguments.end(), pairs.begin(), pairs.end());
  TQuillmoorRun run =
      RunProgram(std::string(QM_BUILD_DIR) + "/tools/copy-check/copy-check", arguments, {});
  if (report != nullptr) *report = run.Output;
  return run.ExitCode == 0;
}
