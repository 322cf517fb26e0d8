// The PostgreSQL writer's mode and session time zone.
#include "writers/postgres/UPostgresWriter.h"

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "logging/ULogger.h"
#include "platform/UScopeGuard.h"
#include "platform/UStrings.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteModeSetting.h"

TPostgresWriter::~TPostgresWriter() {
  try {
    RestoreTimeZone();
  } catch (...) {
  }
}

void TPostgresWriter::SetWriteMode() {
  // The creator knows its binary columns once prepared; preparing here lets the first run choose
  // by them too.
  FSqlCreator->Prepare();
  std::string loadType = LoadTypeLower();
  if (loadType == "append" || loadType == "replace") {
    FWriteMode = TWriteModeSetting::AppendWriteMode();
    if (FWriteMode != "loader" && FSqlCreator->HasBinaryLob()) FWriteMode = "one_by_one";
  } else {
    FWriteMode = "one_by_one";
  }
}

void TPostgresWriter::UseUtcTimeZone() {
  TUniConnection* connection = FQuery->GetConnection();
  if (connection == nullptr || !connection->Connected() || FSavedTimeZone) return;
  TUniQuery current(connection);
  current.SetParamCheck(false);
  current.SetSQL("select current_setting('TimeZone')");
  current.Open();
  std::string zone = current.Fields(0).AsString();
  current.Close();
  connection->ExecSQL("set time zone 'UTC'");
  FSavedTimeZone = zone;
}

void TPostgresWriter::RestoreTimeZone() {
  if (!FSavedTimeZone) return;
  std::string zone = *FSavedTimeZone;
  FSavedTimeZone.reset();
  TUniConnection* connection = FQuery->GetConnection();
  if (connection == nullptr || !connection->Connected()) return;
  connection->ExecSQL("set time zone '" + ReplaceAll(zone, "'", "''") + "'");
}

void TPostgresWriter::BeforeWork() {
  UseUtcTimeZone();
  auto restoreOnFailure = OnScopeFailure([this] { RestoreTimeZone(); });
  TUniDBWriter::BeforeWork();
}

void TPostgresWriter::AfterWork() {
  auto restore = OnScopeExit([this] { RestoreTimeZone(); });
  TUniDBWriter::AfterWork();
}
