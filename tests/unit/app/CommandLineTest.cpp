// The command-line processor's parameters, file checks, log lines and exit codes, without
// databases (no database factories: logging on has nothing to do).
#include <gtest/gtest.h>

#include <fstream>

#include "TestServices.h"
#include "TestUserFolders.h"
#include "app/UDBConvertCmdLineProcessor.h"
#include "engine/UDBToDBSessionObjectFactory.h"
#include "platform/UTextFile.h"

namespace {

struct TRun {
  int ExitCode;
  std::string Log;
};

class CommandLine : public ::testing::Test {
 protected:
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
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  TTestUserFolders Folders;
  TDBToDBSessionObjectFactory Factory;
  std::string Folder = MakeTestFolder("cmdline");
};

}  // namespace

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

  run = Run({"workspace=" + Folder + "/none.txt", "session=" + capitals});
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_NE(run.Log.find("workspace file: " + Folder + "/none.txt not exists."), std::string::npos);
  EXPECT_EQ(run.Log.find("invalid session file"), std::string::npos)
      << "with a workspace the session parameter only names stored logons";
}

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

TEST_F(CommandLine, NothingToDoSucceedsAndNoLogFileMeansSilence) {
  EXPECT_EQ(Run({"x=y"}).ExitCode, 0);
  TDBConvertCmdLineProcessor processor({"session=" + Folder + "/gone.uld"});
  processor.SessionObjectFactory = &Factory;
  EXPECT_EQ(processor.Run(), 3);
  EXPECT_EQ(processor.LogFile, "");
}

TEST_F(CommandLine, AnSqlFileNeedsADatabase) {
  TRun run = Run({"sql=" + Folder + "/gone.sql"});
  // Without database factories there is no connection to run it on.
  EXPECT_EQ(run.ExitCode, 4);
  EXPECT_NE(run.Log.find("can not execute sql file, check your parameter sql/source_sql/dest_sql."),
            std::string::npos)
      << run.Log;
}

TEST_F(CommandLine, ValuesThatNameNothingAreUsageErrorsBeforeAnythingRuns) {
  struct TCase {
    std::string Argument, Message;
  };
  const TCase cases[] = {
      {"table_style=modern", "table_style must be classic or native, not \"modern\""},
      {"dryrun=maybe", "dryrun must be 1 or 0, not \"maybe\""},
  };
  for (const TCase& c : cases) {
    TRun run = Run({c.Argument, "session=" + Folder + "/gone.uld"});
    EXPECT_EQ(run.ExitCode, 64) << c.Argument;
    EXPECT_NE(run.Log.find("[error]\t" + c.Message), std::string::npos) << run.Log;
    EXPECT_EQ(run.Log.find("gone.uld"), std::string::npos) << "nothing ran: " << run.Log;
  }
  for (const char* fine : {"table_style=Native", "table_style=classic", "dryrun=1", "dryrun=0"})
    EXPECT_EQ(Run({fine, "session=" + Folder + "/gone.uld"}).ExitCode, 3) << fine;
}
