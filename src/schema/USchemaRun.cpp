// The shared state of a run that creates tables.
#include "schema/USchemaRun.h"

#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "platform/UStrings.h"

bool TRecordingSqlExecutor::Execute(const std::string& sql) {
  if (FOnStatement) FOnStatement(TrimBlanks(sql));
  return true;
}

TSchemaRun::TSchemaRun(bool dryRun) : FDryRun(dryRun) {}

TSchemaRun::~TSchemaRun() = default;

TSqlExecutor& TSchemaRun::Executor(TDBObjectFactory& target) {
  if (!FDryRun) return target.GetSqlExecutor();
  if (!FRecorder)
    FRecorder = std::make_unique<TRecordingSqlExecutor>([this](const std::string& sql) {
      if (OnStatement) OnStatement(sql);
    });
  return *FRecorder;
}

void TSchemaRun::MapSchema(const std::string& sourceSchema, const std::string& targetSchema) {
  FSchemaMap[LowerCase(sourceSchema)] = targetSchema;
}

std::string TSchemaRun::TargetSchemaOf(const std::string& sourceSchema) const {
  auto found = FSchemaMap.find(LowerCase(sourceSchema));
  return found == FSchemaMap.end() ? std::string() : found->second;
}

std::string TSchemaRun::NativeTableName(const std::string& targetSchema,
                                        const std::string& sourceSchema,
                                        const std::string& sourceTable) {
  std::string key = targetSchema + "\n" + LowerCase(sourceSchema) + "\n" + sourceTable;
  auto found = FTableNames.find(key);
  if (found != FTableNames.end()) return found->second;
  std::string name = FClaimedTables[targetSchema].Take(NativeName(sourceTable));
  FTableNames[key] = name;
  return name;
}

TNativeNameSet& TSchemaRun::RelationNames(const std::string& targetSchema,
                                          TDBObjectFactory& target) {
  auto found = FRelationNames.find(targetSchema);
  if (found != FRelationNames.end()) return found->second;
  TNativeNameSet& names = FRelationNames[targetSchema];
  for (const std::string& name : target.GetDBDictionary().GetRelationNames(targetSchema))
    names.Add(name);
  return names;
}

void TSchemaRun::AddTable(const TRunTable& table) {
  for (TRunTable& known : FTables) {
    if (SameText(known.SourceSchema, table.SourceSchema) &&
        SameText(known.SourceTable, table.SourceTable)) {
      known = table;
      return;
    }
  }
  FTables.push_back(table);
}

const TRunTable* TSchemaRun::FindSourceTable(const std::string& schema,
                                             const std::string& table) const {
  for (const TRunTable& known : FTables)
    if (known.SourceSchema == schema && known.SourceTable == table) return &known;
  for (const TRunTable& known : FTables)
    if (SameText(known.SourceSchema, schema) && SameText(known.SourceTable, table)) return &known;
  return nullptr;
}

std::vector<TPendingForeignKey> TSchemaRun::TakeForeignKeys() {
  std::vector<TPendingForeignKey> keys;
  keys.swap(FForeignKeys);
  return keys;
}

std::vector<TDetachedForeignKey> TSchemaRun::TakeDetached() {
  std::vector<TDetachedForeignKey> keys;
  keys.swap(FDetached);
  return keys;
}

void TSchemaRun::Warn(int item, const std::string& text) {
  ++Warnings;
  FNotes.push_back(TRunNote{false, item, text, {}});
}

void TSchemaRun::Fail(int item, const std::string& text, const std::string& table) {
  ++Failures;
  FNotes.push_back(TRunNote{true, item, text, table});
  if (!table.empty()) MarkPartly(table);
}

void TSchemaRun::MarkPartly(const std::string& table) {
  for (const std::string& known : FPartly)
    if (known == table) return;
  FPartly.push_back(table);
}

std::vector<TRunNote> TSchemaRun::TakeNotes() {
  std::vector<TRunNote> notes;
  notes.swap(FNotes);
  return notes;
}
