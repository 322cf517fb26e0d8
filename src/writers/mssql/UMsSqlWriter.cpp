// SQL Server destinations: timestamp refusal and identity columns.
#include "writers/mssql/UMsSqlWriter.h"

#include <set>

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "readers/UTableStruct.h"
#include "writers/USqlCreator.h"

void TMsSqlWriter::BeforeClear() {
  if (FSqlCreator->HasDestinationType("timestamp")) {
    FStop = true;
    throw EQuillmoorError("Cannot insert an explicit value into a timestamp column.");
  }
}

bool TMsSqlWriter::HasIdentityWriteField() {
  // The names go in as Unicode literals with their quotes doubled, and the catalog looks the
  // table up by its bracketed parts: a name holding a quote or a bracket still finds its table.
  auto literal = [](const std::string& name) { return "N'" + ReplaceAll(name, "'", "''") + "'"; };
  const std::string schema = literal(FTableStruct->SchemaName);
  const std::string table = literal(FTableStruct->TableName);
  const std::string queries[] = {
      "select c.name as column_name from sys.objects o inner join SYS.IDENTITY_COLUMNS c on "
      "o.object_id = c.object_id join sys.schemas s on s.schema_id = o.schema_id and s.name=" +
          schema + " and o.name=" + table,
      "select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = " + schema +
          " and TABLE_NAME=" + table +
          " and COLUMNPROPERTY(object_id(QUOTENAME(TABLE_SCHEMA) + '.' + QUOTENAME(TABLE_NAME)), "
          "COLUMN_NAME, 'IsIdentity') = 1 ",
  };
  std::set<std::string> identity;
  for (const auto& sql : queries) {
    try {
      TUniQuery query(FQuery->GetConnection());
      query.SetParamCheck(false);
      query.SetSQL(sql);
      query.Open();
      for (; !query.Eof(); query.Next()) identity.insert(UpperCase(query.Fields(0).AsString()));
      query.Close();
    } catch (const std::exception& e) {
      TLog::Global().Debug("DetectIdentifyField: " + std::string(e.what()));
    }
  }
  for (const auto& field : FTableStruct->WriteFields)
    if (identity.count(UpperCase(field))) return true;
  return false;
}

void TMsSqlWriter::SetIdentityInsert(const std::string& state) {
  try {
    FQuery->GetConnection()->ExecSQL("SET IDENTITY_INSERT " + FSqlCreator->QualifiedTableName() +
                                     " " + state);
  } catch (const std::exception&) {
    // A table without an identity column refuses the statement; nothing to do then.
  }
}

void TMsSqlWriter::AfterClear() {
  FIdentity = HasIdentityWriteField();
  if (FIdentity) SetIdentityInsert("ON");
}

void TMsSqlWriter::AfterFinish() {
  if (FIdentity) SetIdentityInsert("OFF");
}
