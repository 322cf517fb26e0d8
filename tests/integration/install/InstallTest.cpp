// cmake --install into a temporary prefix: the files land where a desktop, man and bash look for
// them, and the installed program runs, knows its version and finds its help pages from where it
// was installed.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestServices.h"
#include "platform/UProgramRun.h"
#include "platform/UTextFile.h"

TEST(Install, TheInstalledProgramRunsAndFindsItsHelpPages) {
  std::string prefix = MakeTestFolder("install") + "/prefix";
  TProgramRunResult install =
      RunProgram("cmake", {"--install", QM_BUILD_DIR, "--prefix", prefix}, "");
  ASSERT_EQ(install.ExitCode, 0) << install.Output << install.ErrorOutput;

  struct Installed {
    std::string path;
    std::string holds;
  };
  const Installed files[] = {
      {"bin/quillmoor", ""},
      {"share/quillmoor/help/index.html", "<html"},
      {"share/quillmoor/help/logon/mssql_logon.html", ""},
      {"share/applications/quillmoor.desktop", "Exec=quillmoor"},
      {"share/icons/hicolor/scalable/apps/quillmoor.svg", "<svg"},
      {"share/man/man1/quillmoor.1", ".TH QUILLMOOR 1"},
      {"share/bash-completion/completions/quillmoor", "complete -F"},
  };
  for (const Installed& file : files) {
    std::string path = prefix + "/" + file.path;
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    if (!file.holds.empty())
      EXPECT_NE(ReadTextFile(path).find(file.holds), std::string::npos) << path;
  }

  // Run from the prefix, without the build tree's help folder or a help folder in the environment.
  std::string program = prefix + "/bin/quillmoor";
  TProgramRunResult version = RunProgram("env", {"-u", "QUILLMOOR_HELP_DIR", program, "-V"}, "");
  EXPECT_EQ(version.ExitCode, 0) << version.ErrorOutput;
  EXPECT_EQ(version.Output, std::string("quillmoor ") + QM_VERSION + "\n");
  TProgramRunResult help = RunProgram("env", {"-u", "QUILLMOOR_HELP_DIR", program, "--help"}, "");
  EXPECT_EQ(help.ExitCode, 0) << help.ErrorOutput;
  std::string index = prefix + "/share/quillmoor/help/index.html";
  EXPECT_NE(help.Output.find("Help pages: " + index + "\n"), std::string::npos) << help.Output;

  // bash completes a parameter name from the installed script.
  TProgramRunResult completion = RunProgram(
      "bash",
      {"-c", "source '" + prefix + "/share/bash-completion/completions/quillmoor'; " +
                 "COMP_WORDS=(quillmoor sess); COMP_CWORD=1; _quillmoor_parameters 2>/dev/null; " +
                 "echo \"${COMPREPLY[*]}\""},
      "");
  EXPECT_EQ(completion.Output, "session=\n") << completion.ErrorOutput;
}
