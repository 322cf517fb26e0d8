// Load types, clearing and the choice of strategy.
#include "writers/UUniDBWriter.h"

#include <stdexcept>

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UScopeGuard.h"
#include "platform/UStrings.h"
#include "readers/UTableStruct.h"
#include "writers/UBatchOperateExecutor.h"
#include "writers/ULoaderExecutor.h"
#include "writers/UOneByOneExecutor.h"
#include "writers/URefusedRows.h"
#include "writers/USimpleUpsertExecutor.h"
#include "writers/USqlCreator.h"
#include "writers/UValuesArrayExecutor.h"
#include "writers/UWriteFault.h"
#include "writers/UWriteTransaction.h"

TUniDBWriter::TUniDBWriter()
    : FQuery(std::make_unique<TUniQuery>()), FTransaction(std::make_unique<TWriteTransaction>()) {}

TUniDBWriter::~TUniDBWriter() = default;

std::unique_ptr<TDBWriteExecutor> TUniDBWriter::NewExecutor() {
  if (FWriteMode == "loader") return std::make_unique<TLoaderExecutor>();
  if (FWriteMode == "batch_operate") return std::make_unique<TBatchOperateExecutor>();
  if (FWriteMode == "values_array") return std::make_unique<TValuesArrayExecutor>();
  if (FWriteMode == "simple_upsert") return std::make_unique<TSimpleUpsertExecutor>();
  return std::make_unique<TOneByOneExecutor>();
}

std::vector<std::string> TUniDBWriter::TakeNotices() {
  std::vector<std::string> notices;
  notices.swap(FNotices);
  return notices;
}

void TUniDBWriter::SetRefusalsAllowed(int count) {
  if (FExecutor) FExecutor->SetRefusalsAllowed(count);
}

void TUniDBWriter::SetConnection(TUniConnection* connection) { FQuery->SetConnection(connection); }

std::string TUniDBWriter::LoadTypeLower() const {
  return FTableStruct ? LowerCase(FTableStruct->LoadType) : std::string();
}

std::string TUniDBWriter::GetDesc() const {
  return "To Table: " + (FTableStruct ? FSqlCreator->QualifiedTableName() : std::string());
}

void TUniDBWriter::ClearDestination() {
  if (LoadTypeLower() != "replace") return;
  TUniConnection* connection = FQuery->GetConnection();
  if (connection == nullptr) throw std::logic_error("The writer has no connection");
  // In the item's transaction the emptied table is only seen emptied, and only by others, once
  // the item commits; TRUNCATE's lock makes a second Replace of the table wait until then.
  try {
    if (FTransaction->Active())
      FTransaction->Run([&] { connection->ExecSQL(FSqlCreator->TruncateSql()); });
    else
      connection->ExecSQL(FSqlCreator->TruncateSql());
    return;
  } catch (const EWriteFault&) {
    throw;
  } catch (const std::exception& e) {
    // A table that others reference by foreign key cannot be truncated; deleting works there.
    TLog::Global().Debug("TUniDBWriter.ClearDestination, truncate refused: " +
                         std::string(e.what()));
  }
  std::string deleteSql = FSqlCreator->DeleteSql();
  try {
    if (FTransaction->Active()) {
      // Readers keep seeing the old rows until the commit; a second Replace waits for this one.
      FTransaction->Exec("lock table " + FSqlCreator->QualifiedTableName() +
                         " in share row exclusive mode");
      FTransaction->Exec(deleteSql);
    } else {
      connection->ExecSQL(deleteSql);
    }
  } catch (const EWriteFault&) {
    throw;
  } catch (const std::exception& e) {
    throw EQuillmoorError(deleteSql + "\r\n" + e.what());
  }
}

void TUniDBWriter::CheckFields(TUniConnection& connection) {
  // Before the table is emptied: a written field the table lacks would fail every row.
  try {
    connection.ExecSQL(FSqlCreator->FieldsCheckSql());
  } catch (const std::exception& e) {
    throw EQuillmoorError("Table " + FSqlCreator->QualifiedTableName() +
                          ": the written fields do not fit the table: " + e.what());
  }
}

void TUniDBWriter::BeforeWork() {
  FRecordCounter = 0;
  FStop = false;
  FExecutor.reset();
  FTransaction->Rollback();
  FUndoable = false;
  FLastFailedRowText.clear();
  FNotices.clear();
  if (GetFieldNames().empty()) throw EQuillmoorError("FieldNames is not init.");
  BeforeClear();
  if (FStop) return;
  auto rollBack = OnScopeFailure([this] { FTransaction->Rollback(); });
  if (UsesItemTransaction()) {
    TUniConnection* connection = FQuery->GetConnection();
    if (connection == nullptr) throw std::logic_error("The writer has no connection");
    FTransaction->Begin(*connection);
    FUndoable = true;
    AfterBegin();
  }
  SetWriteMode();
  if (FTransaction->Active()) CheckFields(*FQuery->GetConnection());
  // A continued run adds to the rows the earlier runs of the conversion wrote.
  if (!Continuing()) ClearDestination();
  AfterClear();
  auto executor = NewExecutor();
  executor->SetSqlCreator(FSqlCreator.get());
  executor->SetFieldNames(&FTableStruct->WriteFields);
  executor->SetQuery(FQuery.get());
  executor->SetTransaction(FTransaction->Active() ? FTransaction.get() : nullptr);
  executor->Start();
  FExecutor = std::move(executor);
}

void TUniDBWriter::FinishWork() {
  if (!FExecutor) return;
  std::unique_ptr<TDBWriteExecutor> executor = std::move(FExecutor);
  // The strategy keeps its failed-rows text readable until it is gone; a failing last batch
  // leaves it with the writer.
  auto keepFailedRows = OnScopeFailure([&] { FLastFailedRowText = executor->FailedRowText(); });
  executor->Finish();
}

void TUniDBWriter::AfterWork() {
  std::exception_ptr refused;
  try {
    FinishWork();
  } catch (const ERowsRefused&) {
    // Refused rows cost only themselves: the others are kept.
    refused = std::current_exception();
  } catch (...) {
    FTransaction->Rollback();
    AfterFinish();
    throw;
  }
  {
    auto rollBack = OnScopeFailure([this] { FTransaction->Rollback(); });
    AfterFinish();
    FTransaction->Commit();
    FUndoable = false;
  }
  if (refused) std::rethrow_exception(refused);
}

bool TUniDBWriter::AbortWork() {
  // The strategy goes first: an open load must end before the transaction can.
  FExecutor.reset();
  // Rolled back here, or already when the fault was met.
  bool undone = FUndoable;
  FUndoable = false;
  FTransaction->Rollback();
  try {
    AfterFinish();
  } catch (const std::exception& e) {
    TLog::Global().Debug(std::string("TUniDBWriter.AbortWork: ") + e.what());
  }
  return undone;
}

void TUniDBWriter::BeginRecord() {
  if (FExecutor) FExecutor->BeginRow();
}

void TUniDBWriter::SetValue(int fieldIndex, const TValueText& value) {
  if (!FExecutor) throw std::logic_error("The writer was not started");
  FExecutor->SetValue(FRecordCounter, fieldIndex, value);
}

void TUniDBWriter::Write() {
  if (!FExecutor) throw std::logic_error("The writer was not started");
  // Every record given to Write has its own index, refused or not: a batch names its refused
  // records by it.
  int record = FRecordCounter++;
  FExecutor->Execute(record);
}

std::string TUniDBWriter::GetFailedRowText() const {
  return FExecutor ? FExecutor->FailedRowText() : FLastFailedRowText;
}
