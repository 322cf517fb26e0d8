// The application object: its name, run-mode choice, single instance and database kinds.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "TestUserFolders.h"
#include "app/UQuillmoor.h"
#include "database/UDBObjectFactory.h"
#include "platform/UPlatformError.h"
#include "writers/UConvertFactoryStore.h"
#include "writers/UDBConvertObjectFactory.h"

namespace {

// ExitCode stays -1 when popen fails or the process did not exit normally.
struct TProcessResult {
  int ExitCode = -1;
  std::string Output;
};

// The command is run through the shell with stderr merged into stdout. All output is read until
// end of file, and the exit status is decoded from pclose.
TProcessResult RunProgram(const std::string& commandLine) {
  TProcessResult result;
  FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.Output.append(buffer.data(), n);
  int status = pclose(pipe);
  // A process ended by a signal reports -1, not a code.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// QM_BUILD_DIR locates the built program.
const std::string Program = std::string(QM_BUILD_DIR) + "/quillmoor";

}  // namespace

// Only a trailing lower-case ".exe" is removed, and only once. "tool.exe.exe" keeps one ".exe",
// and ".EXE" stays.
TEST(Application, AppNameDropsFolderAndFirstLowerCaseExe) {
  EXPECT_EQ(TApp::AppNameOf("/opt/quillmoor/bin/quillmoor"), "quillmoor");
  EXPECT_EQ(TApp::AppNameOf("C:/Program Files/Quillmoor.exe"), "Quillmoor");
  EXPECT_EQ(TApp::AppNameOf("Quillmoor.EXE"), "Quillmoor.EXE");
  EXPECT_EQ(TApp::AppNameOf("tool.exe.exe"), "tool.exe");
}

// Each abbreviation expands to its database kind, and an unknown one comes back unchanged.
TEST(Application, DatabaseKindsComeFromTheConversionName) {
  struct Case {
    const char* abbreviation;
    const char* kind;
  };
  for (const Case& c : {Case{"My", "Mysql"}, Case{"Ora", "Oracle"}, Case{"PG", "Postgres"},
                        Case{"Sql", "MsSql"}, Case{"Mdb", "Access"}, Case{"Other", "Other"}})
    EXPECT_EQ(TDBConvertApp::ExpandDBTypeAbbreviation(c.abbreviation), c.kind);

  TTestUserFolders folders;
  // Any argument makes a command-line run. The created app then has MsSql as the source and
  // Postgres as the target.
  const char* argv[] = {"quillmoor", "session=x.uld"};
  TApp::SetCommandLine(2, argv);
  TQuillmoor& app = TQuillmoor::CreateInstance();
  EXPECT_EQ(app.SourceDBType, "MsSql");
  EXPECT_EQ(app.TargetDBType, "Postgres");
  EXPECT_TRUE(app.IsCommandLineRun());
  EXPECT_TRUE(app.UseStandardDateTimeText());
  // Each side's conversion factory works on that side's connection and is published.
  ASSERT_NE(app.SourceConvertFactory, nullptr);
  EXPECT_EQ(app.SourceConvertFactory->GetConnection(), &app.SourceDBFactory->GetConnection());
  EXPECT_EQ(app.TargetConvertFactory->GetDBKind(), "Postgres");
  // The free functions SourceConvertFactory and TargetConvertFactory return the factories the app
  // published.
  EXPECT_EQ(TargetConvertFactory(), app.TargetConvertFactory);
  EXPECT_EQ(&TApp::Instance(), &app);
  EXPECT_EQ(&TDBConvertApp::DBConvertInstance(), &app);
  EXPECT_EQ(&TQuillmoor::CreateInstance(), &app) << "a second request returns the same object";
  // Destroying the instance withdraws the published factories, and Instance and ConvertInstance
  // throw logic_error after that.
  TQuillmoor::DestroyInstance();
  EXPECT_EQ(SourceConvertFactory(), nullptr);
  try {
    TApp::Instance();
    FAIL() << "expected an error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "TApp not create.");
  }
  try {
    TConvertApp::ConvertInstance();
    FAIL() << "expected an error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "TConvertApp not create.");
  }
}

TEST(Application, SystemInfoNamesLanguageAndDecimalSeparator) {
  TTestUserFolders folders;
  const char* argv[] = {"quillmoor", "x"};
  TApp::SetCommandLine(2, argv);
  std::string info = TQuillmoor::CreateInstance().GetSystemInfo();
  TQuillmoor::DestroyInstance();
  // The lines of the info text are separated by "\r\n".
  EXPECT_NE(info.find("\r\nSystem Language: "), std::string::npos) << info;
  EXPECT_NE(info.find("\r\nSystem Decimal Separator: "), std::string::npos) << info;
}

// The display variables are removed so that a window could not open. Both runs must still finish
// without any output about a display.
TEST(Application, AnyArgumentSelectsTheCommandLineRunWhichNeedsNoDisplay) {
  TTestUserFolders folders;
  std::string log = folders.Root() + "/run.log";
  auto read = [&log] {
    std::ifstream file(log);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  auto run = RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Program +
                        " --unknown-argument logfile=" + log);
  EXPECT_EQ(run.Output.find("display"), std::string::npos) << run.Output;
  // Even an argument it does not know makes a run without windows: one that says what is wrong.
  EXPECT_EQ(run.ExitCode, 64) << run.Output;
  EXPECT_NE(read().find("[error]\targument \"--unknown-argument\" is not a parameter"),
            std::string::npos)
      << read();

  // Without logon parameters or a session holding stored logons, logging on fails.
  std::string sql = folders.Root() + "/empty.sql";
  std::ofstream(sql) << "select 1;\n";
  // The log is removed so that read() sees only the second run.
  std::remove(log.c_str());
  run = RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Program +
                   " sql=" + sql + " logfile=" + log);
  // Exit code 2 marks the failed logon.
  EXPECT_EQ(run.ExitCode, 2) << run.Output;
  EXPECT_NE(read().find("[error]\tCan not logon Source DB, no cmd params, no ini values."),
            std::string::npos)
      << read();
}

// With no arguments the program chooses the windowed run, which must fail and say it needs a
// display.
TEST(Application, WindowedRunWithoutDisplaySaysSoAndFails) {
  TTestUserFolders folders;
  auto run = RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Program);
  EXPECT_NE(run.ExitCode, 0);
  EXPECT_NE(run.Output.find("needs a display"), std::string::npos) << run.Output;
}

TEST(Application, AHeadlessRunThatCannotStartSaysWhyOnStandardError) {
  TTestUserFolders folders;
  // The settings folder cannot be made: its parent is a file.
  std::string blocked = folders.Root() + "/not-a-folder";
  std::ofstream(blocked) << "x";
  // XDG_CONFIG_HOME points below a plain file, so the settings folder cannot be created. The run
  // must end with code 1 and name the path on standard error.
  auto run = RunProgram("env XDG_CONFIG_HOME=" + blocked + "/config " + Program +
                        " session=x.uld logfile=" + folders.Root() + "/run.log");
  EXPECT_EQ(run.ExitCode, 1) << run.Output;
  EXPECT_NE(run.Output.find("Cannot create \"" + blocked + "/config/"), std::string::npos)
      << run.Output;
}
