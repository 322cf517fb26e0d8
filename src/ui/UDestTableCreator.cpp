// Proposing and creating a conversion's destination table.
#include "ui/UDestTableCreator.h"

#include <stdexcept>

#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfoMapper.h"
#include "ui/UCreateTableCommand.h"

TDestTableCreator::TDestTableCreator(TDBObjectFactory& sourceFactory, TDBObjectFactory& destFactory,
                                     QWidget* owner)
    : FSourceFactory(sourceFactory),
      FDestFactory(destFactory),
      FCommand(std::make_unique<TCreateTableCommand>(owner)),
      FHelper(std::make_unique<TTableCreateHelper>()) {
  FCommand->SetDictionary(&FDestFactory.GetDBDictionary());
  FCommand->SetCreateHelper(FHelper.get());
  FDBType = FDestFactory.GetDBType();
  FCreator = TDBObjectFactory::NewTableCreator(FDBType);
  FCreator->SetSqlExecutor(&FDestFactory.GetSqlExecutor());
  FCommand->SetTableCreator(FCreator.get());
}

TDestTableCreator::~TDestTableCreator() = default;

bool TDestTableCreator::Execute() {
  if (FSource == nullptr) throw std::logic_error("TDestTableCreator: no source options");
  if (FSource->IsDBTable()) {
    TTableInfoMapper mapper(&FSourceFactory, &FDestFactory);
    std::unique_ptr<TTableInfo> info =
        mapper.Map(FSourceFactory.GetDBType(), FSource->SourceSchema(), FSource->SourceTable(),
                   FDBType, DestSchema, FSource->ItemName());
    return FCommand->ShowForTableInfo(*info);
  }
  FHelper->Schema = DestSchema;
  FHelper->TableName = FSource->ItemName();
  FHelper->MapFieldTypes(FSource->ReadColumns(), FDBType);
  return FCommand->ShowForColumns();
}

std::string TDestTableCreator::GetCreatedTableName() const {
  return FCommand->GetCreatedTableName();
}
