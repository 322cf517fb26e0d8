// The command-line run of a database-conversion program.
#include "app/UDBConvertCmdLineProcessor.h"

#include <sys/stat.h>
#include <cstdio>
#include <fstream>

#include "app/UConvertSessionCmdHandler.h"
#include "app/UMigration.h"
#include "database/UDBLogon.h"
#include "database/UDBObjectFactory.h"
#include "database/USqlExecutor.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "logging/ULogger.h"
#include "platform/UIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "schema/UDeferredTableWork.h"
#include "schema/USchemaRun.h"
#include "schema/UTableStyle.h"
#include "sessions/UDataConvertModel.h"

namespace {

bool FileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Empty when the file can be read, else the system's reason.
std::string UnreadableReason(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (file) return {};
  return SystemErrorText(errno);
}

}  // namespace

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

bool TDBConvertCmdLineProcessor::Process() {
  SessionFile = ParamValue("session");
  try {
    TTableStyleSetting::Override(ParamValue("table_style"));
  } catch (const EQuillmoorError& e) {
    CmdLog.Error(e.what());
    Fail(ecUsage);
    return false;
  }
  std::string dryRun = LowerCase(ParamValue("dryrun"));
  if (!dryRun.empty() && dryRun != "0" && dryRun != "1" && dryRun != "yes" && dryRun != "no" &&
      dryRun != "true" && dryRun != "false") {
    CmdLog.Error("dryrun must be 1 or 0, not \"" + ParamValue("dryrun") + "\"");
    Fail(ecUsage);
    return false;
  }
  DryRun = dryRun == "1" || dryRun == "yes" || dryRun == "true";
  bool loggedOn = Logon();
  if (!loggedOn) {
    Fail(ecLogonFailed);
    return false;
  }
  WorkspaceFile = ParamValue("workspace");
  std::string migrate = ParamValue("migrate");
  if (!migrate.empty()) {
    RunMigration(migrate);
  } else if (!WorkspaceFile.empty()) {
    RunWorkspace();
  } else if (!SessionFile.empty()) {
    RunSession();
  } else {
    for (const auto& [name, target] : {std::pair<const char*, const char*>{"source_sql", "source"},
                                       {"dest_sql", "dest"},
                                       {"sql", ""}}) {
      SqlFile = ParamValue(name);
      if (SqlFile.empty()) continue;
      SqlTarget = target;
      RunSqlFile();
      break;
    }
  }
  return loggedOn;
}

bool TDBConvertCmdLineProcessor::LogonSide(TDBObjectFactory& factory, const char* section,
                                           const char* otherSection, bool shared,
                                           const std::string& missingText) {
  if (HasLogonParams()) return factory.GetDBLogon().LogonFromCommandLine(ParamList());
  if (SessionHasSection(section)) return factory.GetDBLogon().LogonFromIni(SessionFile, section);
  if (shared && otherSection != nullptr && SessionHasSection(otherSection))
    return factory.GetDBLogon().LogonFromIni(SessionFile, otherSection);
  CmdLog.Error(missingText);
  return false;
}

bool TDBConvertCmdLineProcessor::Logon() {
  if (SourceDBFactory == nullptr && TargetDBFactory == nullptr) return true;
  try {
    bool result = true;
    bool shared = SourceDBFactory == TargetDBFactory;
    if (SourceDBFactory != nullptr) {
      result = LogonSide(*SourceDBFactory, "SourceDB", "TargetDB", shared,
                         "Can not logon Source DB, no cmd params, no ini values.");
      if (!result) return false;
    }
    if (TargetDBFactory != nullptr && !shared)
      result = LogonSide(*TargetDBFactory, "TargetDB", nullptr, false,
                         "Can not logon Target DB, no cmd params, no ini values.");
    return result;
  } catch (const std::exception& e) {
    CmdLog.Error(e.what());
    return false;
  }
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
  if (!FileExists(WorkspaceFile)) {
    CmdLog.Error("workspace file: " + WorkspaceFile + " not exists.");
    Fail(ecBadFile);
    return;
  }
  CmdLog.Info(WorkspaceFile);
  std::string text = ReadTextFile(WorkspaceFile);
  std::vector<std::string> lines = SplitText(ReplaceAll(text, "\r\n", "\n"), "\n");
  // The line break after the last line ends it; it does not start another one.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  // One run for every session: foreign keys between tables of different sessions are made when
  // the last session is done.
  TSchemaRun run(DryRun);
  FSharedRun = &run;
  try {
    for (const std::string& line : lines) {
      SessionFile = line;
      RunSession();
    }
  } catch (...) {
    FSharedRun = nullptr;
    throw;
  }
  FSharedRun = nullptr;
  FinishSharedRun(run);
}

void TDBConvertCmdLineProcessor::FinishSharedRun(TSchemaRun& run) {
  if (TargetDBFactory == nullptr || !run.HasForeignKeys()) return;
  run.OnStatement = [this](const std::string& sql) {
    CmdLog.Info(sql + ";");
    Print(sql + ";");
  };
  CreatePendingForeignKeys(run, *TargetDBFactory);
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
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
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
  TMigration migration(*SessionObjectFactory, *SourceDBFactory, *TargetDBFactory, options);
  TMigrationOutcome outcome = migration.Run(CmdLog, Print);
  if (outcome.Kind == TMigrationOutcome::kBadRequest)
    Fail(ecUsage);
  else if (outcome.Kind == TMigrationOutcome::kStoppedBefore || outcome.FailedItems > 0 ||
           outcome.Failures > 0)
    Fail(ecItemsIncomplete);
}

void TDBConvertCmdLineProcessor::RunSession() {
  if (!FileExists(SessionFile)) {
    CmdLog.Error("session file: " + SessionFile + " not exists.");
    Fail(ecBadFile);
    return;
  }
  CmdLog.Info(SessionFile);
  if (SessionObjectFactory == nullptr || !SessionObjectFactory->IsSessionFile(SessionFile)) {
    CmdLog.Error("invalid session file: " + SessionFile);
    Fail(ecBadFile);
    return;
  }
  // An unreadable or section-less file would otherwise load as a session of default options.
  std::string reason = UnreadableReason(SessionFile);
  if (!reason.empty()) {
    CmdLog.Error("session file: " + SessionFile + " can not be read: " + reason);
    Fail(ecBadFile);
    return;
  }
  if (TDataConvertModel::GetSectionName(SessionFile).empty()) {
    CmdLog.Error("session file: " + SessionFile + " holds no session section.");
    Fail(ecBadFile);
    return;
  }
  TConvertSessionCmdHandler handler(*SessionObjectFactory);
  TSessionRunSettings settings;
  settings.DryRun = DryRun;
  settings.SharedRun = FSharedRun;
  if (DryRun) settings.OnReport = Print;
  bool succeeded = false;
  try {
    succeeded = handler.Execute(SessionFile, LogFile, settings);
  } catch (const std::exception&) {
    // Loading failed: the run ends here and its handler logs the reason.
    CmdLog.Error("can not load session file: " + SessionFile);
    Fail(ecBadFile);
    throw;
  }
  if (!succeeded) Fail(ecItemsIncomplete);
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
