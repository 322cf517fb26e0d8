// Database kinds and the command-line run of a database-conversion application.
#include "app/UDBConvertApp.h"

#include <cstdio>
#include <stdexcept>

#include "app/UDBConvertCmdLineProcessor.h"
#include "app/UExitCodes.h"
#include "dac/UUniConnection.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBLogon.h"
#include "database/UDBLogonOption.h"
#include "database/UDBObjectFactory.h"
#include "platform/UPlatformError.h"
#include "platform/UStopRequest.h"
#include "platform/UStrings.h"
#include "writers/UConvertFactoryStore.h"
#include "writers/UDBConvertObjectFactory.h"

namespace {

// The connected side's server version, or nothing.
bool ConnectedVersion(TDBObjectFactory* factory, std::string& version) {
  // On false, version is left untouched; GetSystemInfo relies on this when it reuses one variable
  // for both sides.
  if (factory == nullptr || !factory->GetConnection().Connected()) return false;
  version = factory->GetConnection().GetServerVersion();
  return true;
}

std::string DBInfo(TDBObjectFactory* factory) {
  std::string version;
  if (!ConnectedVersion(factory, version)) return {};
  // The two lines are joined with "\r\n"; an unconnected side gives an empty text.
  return "DB Type: " + factory->GetDBType() + "\r\n" + "Version: " + version;
}

}  // namespace

TDBConvertApp::TDBConvertApp() = default;

// FreeDBObjects also runs after Run. A second call finds every pointer null and publishes nothing.
TDBConvertApp::~TDBConvertApp() { FreeDBObjects(); }

std::string TDBConvertApp::ExpandDBTypeAbbreviation(const std::string& abbreviation) {
  // The match is exact and case-sensitive. Any other text comes back unchanged, so "Oracle" stays
  // "Oracle" and "ora" stays "ora".
  if (abbreviation == "My") return "Mysql";
  if (abbreviation == "Ora") return "Oracle";
  if (abbreviation == "PG") return "Postgres";
  if (abbreviation == "Sql") return "MsSql";
  if (abbreviation == "Mdb") return "Access";
  return abbreviation;
}

void TDBConvertApp::InitSourceDBType() {
  // The source and target types both come from the conversion name split at "To", each expanded by
  // ExpandDBTypeAbbreviation.
  SourceDBType = ExpandDBTypeAbbreviation(TextBefore(ConversionName(), "To"));
}

void TDBConvertApp::InitTargetDBType() {
  TargetDBType = ExpandDBTypeAbbreviation(TextAfter(ConversionName(), "To"));
}

void TDBConvertApp::CreateDBObjects() {
  InitSourceDBType();
  InitTargetDBType();
  // An empty type creates no factory. The side's pointer is then null, and GetSourceLogonOption
  // returns nullptr while DBInfo returns empty.
  if (!SourceDBType.empty()) FSourceDBFactory = std::make_unique<TDBObjectFactory>(SourceDBType);
  SourceDBFactory = FSourceDBFactory.get();
  if (IsSameDB()) {
    // With the same database on both sides, the two pointers share one factory and
    // FTargetDBFactory stays empty, so that factory is freed only once.
    TargetDBFactory = SourceDBFactory;
  } else {
    if (!TargetDBType.empty()) FTargetDBFactory = std::make_unique<TDBObjectFactory>(TargetDBType);
    TargetDBFactory = FTargetDBFactory.get();
  }
  // The database factories are published before the convert factories are built from them.
  PublishDBFactories(SourceDBFactory, TargetDBFactory);
  FSourceConvertFactory = TDBConvertObjectFactory::For(SourceDBFactory);
  FTargetConvertFactory = TDBConvertObjectFactory::For(TargetDBFactory);
  SourceConvertFactory = FSourceConvertFactory.get();
  TargetConvertFactory = FTargetConvertFactory.get();
  PublishConvertFactories(SourceConvertFactory, TargetConvertFactory);
}

void TDBConvertApp::FreeDBObjects() {
  // Teardown runs in the reverse order of CreateDBObjects: the convert factories are unpublished
  // and freed before the database factories they were built from.
  if (SourceConvertFactory != nullptr || TargetConvertFactory != nullptr)
    PublishConvertFactories(nullptr, nullptr);
  SourceConvertFactory = nullptr;
  TargetConvertFactory = nullptr;
  FSourceConvertFactory.reset();
  FTargetConvertFactory.reset();
  // Publishing is skipped when both pointers are already null, which makes a repeated call a
  // no-op.
  if (SourceDBFactory != nullptr || TargetDBFactory != nullptr)
    PublishDBFactories(nullptr, nullptr);
  SourceDBFactory = nullptr;
  TargetDBFactory = nullptr;
  FSourceDBFactory.reset();
  FTargetDBFactory.reset();
}

TDBLogonOption* TDBConvertApp::GetSourceLogonOption() {
  // This is null when that side has no factory, as happens for an empty database type.
  return SourceDBFactory ? &SourceDBFactory->GetDBLogon().GetLogonOption() : nullptr;
}

TDBLogonOption* TDBConvertApp::GetTargetLogonOption() {
  return TargetDBFactory ? &TargetDBFactory->GetDBLogon().GetLogonOption() : nullptr;
}

std::string TDBConvertApp::GetSourceDBInfo() const { return DBInfo(SourceDBFactory); }

std::string TDBConvertApp::GetTargetDBInfo() const { return DBInfo(TargetDBFactory); }

bool TDBConvertApp::RunCommandLine() {
  // The processor gets raw pointers to objects this application owns; it lives only for this call.
  TDBConvertCmdLineProcessor processor(Arguments());
  processor.ProgramName = AppName;
  processor.SourceDBFactory = SourceDBFactory;
  processor.TargetDBFactory = TargetDBFactory;
  processor.SessionObjectFactory = SessionObjectFactory.get();
  // SIGINT and SIGTERM stop the run cleanly: the running items end at their next row.
  TStopRequest::InstallSignalHandlers();
  CommandLineExitCode = processor.Run();
  // The log file has the details; a caller watching the terminal learns at least that and where.
  if (CommandLineExitCode != ecSuccess && !processor.UnloggedFailure.empty())
    std::fprintf(stderr, "%s: %s (exit code %d): %s\n", AppName.c_str(),
                 ExitCodeText(CommandLineExitCode), CommandLineExitCode,
                 processor.UnloggedFailure.c_str());
  else if (CommandLineExitCode != ecSuccess && CommandLineExitCode != ecUsage &&
           !TStopRequest::Requested())
    std::fprintf(stderr, "%s: %s (exit code %d)%s%s\n", AppName.c_str(),
                 ExitCodeText(CommandLineExitCode), CommandLineExitCode,
                 processor.LogFile.empty() ? "" : ", see ", processor.LogFile.c_str());
  return CommandLineExitCode == ecSuccess;
}

std::string TDBConvertApp::GetSystemInfo() const {
  std::string info = TConvertApp::GetSystemInfo();
  std::string version;
  // Only a connected side adds a line, and the target side is labelled "Dest".
  if (ConnectedVersion(SourceDBFactory, version)) info += "\r\nSource DB Version: " + version;
  if (ConnectedVersion(TargetDBFactory, version)) info += "\r\nDest DB Version: " + version;
  return info;
}

TDBConvertApp& TDBConvertApp::DBConvertInstance() {
  if (!Exists()) throw std::logic_error("TDBConvertApp not create.");
  // As in ConvertInstance, an application object of another class raises EInvalidCast rather than
  // a failed cast.
  auto* app = dynamic_cast<TDBConvertApp*>(&Instance());
  if (app == nullptr)
    throw EInvalidCast("The application object is not a database-conversion application");
  return *app;
}
