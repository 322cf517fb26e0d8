// The command-line processor's parameters, file checks, log lines and exit codes, without
// databases (no database factories: logging on has nothing to do); the program's own answers to
// command lines that need no server; and the parameter table behind the help and the manual.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestServices.h"
#include "TestUserFolders.h"
#include "app/UCmdLineParams.h"
#include "app/UDBConvertCmdLineProcessor.h"
#include "engine/UDBToDBSessionObjectFactory.h"
#include "platform/UProgramRun.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

// The exit code of one processor run together with the whole text of its log file.
struct TRun {
  int ExitCode;
  std::string Log;
};

class CommandLine : public ::testing::Test {
 protected:
  // The log is removed first so its text comes only from this run. A log that was never written
  // yields an empty string because the read error is swallowed. The database-free session factory
  // is set before Run.
  TRun Run(std::vector<std::string> arguments) {
    std::string log = Folder + "/run.log";
    std::remove(log.c_str());
    arguments.push_back("logfile=" + log);
    TDBConvertCmdLineProcessor processor(arguments);
    processor.SessionObjectFactory = &Factory;
    int code = processor.Run();
    std::string text;
    try {
      text = ReadTextFile(log);
    } catch (const std::exception&) {
    }
    return {code, text};
  }

  std::string File(const std::string& name, const std::string& text) {
    std::string path = Folder + "/" + name;
    // Binary mode keeps the "\r\n" line ends exactly as written.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  TTestUserFolders Folders;
  TDBToDBSessionObjectFactory Factory;
  std::string Folder = MakeTestFolder("cmdline");
};

}  // namespace

// Names match without regard to case, and the first of two session parameters wins. Values are
// trimmed, and quotes around a whole argument are removed. Mssql_Server counts as a logon
// parameter; session and logfile do not.
TEST_F(CommandLine, ParametersIgnoreCaseKeepTheFirstAndTrim) {
  TDBConvertCmdLineProcessor processor({"SESSION= /a/b.uld ", "session=/c.uld", "noequals",
                                        "\"logfile=/x y.log\"", "Mssql_Server=h"});
  processor.ParseParams();
  EXPECT_EQ(processor.ParamValue("session"), "/a/b.uld");
  EXPECT_EQ(processor.LogFile, "/x y.log");
  EXPECT_TRUE(processor.HasLogonParams());
  TDBConvertCmdLineProcessor plain({"session=/a.uld", "logfile=/l"});
  plain.ParseParams();
  EXPECT_FALSE(plain.HasLogonParams());
}

// Every file problem ends with code 3. The missing file, an existing file reported invalid, and a
// file with no section each give their own log line.
TEST_F(CommandLine, MissingAndInvalidFilesAreNamedAndFail) {
  TRun run = Run({"session=" + Folder + "/gone.uld"});
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_NE(run.Log.find("[error]\tsession file: " + Folder + "/gone.uld not exists."),
            std::string::npos)
      << run.Log;

  std::string capitals = File("ORDERS.ULD", "[Load]\r\nConvertType=TableToTable\r\n");
  run = Run({"session=" + capitals});
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_NE(run.Log.find("[info]\t" + capitals), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find("[error]\tinvalid session file: " + capitals), std::string::npos);

  std::string noSection = File("empty.uld", "not a session\r\n");
  run = Run({"session=" + noSection});
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_NE(run.Log.find("session file: " + noSection + " holds no session section."),
            std::string::npos)
      << run.Log;

  // With a workspace given, only the workspace file is checked, and the session file is not
  // reported as invalid.
  run = Run({"workspace=" + Folder + "/none.txt", "session=" + capitals});
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_NE(run.Log.find("workspace file: " + Folder + "/none.txt not exists."), std::string::npos);
  EXPECT_EQ(run.Log.find("invalid session file"), std::string::npos)
      << "with a workspace the session parameter only names stored logons";
}

// A blank line in the workspace is not skipped: it yields an empty session path. The run goes on
// after each failed line, logs them in file order, and ends with code 3.
TEST_F(CommandLine, AWorkspaceGoesOnAfterABadLine) {
  std::string workspace =
      File("all.txt", Folder + "/first.uld\r\n\r\n" + Folder + "/third.ulq\r\n");
  TRun run = Run({"workspace=" + workspace});
  EXPECT_EQ(run.ExitCode, 3);
  size_t first = run.Log.find("session file: " + Folder + "/first.uld not exists.");
  size_t empty = run.Log.find("session file:  not exists.");
  size_t third = run.Log.find("session file: " + Folder + "/third.ulq not exists.");
  ASSERT_NE(first, std::string::npos) << run.Log;
  ASSERT_NE(empty, std::string::npos) << run.Log;
  ASSERT_NE(third, std::string::npos) << run.Log;
  EXPECT_LT(first, empty);
  EXPECT_LT(empty, third);
}

// Without a logfile parameter LogFile stays empty, and the run still fails with code 3.
TEST_F(CommandLine, NoLogFileMeansNoFile) {
  TDBConvertCmdLineProcessor processor({"session=" + Folder + "/gone.uld"});
  processor.SessionObjectFactory = &Factory;
  EXPECT_EQ(processor.Run(), 3);
  EXPECT_EQ(processor.LogFile, "");
}

TEST_F(CommandLine, AnSqlFileNeedsADatabase) {
  TRun run = Run({"sql=" + File("one.sql", "select 1;\n")});
  // Without database factories there is no connection to run it on.
  EXPECT_EQ(run.ExitCode, 4);
  EXPECT_NE(run.Log.find("can not execute sql file, check your parameter sql/source_sql/dest_sql."),
            std::string::npos)
      << run.Log;
}

// Bad values end the run with code 64 before the session file is even looked at, which is why
// gone.uld never appears in the log. Values are matched without regard to case, so "Native" and
// "Recreate" pass and reach the missing-file code 3.
TEST_F(CommandLine, ValuesThatNameNothingAreUsageErrorsBeforeAnythingRuns) {
  struct TCase {
    std::string Argument, Message;
  };
  const TCase cases[] = {
      {"table_style=modern", "the value of table_style must be classic|native, not \"modern\""},
      {"dryrun=maybe", "the value of dryrun must be 0|1, not \"maybe\""},
      {"if_exists=merge", "the value of if_exists must be fail|replace|recreate, not \"merge\""},
  };
  for (const TCase& c : cases) {
    TRun run = Run({c.Argument, "session=" + Folder + "/gone.uld"});
    EXPECT_EQ(run.ExitCode, 64) << c.Argument;
    EXPECT_NE(run.Log.find("[error]\t" + c.Message), std::string::npos) << run.Log;
    EXPECT_EQ(run.Log.find("gone.uld"), std::string::npos) << "nothing ran: " << run.Log;
  }
  for (const char* fine :
       {"table_style=Native", "table_style=classic", "dryrun=1", "dryrun=0", "if_exists=Recreate"})
    EXPECT_EQ(Run({fine, "session=" + Folder + "/gone.uld"}).ExitCode, 3) << fine;
}

// The program itself, run as users run it: what each command line prints, where, and its code.
TEST_F(CommandLine, EachCommandLineGivesItsExitCodeAndSaysWhy) {
  // The built program runs as a separate process, so exit codes, stdout and stderr are checked as
  // users see them.
  const std::string program = std::string(QM_BUILD_DIR) + "/quillmoor";
  std::string session = File("orders.uld", "[Load]\r\nConvertType=TableToTable\r\n");
  std::string log = Folder + "/table.log";
  std::string passwordFile = File("secret.pw", "secret\n");
  // The password file is readable and writable only by its owner.
  std::filesystem::permissions(
      passwordFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Nothing listens on port 1 of this machine: a logon there fails at once.
  std::vector<std::string> unreachable = {"mssql_server=127.0.0.1", "mssql_port=1",
                                          "mssql_username=sa", "postgres_server=127.0.0.1",
                                          "postgres_port=1"};
  // Copies the unreachable logon parameters and appends the extra arguments to them.
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;  // on stdout
    std::string err;  // on stderr (and, for a failure, in the log)
    // Compared with whether "Logging on" appears on stderr.
    bool loggedOn;    // whether a logon was attempted
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: quillmoor NAME=VALUE", "", false},
      {{"-h"}, 0, "Exit codes:", "", false},
      {{"help"}, 0, "session=FILE", "", false},
      {{"--version"}, 0, std::string("quillmoor ") + QM_VERSION + "\n", "", false},
      {{"-V"}, 0, std::string("quillmoor ") + QM_VERSION + "\n", "", false},
      {{"sesion=" + session, "server=h"},
       64,
       "",
       "unknown parameter \"sesion\" (did you mean \"session\"?)",
       false},
      {{"session", "server=h"}, 64, "", "argument \"session\" is not a parameter", false},
      {{"=x", "session=" + session}, 64, "", "argument \"=x\" has no parameter name", false},
      {{"verify=maybe", "session=" + session},
       64,
       "",
       "the value of verify must be 0|1, not \"maybe\"",
       false},
      {{"mssql_auth=kerberos", "session=" + session}, 64, "", "the value of mssql_auth", false},
      {unreachable, 64, "", "nothing to do: give one of migrate=, workspace=, session=", false},
      {with(unreachable, {"session=" + Folder + "/gone.uld"}), 3, "",
       "session file: " + Folder + "/gone.uld not exists.", false},
      {with(unreachable, {"workspace=" + Folder + "/gone.txt"}), 3, "",
       "workspace file: " + Folder + "/gone.txt not exists.", false},
      {with(unreachable, {"dest_sql=" + Folder + "/gone.sql"}), 3, "",
       "sql file: " + Folder + "/gone.sql not exists.", false},
      {with(unreachable, {"session=" + session}), 2, "",
       "Logging on to the source (SQL Server at 127.0.0.1:1) failed:", true},
      // Password files: missing ones end the run before either side logs on; a password given
      // twice for one side is ambiguous.
      {with(unreachable, {"session=" + session, "mssql_password_file=" + Folder + "/gone.pw"}), 3,
       "", "password file (mssql_password_file): " + Folder + "/gone.pw not exists.", false},
      {with(unreachable, {"session=" + session, "postgres_password_file=" + Folder + "/gone.pw"}),
       3, "", "password file (postgres_password_file): " + Folder + "/gone.pw not exists.", false},
      {with(unreachable, {"session=" + session, "postgres_password_file=" + Folder}), 3, "",
       "password file (postgres_password_file): " + Folder + " not exists.", false},
      {with(unreachable,
            {"session=" + session, "mssql_password=x", "mssql_password_file=" + passwordFile}),
       64, "", "give mssql_password or mssql_password_file, not both", false},
      {with(unreachable,
            {"session=" + session, "password=x", "postgres_password_file=" + passwordFile}),
       64, "", "give password or postgres_password_file, not both", false},
      {with(unreachable, {"session=" + session, "mssql_password_file=" + passwordFile}), 2, "",
       "Logging on to the source (SQL Server at 127.0.0.1:1) failed:", true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(log);
    std::vector<std::string> arguments = c.arguments;
    // A logfile parameter is added only to failing cases, so successful runs such as help and
    // version get just their own arguments.
    bool failure = c.exitCode != 0;
    if (failure) arguments.push_back("logfile=" + log);
    TProgramRunResult run = RunProgram(program, arguments, "");
    // The arguments and both outputs are shown with every failed expectation.
    std::string shown = JoinText(c.arguments, " ") + "\n" + run.Output + run.ErrorOutput;
    EXPECT_EQ(run.ExitCode, c.exitCode) << shown;
    // An empty out matches any output, because find("") finds position 0.
    EXPECT_NE(run.Output.find(c.out), std::string::npos) << shown;
    if (!failure) {
      EXPECT_EQ(run.ErrorOutput, "") << shown;
      continue;
    }
    // A failing run prints nothing on stdout. Its message goes to stderr with the "quillmoor: "
    // prefix and to the log after "[error]\t".
    EXPECT_EQ(run.Output, "") << shown;
    EXPECT_NE(run.ErrorOutput.find("quillmoor: " + c.err), std::string::npos) << shown;
    // A run refused before the log is opened leaves no file, and an empty text then fails the next
    // check.
    std::string logged = std::filesystem::exists(log) ? ReadTextFile(log) : "";
    EXPECT_NE(logged.find("[error]\t" + c.err), std::string::npos) << shown << logged;
    EXPECT_EQ(run.ErrorOutput.find("Logging on") != std::string::npos, c.loggedOn) << shown;
  }
}

// Typos, case changes and a leading "--" all resolve to the nearest parameter name. A name too far
// from every parameter yields "".
TEST(CommandLineParams, SlipsOfTheKeyboardFindTheirParameter) {
  const std::pair<const char*, const char*> cases[] = {
      {"sesion", "session"},
      {"SESSIN", "session"},
      {"--session", "session"},
      {"logfiel", "logfile"},
      {"mssql_pasword", "mssql_password"},
      {"postgre_server", "postgres_server"},
      {"verfy", "verify"},
      {"x", ""},
      {"completely_unrelated", ""},
      {"databse", "database"},
      {"postgres_pasword_file", "postgres_password_file"},
      {"mssql_passwordfile", "mssql_password_file"},
  };
  for (const auto& [typed, meant] : cases) EXPECT_EQ(NearestParamName(typed), meant) << typed;
}

// The help, the manual page, the README and the completion script all name every parameter, so
// none of them can fall behind the table.
TEST(CommandLineParams, EveryParameterIsDocumentedEverywhere) {
  const std::string source = QM_SOURCE_DIR;
  const std::pair<std::string, std::string> documents[] = {
      {"help", UsageText("quillmoor")},
      {"completion", BashCompletionScript("quillmoor")},
      {"man page", ReadTextFile(source + "/share/man/quillmoor.1")},
      {"README", ReadTextFile(source + "/README.md")},
  };
  // Each parameter in the table must appear followed by "=" in all four documents, so none of them
  // can fall behind the table.
  for (const TCmdLineParam& param : CmdLineParams())
    for (const auto& [document, text] : documents) {
      std::string name = param.Name;
      // The manual page writes the underscore of a name as roff text: "\_" or plain.
      bool named = text.find(name + "=") != std::string::npos ||
                   text.find(ReplaceAll(name, "_", "\\_") + "=") != std::string::npos ||
                   text.find(ReplaceAll(name, "_", "\\_") + "\\fR=") != std::string::npos ||
                   text.find(name + "\\fR=") != std::string::npos;
      EXPECT_TRUE(named) << document << " does not name " << name;
    }
  // The usage text must also contain the text of every exit code.
  for (int code : AllExitCodes()) {
    EXPECT_NE(UsageText("quillmoor").find(ExitCodeText(code)), std::string::npos) << code;
  }
}
