// Staged, set-based Update and Upsert.
#include "writers/postgres/UPostgresStagedExecutor.h"

#include <algorithm>

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "database/UDBHelper.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "readers/UTableStruct.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteTransaction.h"

namespace {

// A column name of the stage that no write field has.
std::string FreeColumnName(std::string name, const std::vector<std::string>& fields) {
  while (std::find(fields.begin(), fields.end(), name) != fields.end()) name += "_";
  return name;
}

}  // namespace

bool TPostgresStagedExecutor::HasUpsertKey(TUniConnection& connection,
                                           const std::string& qualifiedTable,
                                           const std::string& keyColumn) {
  TUniQuery query(&connection);
  query.SetSQL(
      "select count(*) from pg_index i join pg_attribute a on a.attrelid = i.indrelid and "
      "a.attnum = i.indkey[0] where i.indrelid = to_regclass(:tablename) and i.indisunique "
      "and i.indimmediate and i.indisvalid and i.indpred is null and i.indexprs is null and "
      "i.indnkeyatts = 1 and a.attname = :keycolumn");
  query.ParamByName("tablename").SetAsString(qualifiedTable);
  query.ParamByName("keycolumn").SetAsString(keyColumn);
  query.Open();
  bool found = !query.Eof() && query.Fields(0).AsLargeInt() > 0;
  query.Close();
  return found;
}

void TPostgresStagedExecutor::Start() {
  TSqlCreator& creator = Creator();
  creator.Prepare();
  const TDBHelper& helper = creator.Helper();
  FUpsert = LowerCase(creator.GetTableStruct()->LoadType) == "upsert";
  FTarget = creator.QualifiedTableName();
  std::vector<std::string> names;
  FColumns.clear();
  FKey.clear();
  const std::string& key = creator.GetTableStruct()->UpdateKey;
  for (int i = 0; i < creator.FieldCount(); ++i) {
    names.push_back(creator.FieldName(i));
    FColumns.push_back(helper.QuoteName(creator.FieldName(i)));
    if (FKey.empty() && SameText(creator.FieldName(i), key)) FKey = FColumns.back();
  }
  // An update without its key would change every row: never built (the writer refuses it first).
  if (FKey.empty())
    throw EQuillmoorError("The update key " + key + " is not among the fields to write");
  FRowColumn = helper.QuoteName(FreeColumnName("quillmoor_row", names));
  FRankColumn = helper.QuoteName(FreeColumnName("quillmoor_round", names));
  FStage = "pg_temp.quillmoor_stage";
  std::string select;
  for (const std::string& column : FColumns) select += ", " + column;
  // In the item's transaction the stage goes with its commit or rollback; without one it is
  // dropped when the run finishes.
  std::string create = "create temp table quillmoor_stage" +
                       std::string(FTransaction != nullptr ? " on commit drop" : "") +
                       " as select 0::bigint as " + FRowColumn + select + " from " + FTarget +
                       " with no data";
  RunOwn("drop table if exists " + FStage);
  RunOwn(create);
  FBatchesApplied = 0;
  FBatchesRetried = 0;
  TLoaderExecutor::Start();
}

void TPostgresStagedExecutor::Finish() {
  struct TDrop {
    TPostgresStagedExecutor& Executor;
    ~TDrop() {
      try {
        Executor.DropStage();
      } catch (...) {
      }
    }
  } drop{*this};
  TLoaderExecutor::Finish();
}

std::string TPostgresStagedExecutor::LoadTable() { return FStage; }

std::vector<std::string> TPostgresStagedExecutor::LoadColumns() {
  std::vector<std::string> columns{"quillmoor_row"};
  // The stage's row column is named like "quillmoor_row" unless a write field is; the loader
  // takes plain names.
  columns.front() = FRowColumn.substr(1, FRowColumn.size() - 2);
  for (int i = 0; i < Creator().FieldCount(); ++i) columns.push_back(Creator().FieldName(i));
  return columns;
}

TSqlTemplate TPostgresStagedExecutor::RowStatement() { return Creator().WriteTemplate(); }

void TPostgresStagedExecutor::SetLeadingValues(std::vector<TLoaderValue>& row, int recordIndex) {
  TLoaderValue& value = row[0];
  value.IsNull = false;
  value.IsBytes = false;
  value.Data.clear();
  value.Data += std::to_string(recordIndex);
}

std::string TPostgresStagedExecutor::RankedStage() const {
  // A key's rows are numbered in their order; rows without a key stand alone (Upsert inserts each
  // of them, Update changes nothing with them).
  std::string columns;
  for (const std::string& column : FColumns) columns += column + ", ";
  return "(select " + columns + FRowColumn + ", case when " + FKey +
         " is null then 1 else row_number() over (partition by " + FKey + " order by " +
         FRowColumn + ") end as " + FRankColumn + " from " + FStage + ")";
}

std::string TPostgresStagedExecutor::ApplyStatement(const std::string& from,
                                                    const std::string& condition) const {
  // The target and the rows get names of their own, so that no table name can clash with them.
  const std::string rows = "quillmoor_rows", target = "quillmoor_target";
  std::string source = FUpsert ? "excluded." : rows + ".";
  std::string sets;
  for (const std::string& column : FColumns) {
    if (column == FKey) continue;
    if (!sets.empty()) sets += ", ";
    sets += column + " = " + source + column;
  }
  // A row of the key alone still sets something; the key set to itself changes nothing.
  if (sets.empty()) sets = FKey + " = " + source + FKey;
  if (!FUpsert)
    return "update " + FTarget + " as " + target + " set " + sets + " from " + from + " as " +
           rows + " where " + condition + " and " + target + "." + FKey + " = " + rows + "." + FKey;
  std::string columns, values;
  for (const std::string& column : FColumns) {
    columns += (columns.empty() ? "" : ", ") + column;
    values += (values.empty() ? "" : ", ") + (rows + "." + column);
  }
  return "insert into " + FTarget + " as " + target + " (" + columns + ") select " + values +
         " from " + from + " as " + rows + " where " + condition + " order by " + rows + "." +
         FRowColumn + " on conflict (" + FKey + ") do update set " + sets;
}

void TPostgresStagedExecutor::Apply() {
  // The usual batch, every key once, is applied by one statement, which applies nothing when a
  // key repeats; such a batch is applied by one statement per round of its keys, all or nothing.
  std::string repeated = "select 1 from " + FStage + " where " + FKey + " is not null group by " +
                         FKey + " having count(*) > 1 limit 1";
  std::string first = "with repeated as (" + repeated + "), applied as (" +
                      ApplyStatement(FStage, "not exists (select 1 from repeated)") +
                      " returning 1) select exists (select 1 from repeated)";
  if (!QueryNumber(first)) return;
  long long rounds = QueryNumber("select max(n) from (select count(*) as n from " + FStage +
                                 " where " + FKey + " is not null group by " + FKey + ") keys");
  std::string all;
  for (long long round = 1; round <= rounds; ++round)
    all += ApplyStatement(RankedStage(),
                          "quillmoor_rows." + FRankColumn + " = " + std::to_string(round)) +
           ";\n";
  // One simple query of several statements runs all or nothing.
  Connection().ExecSQL(all);
}

long long TPostgresStagedExecutor::QueryNumber(const std::string& sql) {
  TUniQuery query(&Connection());
  query.SetParamCheck(false);
  query.SetSQL(sql);
  query.Open();
  long long value = query.Eof() || query.Fields(0).IsNull() ? 0 : query.Fields(0).AsLargeInt();
  query.Close();
  return value;
}

// Emptied before each batch rather than after one: a batch never meets rows of another, even when
// emptying failed (the batch's load then fails and its rows are sought out).
void TPostgresStagedExecutor::BeforeLoadOpens() {
  Connection().ExecSQL("truncate table " + FStage);
}

void TPostgresStagedExecutor::RunOwn(const std::string& sql) {
  if (FTransaction != nullptr) {
    FTransaction->Exec(sql);
    return;
  }
  try {
    Connection().ExecSQL(sql);
  } catch (const std::exception& e) {
    throw EQuillmoorError(sql + "\r\n" + e.what());
  }
}

void TPostgresStagedExecutor::DropStage() {
  TUniConnection* connection = FQuery ? FQuery->GetConnection() : nullptr;
  if (connection == nullptr || !connection->Connected()) return;
  connection->ExecSQL("drop table if exists pg_temp.quillmoor_stage");
}

void TPostgresStagedExecutor::Load() {
  FFailedRowText.clear();
  struct TForget {
    TPostgresStagedExecutor& Executor;
    ~TForget() { Executor.ForgetPending(); }
  } forget{*this};
  if (FinishLoad()) {
    try {
      Apply();
      Kept();
      ++FBatchesApplied;
      return;
    } catch (const std::exception& e) {
      SetLoadError(e.what());
    }
  }
  ++FBatchesRetried;
  // Back to before the batch (a lost connection ends the item here), then its rows are sought out
  // in halves, each half staged and applied as a batch is.
  Undo(LoadError());
  FindPendingRefused(
      [this](size_t first, size_t count) {
        LoadRows(first, count);
        Apply();
      },
      true);
}
