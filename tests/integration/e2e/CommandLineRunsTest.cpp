// Workspaces, SQL files on either side, and the two ways of logging on (also through the SSH
// tunnel).
#include <filesystem>

#include "E2eSupport.h"
#include "database/mssql/UMsSqlDBLogonOption.h"
#include "database/postgres/UPostgresDBLogonOption.h"
#include "platform/UTextFile.h"
#include "sessions/UBatchOptions.h"

namespace {

// Fixture with three source rows, one of them a non-ASCII name, and two empty target tables with
// the same columns, ports and ports2.
class CommandLineRun : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    SourceExec("CREATE TABLE dbo.Ports (id int NOT NULL PRIMARY KEY, name nvarchar(40) NULL)");
    SourceExec("INSERT INTO dbo.Ports VALUES (1, N'Rotterdam'), (2, N'Cork'), (3, N'神戸')");
    TargetExec("create table public.ports (id integer primary key, name varchar(40))");
    TargetExec("create table public.ports2 (id integer primary key, name varchar(40))");
  }

  // Writes a session copying dbo.Ports into public.<destTable>. withLogons goes to WriteSession;
  // tests pass false when the logons should come from parameters, password files or
  // AddLogonSections.
  std::string PortsSession(const std::string& name, const std::string& destTable,
                           bool withLogons = true) {
    return WriteSession(name,
                        "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                        "SourceSchema=dbo\nSourceTable=Ports\nDestSchema=public\nDestTable=" +
                            destTable + "\nLoadType=1\nDestFields=id;;;|name;;;\n",
                        withLogons);
  }
};

}  // namespace

TEST_F(CommandLineRun, AWorkspaceRunsEverySessionAndReportsTheMissingOne) {
  std::string first = PortsSession("one.uld", "ports");
  std::string second = PortsSession("two.uld", "ports2");
  // The workspace lists one session path per line; the middle one does not exist.
  std::string workspace =
      WriteFile("all.txt", first + "\n" + Folder + "/missing.uld\n" + second + "\n");
  // The session parameter only names the file with the stored logons.
  TQuillmoorRun run = Run({"workspace=" + workspace, "session=" + first});
  // A single missing line is enough to end the whole run with exit code 3.
  EXPECT_EQ(run.ExitCode, 3) << run.Log;
  EXPECT_NE(run.Log.find("session file: " + Folder + "/missing.uld not exists."), std::string::npos)
      << run.Log;
  // Each existing session loads all three rows into its own table.
  EXPECT_EQ(TargetCount("ports"), 3);
  EXPECT_EQ(TargetCount("ports2"), 3) << "the line after the missing file still ran";
}

TEST_F(CommandLineRun, SqlFilesRunOnEitherSide) {
  // The source script uses CRLF line ends and GO separators, which make two batches.
  std::string sourceSql = WriteFile(
      "source.sql",
      "CREATE TABLE dbo.Made (id int)\r\nGO\r\nINSERT INTO dbo.Made VALUES (1), (2)\r\nGO\r\n");
  // A session outranks an SQL file: only the session runs.
  TQuillmoorRun run = Run({"source_sql=" + sourceSql, "session=" + PortsSession("s.uld", "ports")});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_EQ(TargetCount("ports"), 3);
  // "start execute sql." is logged only when an SQL file runs, so its absence shows the file was
  // skipped.
  EXPECT_EQ(run.Log.find("start execute sql."), std::string::npos) << run.Log;

  std::vector<std::string> arguments = LogonParams();
  arguments.push_back("source_sql=" + sourceSql);
  // Without a session, source_sql runs on the source: two batches make dbo.Made with 2 rows.
  run = Run(arguments);
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_EQ(SourceRows("SELECT COUNT(*) FROM dbo.Made"), (TTextRows{{"2"}}));
  EXPECT_NE(run.Log.find("start execute sql."), std::string::npos);
  EXPECT_NE(run.Log.find("end execute sql."), std::string::npos);

  arguments = LogonParams();
  // dest_sql runs on PostgreSQL, with statements ending in ';'.
  arguments.push_back(
      "dest_sql=" +
      WriteFile("dest.sql", "create table made (id int);\ninsert into made values (7);\n"));
  run = Run(arguments);
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_EQ(TargetRows("select id from made"), (TTextRows{{"7"}}));

  arguments = LogonParams();
  // The second statement fails on the missing table nowhere. The run ends with exit code 4 and the
  // failing text appears in the log.
  arguments.push_back(
      "dest_sql=" + WriteFile("bad.sql", "insert into made values (8);\nselect * from nowhere;\n"));
  run = Run(arguments);
  EXPECT_EQ(run.ExitCode, 4) << run.Log;
  EXPECT_NE(run.Log.find("[error]\texception: "), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find("nowhere"), std::string::npos) << run.Log;
}

TEST_F(CommandLineRun, LogonFromParametersOrFromTheSessionsSections) {
  // No stored logons: the parameters log both sides on.
  std::string bare = PortsSession("bare.uld", "ports", false);
  std::vector<std::string> arguments = LogonParams();
  // Written in upper case, SESSION= still loads the session, so the parameter name is matched
  // without regard to case.
  arguments.push_back("SESSION=" + bare);
  TQuillmoorRun run = Run(arguments);
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_EQ(TargetCount("ports"), 3);

  // Neither: logging on fails before anything is converted.
  TargetExec("delete from ports");
  run = Run({"session=" + bare});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_NE(run.Log.find("[error]\tCan not logon Source DB, no cmd params, no ini values."),
            std::string::npos)
      << run.Log;
  EXPECT_EQ(TargetCount("ports"), 0);
}

TEST_F(CommandLineRun, AUserNameMeansASqlServerLoginAndPgpasswordGivesThePassword) {
  // As a new user writes it: no mssql_auth, and PostgreSQL's password from its own variable.
  std::vector<std::string> arguments;
  // Keeps every logon argument except mssql_auth= and postgres_password=, both dropped by prefix.
  // The load then only works if a user name alone chooses SQL Server login and PGPASSWORD supplies
  // the target password.
  for (const std::string& a : LogonParams())
    if (a.rfind("mssql_auth=", 0) != 0 && a.rfind("postgres_password=", 0) != 0)
      arguments.push_back(a);
  arguments.push_back("session=" + PortsSession("plain.uld", "ports", false));
  arguments.push_back("logfile=" + Folder + "/plain.log");
  // Runs the program directly, with the XDG folders pointed inside the test folder and PGPASSWORD
  // set. The log goes to plain.log, which is read back only when the run fails.
  TQuillmoorRun run = RunProgram(
      std::string(QM_BUILD_DIR) + "/quillmoor", arguments,
      {"XDG_CONFIG_HOME=" + Folder + "/config", "XDG_DOCUMENTS_DIR=" + Folder + "/documents",
       "XDG_STATE_HOME=" + Folder + "/state", "PGPASSWORD=" + Pg.Password});
  ASSERT_EQ(run.ExitCode, 0) << run.Output << ReadTextFile(Folder + "/plain.log");
  EXPECT_EQ(TargetCount("ports"), 3);
}

TEST_F(CommandLineRun, PasswordFilesLogBothSidesOn) {
  namespace fs = std::filesystem;
  std::string session = PortsSession("files.uld", "ports", false);
  // Writes a file and leaves it readable and writable by its owner only, so no permission warning
  // is expected for it.
  auto privateFile = [&](const std::string& name, const std::string& text) {
    std::string path = WriteFile(name, text);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    return path;
  };
  // Only the first line is the password, whatever its line end.
  std::string source = privateFile("source.pw", Tds.Password + "\r\nnot the password\r\n");
  std::string target = privateFile("target.pw", Pg.Password + "\n");
  std::string wrong = privateFile("wrong.pw", "not the password\n");
  // The shared file has no line end and is also readable by group and others. It still logs on,
  // but with a warning.
  std::string shared = WriteFile("shared.pw", Pg.Password);
  fs::permissions(shared, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  std::string gone = Folder + "/gone.pw";
  std::vector<std::string> base;
  // Drops every *_password= argument, so passwords can come only from the files.
  for (const std::string& a : LogonParams())
    if (a.find("_password=") == std::string::npos) base.push_back(a);

  struct Case {
    std::string sourceFile, targetFile;
    std::vector<std::string> more;
    int exitCode;
    std::string said;  // in what it printed; empty: nothing is said of password files
  };
  // Exit codes: 0 for success with or without the warning, 2 for a wrong password on either side,
  // 3 for a missing file, and 64 for a password given both ways on one side.
  const Case cases[] = {
      {source, target, {}, 0, ""},
      {source,
       shared,
       {},
       0,
       "warning: password file " + shared + " is readable by group or others"},
      {wrong, target, {}, 2, "Logging on to the source (SQL Server at "},
      {source, wrong, {}, 2, "Logging on to the target (PostgreSQL at "},
      {gone, target, {}, 3, "password file (mssql_password_file): " + gone + " not exists."},
      {source, gone, {}, 3, "password file (postgres_password_file): " + gone + " not exists."},
      {source,
       target,
       {"mssql_password=" + Tds.Password},
       64,
       "give mssql_password or mssql_password_file, not both"},
      {source,
       target,
       {"postgres_password=" + Pg.Password},
       64,
       "give postgres_password or postgres_password_file, not both"},
  };
  for (const Case& c : cases) {
    // ports is emptied before each case, so a count of 3 can only come from that case's run.
    TargetExec("delete from ports");
    std::vector<std::string> arguments = base;
    arguments.push_back("mssql_password_file=" + c.sourceFile);
    arguments.push_back("postgres_password_file=" + c.targetFile);
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    arguments.push_back("session=" + session);
    TQuillmoorRun run = Run(arguments);
    std::string shown = c.sourceFile + " " + c.targetFile + "\n" + run.Output + run.Log;
    EXPECT_EQ(run.ExitCode, c.exitCode) << shown;
    EXPECT_EQ(TargetCount("ports"), c.exitCode == 0 ? 3 : 0) << shown;
    // When said is empty, the output must not mention "password file" at all, so the warning
    // appears for the shared file only.
    if (c.said.empty())
      EXPECT_EQ(run.Output.find("password file"), std::string::npos) << shown;
    else
      EXPECT_NE(run.Output.find(c.said), std::string::npos) << shown;
  }
}

TEST_F(CommandLineRun, StoredLogonThroughTheSshTunnel) {
  // When no SSH server can be had, the helper records a failure and the test ends here.
  TServiceAddress ssh = RequireSshServer();
  if (HasFailure()) return;
  std::string session = PortsSession("tunnel.uld", "ports", false);
  // The logons are stored in the session with the last argument set to true. No logon parameters
  // are passed, so the conversion depends entirely on these sections.
  AddLogonSections(session, Tds.Password, Pg.Password, true);
  TQuillmoorRun run = Run({"session=" + session});
  ASSERT_EQ(run.ExitCode, 0) << run.Log << run.Output;
  // Ordered by id, the three names arrive unchanged, including the non-ASCII one.
  EXPECT_EQ(TargetRows("select name from ports order by id"),
            (TTextRows{{"Rotterdam"}, {"Cork"}, {"神戸"}}));
}

TEST_F(CommandLineRun, ABatchFileRunsTheSessionWithTheLogonsItStored) {
  std::string session = PortsSession("batch run.uld", "ports", false);
  // Both sides' logons are filled field by field, with SQL Server login chosen for the source.
  TMsSqlDBLogonOption source;
  source.Server = Tds.Host;
  source.Port = std::to_string(Tds.Port);
  source.Database = SourceDB;
  source.Authentication = TMsSqlDBLogonOption::ServerAuthentication;
  source.Username = Tds.User;
  source.Password = Tds.Password;
  TPostgresDBLogonOption target;
  target.Server = Pg.Host;
  target.Port = std::to_string(Pg.Port);
  target.Database = TargetDB;
  target.Username = Pg.User;
  target.Password = Pg.Password;
  // The batch options take both logons. Validate must pass before WriteBatchFile, and ErrorMessage
  // says why when it does not.
  TLogonBatchOptions batch(&source, &target);
  batch.ProgramFile = std::string(QM_BUILD_DIR) + "/quillmoor";
  batch.SessionFile = session;
  // The session name contains a space, so the log and script paths the batch file uses contain one
  // as well.
  batch.LogFile = ChangeFileExt(session, ".log");
  batch.BatchFile = ChangeFileExt(session, ".sh");
  ASSERT_TRUE(batch.Validate()) << batch.ErrorMessage;
  batch.WriteBatchFile();

  // The written batch file runs with no arguments. Everything it needs, logons included, must come
  // from what it stored, and the XDG folders stay inside the test folder.
  TQuillmoorRun run = RunProgram(
      batch.BatchFile, {},
      {"XDG_CONFIG_HOME=" + Folder + "/config", "XDG_DOCUMENTS_DIR=" + Folder + "/documents",
       "XDG_STATE_HOME=" + Folder + "/state"});
  std::string log = ReadTextFile(batch.LogFile);
  ASSERT_EQ(run.ExitCode, 0) << run.Output << log;
  // "End Convert" in the batch's own log marks a conversion that ran to its end.
  EXPECT_NE(log.find("End Convert"), std::string::npos) << log;
  EXPECT_EQ(TargetCount("ports"), 3);
}
