// The PostgreSQL writer's mode and its transaction's time zone.
#include "writers/postgres/UPostgresWriter.h"

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "logging/ULogger.h"
#include "platform/UStrings.h"
#include "readers/UTableStruct.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteModeSetting.h"
#include "writers/postgres/UPostgresStagedExecutor.h"

void TPostgresWriter::SetWriteMode() {
  // The creator knows its binary columns once prepared; preparing here lets the first run choose
  // by them too.
  FSqlCreator->Prepare();
  // The load type is compared in lower case, and any type other than the four named here falls
  // through to one row at a time.
  std::string loadType = LoadTypeLower();
  if (loadType == "append" || loadType == "replace") {
    FWriteMode = TWriteModeSetting::AppendWriteMode();
    // The loader keeps its mode even with a binary large object column; any other mode of the
    // settings file gives way to one_by_one there.
    if (FWriteMode != "loader" && FSqlCreator->HasBinaryLob()) FWriteMode = "one_by_one";
  } else if (loadType == "update") {
    FWriteMode = "staged";
  } else if (loadType == "upsert") {
    FWriteMode = "staged";
    const std::string& key = FTableStruct->UpdateKey;
    // The key as the table structure names it may differ in case from its write field. The
    // matching write field's spelling is used for the index check and the notice, and if several
    // match, the last one wins.
    std::string keyField = key;
    for (const std::string& field : FTableStruct->WriteFields)
      if (SameText(field, key)) keyField = field;
    TUniConnection* connection = FQuery->GetConnection();
    // A query without a connection is treated like a table without an upsert key: rows go one at a
    // time, with the notice.
    if (connection == nullptr || !TPostgresStagedExecutor::HasUpsertKey(
                                     *connection, FSqlCreator->QualifiedTableName(), keyField)) {
      FWriteMode = "one_by_one";
      FNotices.push_back("Upsert into " + FSqlCreator->QualifiedTableName() +
                         " writes one row at a time: the table has no primary key or unique index "
                         "on its key " +
                         keyField + " alone.");
    }
  } else {
    FWriteMode = "one_by_one";
  }
}

std::unique_ptr<TDBWriteExecutor> TPostgresWriter::NewExecutor() {
  // Only the staged mode gets its own executor; every other mode takes the base writer's.
  if (FWriteMode == "staged") return std::make_unique<TPostgresStagedExecutor>();
  return TUniDBWriter::NewExecutor();
}

void TPostgresWriter::AfterBegin() {
  TUniConnection* connection = FQuery->GetConnection();
  // Set local lasts only to the end of the transaction, so it is run after each begin. Without a
  // connection nothing is set.
  if (connection != nullptr) connection->ExecSQL("set local time zone 'UTC'");
}
