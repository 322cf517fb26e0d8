// Background runs, private servers and the counts the fault tests compare.
#include "FaultSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "dac/UUniQuery.h"
#include "database/UDBObjectFactory.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

// Finds the first line of the form export NAME=value, with or without single quotes around the
// value, and returns the value; for example export QM_PG_PORT='5433' gives 5433, and a missing
// name gives an empty string. The name goes into the pattern as it is, so it must hold no regex
// characters.
std::string EnvValue(const std::string& lines, const std::string& name) {
  std::regex pattern("export " + name + "='?([^'\\n]*)'?");
  std::smatch match;
  return std::regex_search(lines, match, pattern) ? match[1].str() : std::string();
}

// Reads the first column of each row as an integer; a non-numeric value such as <NULL> makes
// std::stoll throw.
std::vector<long long> IdsOfRows(const TTextRows& rows) {
  std::vector<long long> ids;
  for (const auto& row : rows) ids.push_back(std::stoll(row.at(0)));
  return ids;
}

}  // namespace

// The three rows CreateTables puts into public.big before any run, in the ascending order
// TargetIds returns.
const std::vector<long long> FaultTest::OldIds = {-3, -2, -1};

// Starts the server through the services script and reads back the environment file it writes; an
// absent port variable turns into port 0 through atoi, which is reported as a failed start. Shell
// throws first if the start script fails.
TPrivateServer::TPrivateServer(const std::string& kind) : FKind(kind) {
  FRunDir = MakeTestFolder("server-" + kind);
  FEnvironment = Shell("start_" + kind + " >/dev/null && cat \"$QM_SERVICES_ENV\"");
  if (kind == "postgres") {
    FAddress = {"127.0.0.1", std::atoi(EnvValue(FEnvironment, "QM_PG_PORT").c_str()), "quillmoor",
                "quillmoor", "postgres"};
  } else {
    FAddress = {"127.0.0.1", std::atoi(EnvValue(FEnvironment, "QM_TDS_PORT").c_str()), "sa",
                EnvValue(FEnvironment, "QM_TDS_PASSWORD"), "master"};
  }
  if (FAddress.Port == 0) throw std::runtime_error("the private " + kind + " server did not start");
}

// Exceptions are swallowed here, since one leaving a destructor would end the test program.
TPrivateServer::~TPrivateServer() {
  try {
    Shell(". \"$QM_SERVICES_ENV\"; stop_" + FKind);
  } catch (const std::exception&) {
  }
}

// Runs the commands in bash after exporting the source, build and run folders and sourcing
// services.sh; set -e stops at the first failing command, and any non-zero exit becomes an
// exception carrying the output.
std::string TPrivateServer::Shell(const std::string& commands) {
  std::string output = FRunDir + "/shell.out";
  std::string script = "set -e; export QM_TOP='" + std::string(QM_SOURCE_DIR) + "' QM_BUILD_DIR='" +
                       std::string(QM_BUILD_DIR) + "' QM_RUN_DIR='" + FRunDir +
                       "'; . \"$QM_TOP/scripts/lib/services.sh\"; " + commands;
  TQuillmoorRun run = RunProgram("/bin/bash", {"-c", script}, {});
  if (run.ExitCode != 0) throw std::runtime_error("services: " + run.Output);
  return run.Output;
}

// The immediate mode stops PostgreSQL without a clean shutdown, as a crash would, and -w waits
// until it is down.
void TPrivateServer::StopPostgres() {
  Shell(
      ". \"$QM_SERVICES_ENV\"; as_service_user \"$(pg_bin)/pg_ctl\" -D \"$QM_PG_DATA/db\" -m "
      "immediate -w stop >/dev/null");
}

// Starts the same data directory on the same port and socket directory, so the saved address
// reaches it again; -t 60 gives it up to 60 seconds to come up.
void TPrivateServer::StartPostgresAgain() {
  Shell(
      ". \"$QM_SERVICES_ENV\"; as_service_user \"$(pg_bin)/pg_ctl\" -D \"$QM_PG_DATA/db\" -l "
      "\"$QM_PG_DATA/db/server.log\" -w -t 60 -o \"-c listen_addresses=127.0.0.1 -p "
      "$QM_PG_PORT -c unix_socket_directories=$QM_PG_DATA -c fsync=off\" start >/dev/null");
}

// Only a positive pid is signalled: 0 from a missing variable would send SIGKILL to the whole
// process group.
void TPrivateServer::KillTds() {
  pid_t pid = std::atoi(EnvValue(FEnvironment, "QM_TDS_PID").c_str());
  if (pid > 0) kill(pid, SIGKILL);
}

// Seed holds 0 to 999 from three crossed digits; crossing Seed with itself gives id = a.k * 1000 +
// b.k + 1, which covers 1 to 1,000,000 once each (a.k 2 and b.k 5 give 2006), and the WHERE keeps
// ids up to rows.
void FaultTest::CreateTables(int rows, const std::string& targetCheck) {
  SourceExec("CREATE TABLE dbo.Digits (d int)");
  SourceExec("INSERT INTO dbo.Digits VALUES (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)");
  SourceExec("CREATE TABLE dbo.Seed (k int)");
  SourceExec(
      "INSERT INTO dbo.Seed SELECT a.d * 100 + b.d * 10 + c.d FROM dbo.Digits a CROSS JOIN "
      "dbo.Digits b CROSS JOIN dbo.Digits c");
  SourceExec(
      "CREATE TABLE dbo.Big (id int NOT NULL PRIMARY KEY, name nvarchar(40) NULL, amount int "
      "NULL)");
  const std::string id = "(a.k * 1000 + b.k + 1)";
  SourceExec("INSERT INTO dbo.Big SELECT " + id + ", N'row ' + CAST(" + id + " AS nvarchar(20)), " +
             id + " FROM dbo.Seed a CROSS JOIN dbo.Seed b WHERE " + id +
             " <= " + std::to_string(rows));
  // The target has no primary key, so duplicate ids show up in TargetIds instead of failing; a
  // non-empty targetCheck adds a check constraint that can refuse chosen rows.
  TargetExec("create table public.big (id integer, name varchar(40), amount integer" +
             (targetCheck.empty() ? std::string() : ", check (" + targetCheck + ")") + ")");
  // These ids -1 to -3 are OldIds; whether they survive tells whether the target table was
  // emptied.
  TargetExec("insert into public.big values (-1, 'old', -1), (-2, 'old', -2), (-3, 'old', -3)");
}

// UpdateKey=id is the column an Upsert load type matches rows by; extra comes last in the file.
std::string FaultTest::BigSession(const std::string& name, const std::string& loadType,
                                  const std::string& extra) {
  return WriteSession(name,
                      "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                      "SourceStoreType=\nSourceSchema=dbo\nSourceTable=Big\nDestSchema=public\n"
                      "DestTable=big\nLoadType=" +
                          loadType + "\nUpdateKey=id\nDestFields=id;;;|name;;;|amount;;;\n" +
                          extra);
}

void FaultTest::UseWriteMode(const std::string& mode) {
  WriteMode = mode;
  WriteImportSettings({"WriteMode=" + mode});
}

// Runs the program in a forked child without waiting: the child points the XDG folders into the
// test folder, sends stdout and stderr to the output file and execs, exiting with 127 when exec
// fails. The old log is removed so Wait never reads a previous run's log; Wait must be called to
// reap the child.
TRunningQuillmoor FaultTest::Start(std::vector<std::string> arguments, const std::string& logFile) {
  TRunningQuillmoor run;
  run.LogFile = logFile.empty() ? Folder + "/run.log" : logFile;
  std::filesystem::remove(run.LogFile);
  arguments.push_back("logfile=" + run.LogFile);
  run.OutputFile = MakeTestFolder("run") + "/output.txt";
  std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + Folder + "/config",
                                          "XDG_DOCUMENTS_DIR=" + Folder + "/documents",
                                          "XDG_STATE_HOME=" + Folder + "/state"};
  std::string program = std::string(QM_BUILD_DIR) + "/quillmoor";
  run.Pid = fork();
  if (run.Pid == 0) {
    // putenv keeps the pointer it is given, hence strdup copies that outlive the loop's strings.
    for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
    int out = open(run.OutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv{strdup(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(strdup(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return run;
}

bool FaultTest::WaitUntilWriting(const TRunningQuillmoor& run, TUniConnection& target,
                                 const std::string& table) {
  // The run's session on the target has sent rows once its last statement is an insert, an
  // update, a load or a savepoint around one (the emptying of a Replace comes before them).
  const std::string sql =
      "select count(*) from pg_stat_activity where pid <> pg_backend_pid() and datname = '" +
      TargetDB +
      "' and application_name = 'Quillmoor' and (query ilike 'insert%' or query ilike 'update%' "
      "or query ilike 'copy%' "
      "or query ilike '%savepoint%')" +
      (table.empty() ? std::string() : " and query ilike '%" + table + "%'");
  // Polls every 10 ms for up to 6000 rounds, at least a minute; a child that has already exited
  // (WNOHANG then returns its pid) fails at once instead of waiting out the limit.
  for (int i = 0; i < 6000; ++i) {
    int status = 0;
    if (waitpid(run.Pid, &status, WNOHANG) == run.Pid) {
      ADD_FAILURE() << "the run ended before it wrote: " << ReadTextFile(run.OutputFile);
      return false;
    }
    TUniQuery query(&target);
    query.SetParamCheck(false);
    query.SetSQL(sql);
    query.Open();
    // The count comes back as "0" while no statement of the run matches.
    if (query.Fields(0).AsString() != "0") return true;
    query.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "the run did not begin to write";
  return false;
}

// Blocks until the child ends: a normal exit gives its status, a signal gives 128 plus its number
// (SIGKILL gives 137), any other status -1. Pid becomes -1 so a second Wait does not wait again. A
// missing output file leaves the log unread too, since both reads share one try.
TQuillmoorRun FaultTest::Wait(TRunningQuillmoor& run) {
  TQuillmoorRun result;
  int status = 0;
  if (run.Pid > 0 && waitpid(run.Pid, &status, 0) == run.Pid) {
    result.ExitCode = WIFEXITED(status)     ? WEXITSTATUS(status)
                      : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                            : -1;
  }
  run.Pid = -1;
  try {
    result.Output = ReadTextFile(run.OutputFile);
    result.Log = ReadTextFile(run.LogFile);
  } catch (const std::exception&) {
  }
  return result;
}

// The ids of public.big in ascending order, to compare with OldIds and BadFileIds.
std::vector<long long> FaultTest::TargetIds(TUniConnection& target) {
  TUniQuery query(&target);
  query.SetParamCheck(false);
  query.SetSQL("select id from public.big order by id");
  query.Open();
  std::vector<long long> ids;
  for (; !query.Eof(); query.Next()) ids.push_back(query.Fields(0).AsLargeInt());
  return ids;
}

std::string FaultTest::BadFile() const { return Folder + "/documents/Quillmoor/dbo.Big_bad.csv"; }

// An absent bad file gives no ids; otherwise each line starting with a quoted integer gives that
// integer, so a line beginning "42", gives 42, and the list is sorted.
std::vector<long long> FaultTest::BadFileIds() {
  std::vector<long long> ids;
  if (!std::filesystem::exists(BadFile())) return ids;
  std::istringstream lines(ReadTextFile(BadFile()));
  std::string line;
  std::regex first(R"(^"(-?\d+)\")");
  std::smatch match;
  while (std::getline(lines, line))
    if (std::regex_search(line, match, first)) ids.push_back(std::stoll(match[1].str()));
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The count from the first "N records    Elapsed: " text, with four spaces; -1 when the log has
// none.
long long FaultTest::LoggedRecords(const std::string& log) {
  std::smatch match;
  if (!std::regex_search(log, match, std::regex(R"((\d+) records    Elapsed: )"))) return -1;
  return std::stoll(match[1].str());
}

// -1 when the log has no total line, so a missing line cannot pass for zero records.
long long FaultTest::LoggedTotal(const std::string& log) {
  std::smatch match;
  if (!std::regex_search(log, match, std::regex(R"(Total Convert Records: (\d+))"))) return -1;
  return std::stoll(match[1].str());
}
