// Database kinds and the command-line run of a database-conversion application.
#include "app/UDBConvertApp.h"

#include <cstdio>

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

std::string TDBConvertApp::ExpandDBTypeAbbreviation(const std::string& abbreviation) {
  if (abbreviation == "My") return "Mysql";
  if (abbreviation == "Ora") return "Oracle";
  if (abbreviation == "PG") return "Postgres";
  if (abbreviation == "Sql") return "MsSql";
  if (abbreviation == "Mdb") return "Access";
  return abbreviation;
}

void TDBConvertApp::InitSourceDBType() {
  SourceDBType = ExpandDBTypeAbbreviation(TextBefore(ConversionName(), "To"));
}

void TDBConvertApp::InitTargetDBType() {
  TargetDBType = ExpandDBTypeAbbreviation(TextAfter(ConversionName(), "To"));
}

void TDBConvertApp::CreateDBObjects() {
  InitSourceDBType();
  InitTargetDBType();
}

void TDBConvertApp::FreeDBObjects() {}

bool TDBConvertApp::RunCommandLine() {
  std::printf("usage: %s name=value ...\n", AppName.c_str());
  return true;
}

std::string TDBConvertApp::GetSystemInfo() const { return TConvertApp::GetSystemInfo(); }

TDBConvertApp& TDBConvertApp::DBConvertInstance() {
  if (!Exists()) throw EQuillmoorError("TDBConvertApp not create.");
  auto* app = dynamic_cast<TDBConvertApp*>(&Instance());
  if (app == nullptr)
    throw EInvalidCast("The application object is not a database-conversion application");
  return *app;
}
