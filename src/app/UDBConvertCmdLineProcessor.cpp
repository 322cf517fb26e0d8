// The command-line run of a database-conversion program.
#include "app/UDBConvertCmdLineProcessor.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/UCmdLineParams.h"
#include "app/UConvertSessionCmdHandler.h"
#include "app/UMigration.h"
#include "database/UDBLogon.h"
#include "database/UDBLogonOption.h"
#include "database/UDBObjectFactory.h"
#include "database/USqlExecutor.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UResumeState.h"
#include "engine/UThreadConnections.h"
#include "engine/UWorkersSetting.h"
#include "logging/UItemLinePrefix.h"
#include "logging/ULogger.h"
#include "platform/UIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UStopRequest.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "schema/UDeferredTableWork.h"
#include "schema/USchemaRun.h"
#include "schema/UTableStyle.h"
#include "sessions/UDataConvertModel.h"

namespace {

// Why a file cannot be run: empty when it is a readable file, else the text after its name.
std::string FileProblem(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return "not exists.";
  if (!S_ISREG(info.st_mode)) return "not exists.";  // a folder is no file to run
  std::ifstream file(path, std::ios::binary);
  if (!file) return "can not be read: " + SystemErrorText(errno);
  return {};
}

// The SQL file parameters in the order they are taken, with the connection each runs on.
const std::pair<const char*, const char*> SqlParams[] = {
    {"source_sql", "source"}, {"dest_sql", "dest"}, {"sql", ""}};

// Each side's password parameter and its password file parameter.
const std::pair<const char*, const char*> PasswordParams[] = {
    {"mssql_password", "mssql_password_file"}, {"postgres_password", "postgres_password_file"}};

}  // namespace

TDBConvertCmdLineProcessor::~TDBConvertCmdLineProcessor() = default;

bool TDBConvertCmdLineProcessor::HasLogonParams() const {
  for (const auto& [name, value] : ParamList()) {
    std::string lower = LowerCase(name);
    if (lower.find("database") != std::string::npos || lower.find("server") != std::string::npos)
      return true;
  }
  return false;
}

bool TDBConvertCmdLineProcessor::SessionHasSection(const std::string& section) const {
  if (SessionFile.empty()) return false;
  for (const std::string& name : TIniFile(SessionFile).ReadSections())
    if (SameText(name, section)) return true;
  return false;
}

void TDBConvertCmdLineProcessor::CheckUsage() {
  // Two passwords for one side leave it unclear which one is meant (the short form counts for
  // either side).
  for (const auto& [passwordKey, fileKey] : PasswordParams) {
    if (ParamValue(fileKey).empty()) continue;
    std::string given = !ParamValue(passwordKey).empty()  ? passwordKey
                        : !ParamValue("password").empty() ? "password"
                                                          : "";
    if (!given.empty()) UsageErrors.push_back("give " + given + " or " + fileKey + ", not both");
  }
  std::string workers = ParamValue("workers");
  std::string workersError;
  if (!workers.empty() && TWorkersSetting::Parse(workers, workersError) == 0)
    UsageErrors.push_back("workers " + workersError);
  std::string actions;
  for (const TCmdLineParam& param : CmdLineParams()) {
    if (param.Group != TParamGroup::Action) continue;
    if (!ParamValue(param.Name).empty()) return;
    actions += std::string(actions.empty() ? "" : ", ") + param.Name + "=";
  }
  UsageErrors.push_back("nothing to do: give one of " + actions);
}

TSessionRunSettings TDBConvertCmdLineProcessor::SessionRunSettings(
    const std::string& sessionFile) const {
  TSessionRunSettings settings;
  settings.DryRun = DryRun;
  settings.SharedRun = FSharedRun;
  if (DryRun) settings.OnReport = Print;
  std::string verify = ParamValue("verify");
  if (!verify.empty()) settings.Verify = IsYesValue(verify);
  settings.Quiet = IsYesValue(ParamValue("quiet"));
  settings.ProgramName = ProgramName;
  settings.ResumeState = FResumeState.get();
  settings.Resume = FResume;
  // Within a workspace each session file is known by its path and content.
  if (FResumeState && ParamValue("migrate").empty()) {
    try {
      settings.ResumeSession = TResumeState::FileIdentity("session", sessionFile);
    } catch (const std::exception&) {
      settings.ResumeSession = TResumeState::FileIdentityKey("session", sessionFile);
    }
  }
  settings.Workers = Workers;
  return settings;
}

bool TDBConvertCmdLineProcessor::Process() {
  SessionFile = ParamValue("session");
  try {
    TTableStyleSetting::Override(ParamValue("table_style"));
  } catch (const EQuillmoorError& e) {
    CmdLog.Error(e.what());
    Fail(ecUsage);
    return false;
  }
  DryRun = IsYesValue(ParamValue("dryrun"));
  WorkspaceFile = ParamValue("workspace");
  std::string workersError;
  Workers = ParamValue("workers").empty()
                ? TWorkersSetting::Configured(workersError)
                : TWorkersSetting::Parse(ParamValue("workers"), workersError);
  if (Workers <= 0) Workers = 1;
  if (!workersError.empty()) CmdLog.Log(llWarn, "warning: " + workersError);
  if (!CheckFiles() || !CheckPasswordFiles()) {
    Fail(ecBadFile);
    return false;
  }
  bool loggedOn = Logon();
  if (!loggedOn) {
    Fail(ecLogonFailed);
    return false;
  }
  std::string migrate = ParamValue("migrate");
  if (!migrate.empty() || !WorkspaceFile.empty() || !SessionFile.empty()) OpenResumeState(migrate);
  if (!migrate.empty())
    RunMigration(migrate);
  else if (!WorkspaceFile.empty())
    RunWorkspace();
  else if (!SessionFile.empty())
    RunSession();
  else if (!SqlFile.empty())
    RunSqlFile();
  CloseResumeState();
  return loggedOn;
}

void TDBConvertCmdLineProcessor::Warn(const std::string& warning) {
  CmdLog.Log(llWarn, warning);
  std::fprintf(stderr, "%s: %s\n", ProgramName.c_str(), warning.c_str());
}

void TDBConvertCmdLineProcessor::OpenResumeState(const std::string& migrate) {
  FResume = IsYesValue(ParamValue("resume"));
  if (DryRun) {
    if (FResume) Warn("warning: resume=1 has no effect in a dry run");
    return;
  }
  std::string key, identity;
  if (!migrate.empty()) {
    key = "migrate " + migrate;
    identity =
        key + " if_exists=" + ParamValue("if_exists") + " table_style=" + ParamValue("table_style");
  } else {
    std::string kind = WorkspaceFile.empty() ? "session" : "workspace";
    const std::string& file = WorkspaceFile.empty() ? SessionFile : WorkspaceFile;
    key = TResumeState::FileIdentityKey(kind, file);
    identity = TResumeState::FileIdentity(kind, file);
  }
  FResumeState = std::make_unique<TResumeState>(TResumeState::PathFor(LogFile, key), identity);
  if (FResume) {
    std::string warning;
    if (FResumeState->TakePrevious(warning)) {
      CmdLog.Info("Resuming from " + FResumeState->Path() + ": " +
                  std::to_string(FResumeState->FinishedCount()) +
                  " items finished in the previous run");
      if (FResumeState->PreviousComplete())
        Print("Nothing to resume: every item finished in the previous run (" +
              FResumeState->Path() + ")");
    } else if (!warning.empty()) {
      Warn("warning: " + warning);
    }
  } else {
    FResumeState->TakePreviousDetachedKeys();
  }
  try {
    FResumeState->Save();
  } catch (const std::exception& e) {
    Warn(std::string("warning: the state file can not be written, resume=1 will not know this "
                     "run: ") +
         e.what());
  }
}

void TDBConvertCmdLineProcessor::CloseResumeState() {
  if (!FResumeState) return;
  bool complete = ExitCode == ecSuccess && !TStopRequest::Requested();
  std::string problem = FResumeState->RunEnded(complete);
  if (!problem.empty()) Warn(problem);
}

bool TDBConvertCmdLineProcessor::CheckFiles() {
  bool migrating = !ParamValue("migrate").empty();
  if (!migrating && !WorkspaceFile.empty()) {
    std::string problem = FileProblem(WorkspaceFile);
    if (!problem.empty()) {
      CmdLog.Error("workspace file: " + WorkspaceFile + " " + problem);
      return false;
    }
  }
  if (migrating || !WorkspaceFile.empty()) {
    // Beside a migration or a workspace the session file only holds the stored logons.
    std::string problem = SessionFile.empty() ? "" : FileProblem(SessionFile);
    if (!problem.empty()) CmdLog.Error("session file: " + SessionFile + " " + problem);
    return problem.empty();
  }
  if (!SessionFile.empty()) return CheckSessionFile(SessionFile);
  for (const auto& [name, target] : SqlParams) {
    SqlFile = ParamValue(name);
    if (SqlFile.empty()) continue;
    SqlTarget = target;
    std::string problem = FileProblem(SqlFile);
    if (!problem.empty()) CmdLog.Error("sql file: " + SqlFile + " " + problem);
    return problem.empty();
  }
  return true;
}

bool TDBConvertCmdLineProcessor::CheckPasswordFiles() {
  bool readable = true;
  for (const auto& [passwordKey, fileKey] : PasswordParams) {
    std::string path = ParamValue(fileKey);
    if (path.empty()) continue;
    std::string problem = FileProblem(path);
    if (!problem.empty()) {
      CmdLog.Error(std::string("password file (") + fileKey + "): " + path + " " + problem);
      readable = false;
      continue;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IRGRP | S_IROTH)) != 0) {
      // Still usable, and refusing it would break a scheduled run that worked yesterday.
      std::string warning =
          "warning: password file " + path + " is readable by group or others; chmod 600 it.";
      CmdLog.Log(llWarn, warning);
      std::fprintf(stderr, "%s: %s\n", ProgramName.c_str(), warning.c_str());
    }
  }
  return readable;
}

bool TDBConvertCmdLineProcessor::CheckSessionFile(const std::string& path) {
  std::string problem = FileProblem(path);
  if (problem == "not exists.") {
    CmdLog.Error("session file: " + path + " not exists.");
    return false;
  }
  CmdLog.Info(path);
  if (problem.empty() &&
      (SessionObjectFactory == nullptr || !SessionObjectFactory->IsSessionFile(path)))
    problem = "invalid";
  if (problem == "invalid") {
    CmdLog.Error("invalid session file: " + path);
    return false;
  }
  // An unreadable or section-less file would otherwise load as a session of default options.
  if (problem.empty() && TDataConvertModel::GetSectionName(path).empty())
    problem = "holds no session section.";
  if (!problem.empty()) {
    CmdLog.Error("session file: " + path + " " + problem);
    return false;
  }
  return true;
}

bool TDBConvertCmdLineProcessor::LogonSide(TDBObjectFactory& factory, const char* section,
                                           const char* otherSection, bool shared,
                                           const std::string& missingText) {
  TDBLogon& logon = factory.GetDBLogon();
  bool opened = false;
  if (HasLogonParams())
    opened = logon.LogonFromCommandLine(ParamList());
  else if (SessionHasSection(section))
    opened = logon.LogonFromIni(SessionFile, section);
  else if (shared && otherSection != nullptr && SessionHasSection(otherSection))
    opened = logon.LogonFromIni(SessionFile, otherSection);
  else {
    CmdLog.Error(missingText);
    return false;
  }
  if (!opened) throw EQuillmoorError("the connection did not open.");
  return true;
}

bool TDBConvertCmdLineProcessor::Logon() {
  if (SourceDBFactory == nullptr && TargetDBFactory == nullptr) return true;
  bool shared = SourceDBFactory == TargetDBFactory;
  struct TSide {
    TDBObjectFactory* Factory;
    const char* Name;
    const char* Section;
    const char* OtherSection;
    const char* MissingText;
  };
  const TSide sides[] = {
      {SourceDBFactory, "source", "SourceDB", "TargetDB",
       "Can not logon Source DB, no cmd params, no ini values."},
      {shared ? nullptr : TargetDBFactory, "target", "TargetDB", nullptr,
       "Can not logon Target DB, no cmd params, no ini values."},
  };
  for (const TSide& side : sides) {
    if (side.Factory == nullptr) continue;
    TDBLogonOption& option = side.Factory->GetDBLogon().GetLogonOption();
    try {
      if (LogonSide(*side.Factory, side.Section, side.OtherSection, shared, side.MissingText))
        continue;
      return false;
    } catch (const std::exception& e) {
      // The side, the kind and the address say which of the two logons failed and where it went;
      // the reason follows on a line of its own, as the server or the logon gave it.
      CmdLog.Error(std::string("Logging on to the ") + side.Name + " (" + option.GetDBType() +
                   " at " + option.GetAddressText() + ") failed:");
      CmdLog.Error(e.what());
      return false;
    }
  }
  return true;
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
  CmdLog.Info(WorkspaceFile);
  std::string text = ReadTextFile(WorkspaceFile);
  std::vector<std::string> lines = SplitText(ReplaceAll(text, "\r\n", "\n"), "\n");
  // The line break after the last line ends it; it does not start another one.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  // One run for every session: foreign keys between tables of different sessions are made when
  // the last session is done.
  TSchemaRun run(DryRun);
  FSharedRun = &run;
  if (Workers > 1 && !DryRun && lines.size() > 1) {
    try {
      RunWorkspaceSessionsAtOnce(lines);
    } catch (...) {
      FSharedRun = nullptr;
      throw;
    }
    FSharedRun = nullptr;
    FinishSharedRun(run);
    return;
  }
  try {
    for (const std::string& line : lines) {
      // A stopped run starts no further session.
      if (TStopRequest::Requested()) break;
      SessionFile = line;
      if (!CheckSessionFile(SessionFile)) {
        Fail(ecBadFile);
        continue;
      }
      RunSession();
    }
  } catch (...) {
    FSharedRun = nullptr;
    throw;
  }
  FSharedRun = nullptr;
  FinishSharedRun(run);
}

void TDBConvertCmdLineProcessor::RunWorkspaceSessionsAtOnce(const std::vector<std::string>& files) {
  // Every file is checked before any session starts, as the sessions run in no fixed order.
  std::vector<std::string> runnable;
  for (const std::string& file : files) {
    if (CheckSessionFile(file))
      runnable.push_back(file);
    else
      Fail(ecBadFile);
  }
  struct TSessionEnd {
    TExitCode Code = ecSuccess;
    bool LoadFailed = false;
    std::string Failure;  // what ended the thread outside a session run
  };
  std::vector<TSessionEnd> ends(runnable.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> loadFailed{false};
  auto settingsOf = [&](const std::string& file) {
    TSessionRunSettings settings = SessionRunSettings(file);
    settings.Workers = 1;
    // Several sessions cannot share one progress line: their items name themselves in the log.
    settings.Quiet = true;
    return settings;
  };
  // Computed here: they read the session files, which the threads need not do at once.
  std::vector<TSessionRunSettings> settings;
  for (const std::string& file : runnable) settings.push_back(settingsOf(file));
  auto work = [&] {
    TThreadConnections connections;
    const std::string& logonFailure = connections.Failure();
    // A session that cannot be loaded ends the workspace as it does one session after another:
    // the sessions running finish, no other one starts.
    // A stopped run starts no further session.
    for (size_t i = next++; i < runnable.size() && !loadFailed && !TStopRequest::Requested();
         i = next++) {
      const std::string& file = runnable[i];
      TItemLinePrefixScope prefix("[" + std::filesystem::path(file).filename().string() + "] ");
      if (!logonFailure.empty()) {
        CmdLog.Error("session file: " + file + ": " + logonFailure);
        ends[i].Code = ecItemsIncomplete;
        continue;
      }
      try {
        TConvertSessionCmdHandler handler(*SessionObjectFactory);
        ends[i].Code = handler.Execute(file, LogFile, settings[i]);
      } catch (const std::exception& e) {
        CmdLog.Error(e.what());
        CmdLog.Error("can not load session file: " + file);
        ends[i].LoadFailed = true;
        ends[i].Failure = e.what();
        loadFailed = true;
      }
    }
  };
  LoadSettingsBeforeThreads();
  {
    std::vector<std::jthread> threads;
    size_t count = std::min<size_t>(static_cast<size_t>(Workers), runnable.size());
    for (size_t w = 0; w < count; ++w) threads.emplace_back(work);
  }
  // The codes in the order of the workspace, as one session after another would give them.
  for (const TSessionEnd& end : ends) {
    if (end.LoadFailed) {
      Fail(ecBadFile);
      throw EQuillmoorError(end.Failure);
    }
    if (end.Code != ecSuccess) Fail(end.Code);
  }
}

void TDBConvertCmdLineProcessor::FinishSharedRun(TSchemaRun& run) {
  if (TargetDBFactory == nullptr || !run.HasForeignKeys()) return;
  // A stopped run has tables still to load: its keys wait in the state file for the run that
  // resumes it.
  if (TStopRequest::Requested()) {
    CmdLog.Info("Foreign keys not created: the run was stopped by a signal");
    return;
  }
  run.OnStatement = [this](const std::string& sql) {
    CmdLog.Info(sql + ";");
    Print(sql + ";");
  };
  CreatePendingForeignKeys(run, *TargetDBFactory);
  if (FResumeState) FResumeState->PutBack();
  for (const TRunNote& note : run.TakeNotes()) {
    if (note.Failure) {
      CmdLog.Error("Error: " + note.Text);
      Fail(ecItemsIncomplete);
    } else {
      CmdLog.Log(llWarn, "Warning: " + note.Text);
    }
    if (DryRun) Print((note.Failure ? "Error: " : "Warning: ") + note.Text);
  }
  CmdLog.Info("Foreign keys created: " + std::to_string(run.ForeignKeysCreated));
}

void TDBConvertCmdLineProcessor::Print(const std::string& line) {
  // One write a line: lines of items running at once do not mix.
  std::string text = line + "\n";
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void TDBConvertCmdLineProcessor::RunMigration(const std::string& schemas) {
  if (SourceDBFactory == nullptr || TargetDBFactory == nullptr || SessionObjectFactory == nullptr)
    throw EQuillmoorError("migrate: both databases are needed");
  TMigrationOptions options;
  options.Schemas = schemas;
  options.IfExists = ParamValue("if_exists");
  options.SaveSessionsDir = ParamValue("save_sessions");
  options.DryRun = DryRun;
  // Native unless the command line asks for classic tables.
  options.Style =
      ParamValue("table_style").empty() ? TTableStyle::Native : TTableStyleSetting::Default();
  options.LogFile = LogFile;
  options.RunSettings = SessionRunSettings(SessionFile);
  options.Resume = FResume && FResumeState != nullptr;
  TMigration migration(*SessionObjectFactory, *SourceDBFactory, *TargetDBFactory, options);
  TMigrationOutcome outcome = migration.Run(CmdLog, Print);
  if (outcome.Kind == TMigrationOutcome::kBadRequest)
    Fail(ecUsage);
  else if (outcome.VerifyDifferences > 0)
    Fail(ecVerifyFailed);
  else if (outcome.Kind == TMigrationOutcome::kStoppedBefore || outcome.FailedItems > 0 ||
           outcome.Failures > 0)
    Fail(ecItemsIncomplete);
}

void TDBConvertCmdLineProcessor::RunSession() {
  TConvertSessionCmdHandler handler(*SessionObjectFactory);
  TExitCode code = ecSuccess;
  try {
    code = handler.Execute(SessionFile, LogFile, SessionRunSettings(SessionFile));
  } catch (const std::exception&) {
    // Loading failed: the run ends here and its handler logs the reason.
    CmdLog.Error("can not load session file: " + SessionFile);
    Fail(ecBadFile);
    throw;
  }
  if (code != ecSuccess) Fail(code);
}

void TDBConvertCmdLineProcessor::RunSqlFile() {
  TDBObjectFactory* factory = nullptr;
  if (SqlTarget == "source")
    factory = SourceDBFactory;
  else if (SqlTarget == "dest")
    factory = TargetDBFactory;
  else
    factory = SourceDBFactory != nullptr ? SourceDBFactory : TargetDBFactory;
  if (factory == nullptr) {
    CmdLog.Error("can not execute sql file, check your parameter sql/source_sql/dest_sql.");
    Fail(ecSqlFailed);
    return;
  }
  CmdLog.Info("start execute sql.");
  try {
    std::unique_ptr<TUniSqlExecutor> executor =
        TDBObjectFactory::NewSqlExecutor(&factory->GetConnection());
    std::string sql;
    try {
      sql = ReadTextFile(SqlFile);
    } catch (const EInOutError&) {
      Fail(ecBadFile);
      throw;
    }
    CmdLog.Info(sql);
    executor->Execute(sql);
  } catch (const std::exception& e) {
    CmdLog.Error(std::string("exception: ") + e.what());
    Fail(ecSqlFailed);
  }
  CmdLog.Info("end execute sql.");
}
