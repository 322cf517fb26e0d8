// One statement per row.
#include "writers/UOneByOneExecutor.h"

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteFault.h"

TOneByOneExecutor::TOneByOneExecutor() = default;
TOneByOneExecutor::~TOneByOneExecutor() = default;

// The helper is chosen by the connection's provider name. Without a query or connection it stays
// null, and Start creates it from Connection().
void TOneByOneExecutor::SetQuery(TUniQuery* query) {
  TDBWriteExecutor::SetQuery(query);
  FHelper = query && query->GetConnection()
                ? TDBObjectFactory::NewDBHelper(query->GetConnection()->GetProviderName())
                : nullptr;
}

// The order matters: leftover work is rolled back, the earlier statement unprepared, the new SQL
// set and prepared, and only then are parameters looked up. The parameter pointers stay valid only
// while the SQL stays set. Any failure is raised with the SQL text in front of it.
void TOneByOneExecutor::Start() {
  FDateTrace.clear();
  TUniConnection& connection = Connection();
  FProviderName = LowerCase(connection.GetProviderName());
  if (!FHelper) FHelper = TDBObjectFactory::NewDBHelper(connection.GetProviderName());
  FBatchSize = FHelper->GetCommitCount();
  FUseUnicode = connection.SpecificOptions().GetBool("UseUnicode", false);
  FUseTransaction = FHelper->UseTransaction();
  FBinder.SetSqlCreator(&Creator());
  FBinder.SetSqlServer(FProviderName == "sql server");
  std::string sql;
  try {
    if (FUseTransaction && connection.InTransaction()) connection.Rollback();
    if (FQuery->Prepared()) FQuery->UnPrepare();
    FStatement = Creator().WriteTemplate();
    sql = Creator().WriteSql();
    FQuery->SetParamCheck(true);
    FQuery->SetSQL(sql);
    // Statements with LOB fields are not prepared.
    if (!Creator().HasLobFields()) FQuery->Prepare();
    if (FUseTransaction) connection.StartTransaction();
    FParams.clear();
    for (int i = 0; i < Creator().FieldCount(); ++i) {
      TUniParam& param = FQuery->ParamByName(Creator().ParamName(i));
      param.SetDataType(Creator().FieldType(i));
      FParams.push_back(&param);
    }
    FValues.assign(FParams.size(), std::nullopt);
  } catch (const std::exception& e) {
    throw EQuillmoorError(sql + "\r\n" + e.what());
  }
}

// The raw text is kept beside the bound parameter, so a failed row can be shown with its values.
void TOneByOneExecutor::SetValue(int recordIndex, int valueIndex, const TValueText& text) {
  try {
    if (valueIndex < 0 || valueIndex >= static_cast<int>(FParams.size()))
      throw EQuillmoorError("Value index out of range: " + std::to_string(valueIndex));
    FValues[valueIndex] = text;
    FBinder.Bind(*FParams[valueIndex], valueIndex, text, &FDateTrace);
  } catch (const std::exception& e) {
    throw EQuillmoorError("TOneByOneExecutor.SetValue " + FieldName(valueIndex) + "\r\n" +
                          e.what());
  }
}

// Swapping the trace out starts each row's date trace empty. With a commit count of 1000, commits
// follow record indexes 999, 1999 and so on, each opening a new transaction. Every path clears the
// row: a write fault passes through unchanged, and any other error is raised with the statement
// and its values, the date trace logged only for the first records.
void TOneByOneExecutor::Execute(int recordIndex) {
  std::string trace;
  trace.swap(FDateTrace);
  try {
    RunRefusable([this] { FQuery->ExecSQL(); });
    if (FUseTransaction && (recordIndex + 1) % FBatchSize == 0) {
      Connection().Commit();
      Connection().StartTransaction();
    }
  } catch (const EWriteFault&) {
    ClearRow();
    throw;
  } catch (const std::exception& e) {
    if (recordIndex <= 20 && !trace.empty())
      TLog::Global().Error("In TUniDBWriter.Write, All Date: " + trace);
    std::string statement = StatementWithValues(FStatement, FValues);
    ClearRow();
    throw EQuillmoorError(statement + "\r\n" + e.what());
  }
  ClearRow();
}

// Values never set for the next row stay NULL rather than repeating this row's.
void TOneByOneExecutor::ClearRow() {
  for (TUniParam* param : FParams) param->Clear();
  FValues.assign(FParams.size(), std::nullopt);
}

// Commits the last partial batch left open by Execute.
void TOneByOneExecutor::Finish() {
  if (FUseTransaction && Connection().InTransaction()) Connection().Commit();
  if (FQuery->Prepared()) FQuery->UnPrepare();
  FDateTrace.clear();
}
