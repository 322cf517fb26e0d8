// Progress of a headless run: on a terminal (a pseudo-terminal here) stderr shows the running
// item with rows, percent, rows/s and time to go, and a closing line per item; quiet=1 and a run
// without a terminal show nothing per row, only the reasons of failures.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "E2eSupport.h"

namespace {

struct TTerminalRun {
  int ExitCode = -1;
  std::string Screen;  // everything written to the terminal
};

// Runs quillmoor with its standard output and error on a pseudo-terminal, reading what it writes.
TTerminalRun RunOnTerminal(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
  TTerminalRun result;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return result;
  if (pid == 0) {
    for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
    std::string program = std::string(QM_BUILD_DIR) + "/quillmoor";
    std::vector<char*> argv{strdup(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(strdup(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the program closed the terminal's last handle
    result.Screen.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class Progress : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    SourceExec("CREATE TABLE dbo.Ports (id int NOT NULL PRIMARY KEY, name nvarchar(40) NULL)");
    SourceExec("INSERT INTO dbo.Ports VALUES (1, N'Rotterdam'), (2, N'Cork'), (3, N'Kobe')");
    TargetExec("create table public.harbours (id integer primary key, name varchar(5))");
    Session = WriteSession("ports.uld",
                           "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                           "SourceSchema=dbo\nSourceTable=Ports\nDestSchema=public\n"
                           "DestTable=harbours\nLoadType=1\nDestFields=id;;;|name;;;\n");
  }
  std::vector<std::string> Environment() const {
    return {"XDG_CONFIG_HOME=" + Folder + "/config", "XDG_DOCUMENTS_DIR=" + Folder + "/documents",
            "XDG_STATE_HOME=" + Folder + "/state"};
  }
  std::string Session;
};

}  // namespace

TEST_F(Progress, ATerminalSeesTheItemRunAndEnd) {
  TTerminalRun run = RunOnTerminal({"session=" + Session}, Environment());
  // "Rotterdam" does not fit varchar(5): the item ends "Partly" with two rows.
  EXPECT_EQ(run.ExitCode, 5) << run.Screen;
  EXPECT_NE(run.Screen.find("\rquillmoor: Ports -> harbours: 0 of 3 rows  0%"), std::string::npos)
      << run.Screen;
  EXPECT_NE(run.Screen.find("\rquillmoor: Ports -> harbours: 2 rows in "), std::string::npos)
      << run.Screen;
  EXPECT_NE(run.Screen.find("rows/s, 1 rows failed"), std::string::npos) << run.Screen;
  EXPECT_NE(run.Screen.find("quillmoor: Ports -> harbours: Partly: Write Data Error"),
            std::string::npos)
      << run.Screen;

  // quiet=1: the terminal hears of the failure, not of the rows.
  TargetExec("delete from harbours");
  run = RunOnTerminal({"session=" + Session, "quiet=1"}, Environment());
  EXPECT_EQ(run.ExitCode, 5) << run.Screen;
  EXPECT_EQ(run.Screen.find(" rows in "), std::string::npos) << run.Screen;
  EXPECT_EQ(run.Screen.find(" of 3 rows"), std::string::npos) << run.Screen;
  EXPECT_NE(run.Screen.find("quillmoor: Ports -> harbours: Partly: "), std::string::npos)
      << run.Screen;
}

TEST_F(Progress, WithoutATerminalASuccessfulRunSaysNothing) {
  TargetExec("alter table harbours alter column name type varchar(40)");
  TQuillmoorRun run = Run({"session=" + Session});
  ASSERT_EQ(run.ExitCode, 0) << run.Log;
  EXPECT_EQ(run.Output, "");
  EXPECT_EQ(TargetCount("harbours"), 3);
}
