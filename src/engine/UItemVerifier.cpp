// Building the comparison of one item from its reader, writer and options.
#include "engine/UItemVerifier.h"

#include <memory>

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBObjectFactory.h"
#include "engine/UConvertItem.h"
#include "logging/ULogger.h"
#include "platform/UStrings.h"
#include "readers/UPartColumnDataReader.h"
#include "readers/UPartRowDataReader.h"
#include "readers/UTableStruct.h"
#include "readers/UUniDBReader.h"
#include "sessions/UTableDestOptions.h"
#include "writers/UConvertFactoryStore.h"
#include "writers/UDBConvertObjectFactory.h"
#include "writers/UDBWriter.h"

namespace {

TTableDestOptions* DestTable(TConvertItem& item) {
  return dynamic_cast<TTableDestOptions*>(item.DestOptions);
}

TUniConnection* TargetConnection() {
  TDBConvertObjectFactory* factory = TargetConvertFactory();
  return factory != nullptr ? factory->GetConnection() : nullptr;
}

// The key columns the rows can be found by: the update key of an Update or Upsert, else the
// target table's primary key.
std::vector<std::string> KeyColumns(TTableDestOptions& dest, TDBWriter* writer) {
  if (SameText(dest.GetLoadType(), "Update") || SameText(dest.GetLoadType(), "Upsert")) {
    std::string key = writer != nullptr && writer->GetTableStruct() != nullptr
                          ? writer->GetTableStruct()->UpdateKey
                          : dest.GetUpdateKey();
    if (!TrimBlanks(key).empty()) return {TrimBlanks(key)};
  }
  TDBObjectFactory* factory = TargetDBFactory();
  if (factory == nullptr) return {};
  std::unique_ptr<TTableInfo> info =
      factory->GetDBDictionary().GetTableInfo(dest.GetSchema(), dest.GetTable());
  std::vector<std::string> key;
  if (info)
    for (const auto& [column, flag] : info->PrimaryKey) key.push_back(column);
  return key;
}

}  // namespace

void TItemVerifier::BeforeWrite(TConvertItem& item) {
  FPrepared = true;
  FMode = TVerifyMode::Whole;
  FRowsBefore = 0;
  FMissingRowsAllowed = false;
  TTableDestOptions* dest = DestTable(item);
  TUniConnection* target = TargetConnection();
  if (dest == nullptr || target == nullptr || !dest->GetSaveToSqlFile().empty()) return;
  std::string loadType = dest->GetLoadType();
  if (SameText(loadType, "Update")) {
    FMode = TVerifyMode::ByKey;
    FMissingRowsAllowed = true;
    return;
  }
  // A Replace empties the table, unless an earlier item of the run began it (several tables
  // into one): then, as for the other load types, the rows that are there stay.
  if (SameText(loadType, "Replace") && !item.ContinuesSharedTarget()) return;
  try {
    FRowsBefore = TCopyVerifier::CountRows(*target, dest->GetSchema(), dest->GetTable());
  } catch (const std::exception& e) {
    // A table the item is still to create holds nothing yet.
    TLog::Global().Debug(std::string("TItemVerifier.BeforeWrite: ") + e.what());
    FRowsBefore = 0;
  }
  if (FRowsBefore > 0) FMode = TVerifyMode::ByKey;
}

bool TItemVerifier::BuildPlan(TConvertItem& item, TCopyVerifyPlan& plan, std::string& why) {
  TTableDestOptions* dest = DestTable(item);
  if (dest == nullptr || item.Reader == nullptr || item.Writer == nullptr) {
    why = "the destination is not a database table";
    return false;
  }
  if (!dest->GetSaveToSqlFile().empty()) {
    why = "the rows went to the SQL file " + dest->GetSaveToSqlFile();
    return false;
  }
  // Down the reader's wrappers to the database reader: the row window and the column subset say
  // which of its rows and columns the item read.
  std::vector<int> positions;
  bool subset = false;
  TDataReader* reader = item.Reader;
  while (auto* wrapper = dynamic_cast<TFilterDataReader*>(reader)) {
    if (auto* window = dynamic_cast<TPartRowDataReader*>(wrapper)) {
      plan.FirstRow = window->Start();
      plan.RowCount = window->Count();
    } else if (auto* columns = dynamic_cast<TPartColumnDataReader*>(wrapper)) {
      positions = columns->Columns();
      subset = true;
    }
    reader = wrapper->Inner();
  }
  auto* database = dynamic_cast<TUniDBReader*>(reader);
  TUniConnection* source = database != nullptr ? database->Query().GetConnection() : nullptr;
  if (source == nullptr) {
    why = "the source is not read from a database";
    return false;
  }
  plan.SourceSql = database->GetSql();
  if (source->Provider().SplitScript(plan.SourceSql).size() != 1) {
    why = "the source is a script of several statements, which is not run twice";
    return false;
  }
  plan.SourceConnection = source;
  plan.TargetConnection = TargetConnection();
  if (plan.TargetConnection == nullptr) {
    why = "there is no target connection";
    return false;
  }
  plan.TargetSchema = dest->GetSchema();
  plan.TargetTable = dest->GetTable();
  auto* writer = dynamic_cast<TDBWriter*>(item.Writer);
  TTableStruct* structure = writer != nullptr ? writer->GetTableStruct() : nullptr;
  std::vector<std::string> targetNames = item.Writer->GetFieldNames();
  // The reader is closed by now: the count it gave when it opened.
  int read = item.ReadColumnCount;
  for (int i = 0; i < read && i < static_cast<int>(targetNames.size()); ++i) {
    TVerifyColumn column;
    column.SourceIndex = subset ? (i < static_cast<int>(positions.size()) ? positions[i] : -1) : i;
    if (column.SourceIndex < 0) continue;  // a column the source no longer has: read as empty
    column.TargetName = targetNames[i];
    if (structure != nullptr) {
      column.NullIf = structure->NullTexts.Value(column.TargetName);
      std::string format = structure->DateFormats.Value(column.TargetName);
      if (!SameText(format, "auto detect")) column.DateFormat = format;
    }
    plan.Columns.push_back(column);
  }
  if (plan.Columns.empty()) {
    why = "the item wrote no column";
    return false;
  }
  std::vector<std::string> key = KeyColumns(*dest, writer);
  bool keyWritten = true;
  for (const std::string& name : key) {
    bool compared = false;
    for (const TVerifyColumn& column : plan.Columns)
      compared = compared || SameText(column.TargetName, name);
    keyWritten = keyWritten && compared;
  }
  // A key the item does not write cannot find its rows.
  if (keyWritten) plan.KeyColumns = key;
  plan.Mode = FMode;
  plan.TargetRowsBefore = FRowsBefore;
  plan.MissingRowsAllowed = FMissingRowsAllowed;
  if (plan.Mode == TVerifyMode::ByKey && plan.KeyColumns.empty()) {
    if (FMissingRowsAllowed) {
      why = "an Update without a key the item writes cannot be compared";
      return false;
    }
    plan.Mode = TVerifyMode::CountsOnly;
  }
  return true;
}

TItemVerifyOutcome TItemVerifier::Verify(TConvertItem& item) {
  TItemVerifyOutcome outcome;
  std::string table;
  if (TTableDestOptions* dest = DestTable(item))
    table = (dest->GetSchema().empty() ? "" : dest->GetSchema() + ".") + dest->GetTable() + " ";
  TCopyVerifyPlan plan;
  std::string why;
  if (!FPrepared) {
    outcome.Text = table + "not verified: the item was not prepared";
    return outcome;
  }
  FPrepared = false;
  if (!BuildPlan(item, plan, why)) {
    outcome.Text = table + "not verified: " + why;
    return outcome;
  }
  TCopyVerifyResult result = TCopyVerifier::Verify(plan);
  outcome.Verified = true;
  outcome.Equal = result.Equal;
  outcome.Text = result.Text;
  return outcome;
}
