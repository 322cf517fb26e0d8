// Destination tables created without a dialog.
#include "schema/UCreateDestTableCommand.h"

#include "database/UDBObjectFactory.h"
#include "database/UTableInfo.h"
#include "platform/UScopeGuard.h"
#include "schema/UTableInfoMapper.h"

// The factories are kept as a reference and a pointer, so both must outlive the command. The
// creator belongs to the destination's kind.
TCreateDestTableCommand::TCreateDestTableCommand(TDBObjectFactory& destFactory,
                                                 TDBObjectFactory* sourceFactory)
    : FDestFactory(destFactory),
      FSourceFactory(sourceFactory),
      FCreator(TDBObjectFactory::NewTableCreator(destFactory.GetDBType())) {
  // All the creator's statements then run on the destination connection.
  FCreator->SetSqlExecutor(&destFactory.GetSqlExecutor());
}

std::string TCreateDestTableCommand::CreateFromSource(const std::string& sourceDBType,
                                                      const std::string& sourceSchema,
                                                      const std::string& sourceTable,
                                                      const std::string& destDBType,
                                                      const std::string& destSchema,
                                                      const std::string& destTable) {
  // The mapper reads the source table's description and turns it into destination names and types.
  TTableInfoMapper mapper(FSourceFactory, &FDestFactory);
  std::unique_ptr<TTableInfo> info =
      mapper.Map(sourceDBType, sourceSchema, sourceTable, destDBType, destSchema, destTable);
  FCreator->SetTableInfo(info.get());
  // The creator only borrows info, which is destroyed when this call ends. The guard clears its
  // pointer on return and on exceptions.
  auto detach = OnScopeExit([this] { FCreator->SetTableInfo(nullptr); });
  FCreator->CreateTableOnly();
  return FCreator->GetCreatedTableName();
}

std::string TCreateDestTableCommand::CreateFromColumns(const std::string& destSchema,
                                                       const std::string& destTable,
                                                       const TNameValueList& columns) {
  TTableInfo info;
  info.Schema = destSchema;
  info.TableName = FCreator->CleanTableName(destTable);
  for (const auto& [name, type] : columns) {
    // Two names that clean to the same text become two columns, each with its own type.
    std::string column = FCreator->CleanFieldName(name);
    auto taken = [&](const std::string& candidate) {
      for (const std::string& existing : info.FieldNames)
        if (FCreator->SameColumnName(existing, candidate)) return true;
      return false;
    };
    // Suffixes start at 2: a second "Name" becomes "Name_2" and a third becomes "Name_3", because
    // "Name_2" is already taken.
    if (taken(column)) {
      int n = 2;
      while (taken(column + "_" + std::to_string(n))) ++n;
      column += "_" + std::to_string(n);
    }
    info.FieldNames.push_back(column);
    // The type goes in under the final name, so each duplicate keeps its own type.
    info.FieldTypes.SetValue(column, type);
  }
  FCreator->SetTableInfo(&info);
  auto detach = OnScopeExit([this] { FCreator->SetTableInfo(nullptr); });
  FCreator->Execute();
  // Returns the cleaned name, which may differ from destTable.
  return info.TableName;
}

void TCreateDestTableCommand::CreateIndexes() { FCreator->ExecuteIndexSqls(); }
