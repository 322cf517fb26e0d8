// The command-line run of a database-conversion program: checks the files it is to run, logs both
// sides on (from logon parameters on the command line, or from the "SourceDB"/"TargetDB" sections
// of the session file), then runs exactly one action: a migration of whole schemas ("migrate="),
// every session of a workspace file, one session file, or an SQL file on one of the databases.
// "table_style=" chooses the style of created tables for the run, "dryrun=1" reports what a run
// would do and writes nothing, "verify=1" compares each copied table with its source.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/UCmdLineProcessor.h"
#include "app/UConvertSessionCmdHandler.h"
#include "engine/UResumeState.h"

class TDBObjectFactory;
class TSchemaRun;

class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
 public:
  using TCmdLineProcessor::TCmdLineProcessor;
  ~TDBConvertCmdLineProcessor() override;

  // True when logging on succeeded.
  bool Process() override;

  // A parameter name (lower-cased) containing "database" or "server".
  bool HasLogonParams() const;
  // The session file has the section (letter case ignored); a missing file has none.
  bool SessionHasSection(const std::string& section) const;

  std::string WorkspaceFile;
  std::string SessionFile;
  std::string SqlFile;
  std::string SqlTarget;                        // "source", "dest", or empty for either
  bool DryRun = false;                          // "dryrun=1": report, write nothing
  int Workers = 1;                              // "workers=": items that may run at once
  TDBObjectFactory* SourceDBFactory = nullptr;  // not owned
  TDBObjectFactory* TargetDBFactory = nullptr;  // not owned

 protected:
  // A command line without an action runs nothing: it is a usage error.
  void CheckUsage() override;

 private:
  // The files the action needs, checked before logging on; false (the failure logged) when one is
  // missing, unreadable or not a session file.
  bool CheckFiles();
  bool CheckSessionFile(const std::string& path);
  // The password files of both sides, checked before logging on: false (the failure logged) when
  // one is missing or unreadable; one that group or others may read is used with a warning.
  bool CheckPasswordFiles();
  bool Logon();
  bool LogonSide(TDBObjectFactory& factory, const char* section, const char* otherSection,
                 bool shared, const std::string& missingText);
  void RunWorkspace();
  // The workspace's session files, up to Workers of them at once, each on its own connections.
  void RunWorkspaceSessionsAtOnce(const std::vector<std::string>& files);
  void RunSession();
  void RunSqlFile();
  void RunMigration(const std::string& schemas);
  // Makes the foreign keys of a run that spanned several sessions and logs what happened.
  void FinishSharedRun(TSchemaRun& run);
  // Prints a line for the user (dry runs, migrations).
  static void Print(const std::string& line);
  // How each session runs: dryrun=, verify=, quiet=, the workspace's shared run.
  TSessionRunSettings SessionRunSettings(const std::string& sessionFile) const;

  // The state file of the run (not of a dry run): made before the action runs, taken over from
  // the previous run with resume=1 when it is of the same run, marked complete at the end.
  void OpenResumeState(const std::string& migrate);
  void CloseResumeState();
  // Says a warning in the log and on stderr.
  void Warn(const std::string& warning);

  TSchemaRun* FSharedRun = nullptr;  // the workspace's run while it runs
  std::unique_ptr<TResumeState> FResumeState;
  bool FResume = false;
};
