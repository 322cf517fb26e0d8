// What the fault tests share: a source table big enough to interrupt a load of it, quillmoor
// started in the background, waiting until its load writes, and servers of their own that a test
// may stop or kill (a PostgreSQL cluster, a TDS test server).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "E2eSupport.h"

// quillmoor running in the background.
struct TRunningQuillmoor {
  pid_t Pid = -1;
  std::string OutputFile;
  std::string LogFile;
};

// A server started for one test through the scripts the suite's own services come from.
class TPrivateServer {
 public:
  // kind: "postgres" or "tds".
  explicit TPrivateServer(const std::string& kind);
  ~TPrivateServer();
  TPrivateServer(const TPrivateServer&) = delete;
  TPrivateServer& operator=(const TPrivateServer&) = delete;

  const TServiceAddress& Address() const { return FAddress; }
  // PostgreSQL: stops it at once (as a crash would) and starts it again on the same port.
  void StopPostgres();
  void StartPostgresAgain();
  // The TDS test server: killed (SIGKILL).
  void KillTds();

 private:
  std::string Shell(const std::string& commands);

  std::string FKind;
  std::string FRunDir;
  std::string FEnvironment;  // the lines the start script wrote
  TServiceAddress FAddress;
};

class FaultTest : public E2eTest {
 protected:
  // The source table dbo.Big with rows ids 1..rows (id, name, amount = id), and the target table
  // public.big (no key, so that a row written twice would show) holding three old rows (ids -1,
  // -2, -3).
  void CreateTables(int rows, const std::string& targetCheck = "");
  // The session that copies dbo.Big into public.big with the load type.
  std::string BigSession(const std::string& name, const std::string& loadType = "1",
                         const std::string& extra = "ErrorsToAllow=0\n");
  // Sets the write mode for the runs of this test ("values_array" or "loader").
  void UseWriteMode(const std::string& mode);

  // Starts quillmoor with the arguments (its log is logFile, or the test's run.log).
  TRunningQuillmoor Start(std::vector<std::string> arguments, const std::string& logFile = "");
  // Waits until the background run writes rows into the target database (a statement that adds
  // rows is running or has run in its transaction), into the table named when one is; false when
  // it ended first.
  bool WaitUntilWriting(const TRunningQuillmoor& run, TUniConnection& target,
                        const std::string& table = "");
  // Waits for the run to end; a run ended by a signal has exit code 128 + the signal.
  TQuillmoorRun Wait(TRunningQuillmoor& run);

  // The ids of public.big in order, and the ids listed in the bad-record file of dbo.Big.
  std::vector<long long> TargetIds(TUniConnection& target);
  std::vector<long long> BadFileIds();
  std::string BadFile() const;
  // "N records" of the item's log line.
  long long LoggedRecords(const std::string& log);
  // "Total Convert Records: N" of the log.
  long long LoggedTotal(const std::string& log);

  static const std::vector<long long> OldIds;
  std::string WriteMode = "values_array";
};
