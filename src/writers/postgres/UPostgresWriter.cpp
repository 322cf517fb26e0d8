// The PostgreSQL writer's mode and its transaction's time zone.
#include "writers/postgres/UPostgresWriter.h"

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "logging/ULogger.h"
#include "platform/UStrings.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteModeSetting.h"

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

void TPostgresWriter::AfterBegin() {
  TUniConnection* connection = FQuery->GetConnection();
  if (connection != nullptr) connection->ExecSQL("set local time zone 'UTC'");
}
