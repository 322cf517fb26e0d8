// The "Create Table" command of an object tree.
#include "ui/UNewTableCreator.h"

#include "database/UDBObjectFactory.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableCreator.h"
#include "ui/UCreateTableCommand.h"

bool TNewTableCreator::Execute(TDBObjectFactory& factory, QWidget* owner) {
  TCreateTableCommand command(owner);
  TTableCreateHelper helper;
  command.SetDictionary(&factory.GetDBDictionary());
  command.SetCreateHelper(&helper);
  std::unique_ptr<TTableCreator> creator = TDBObjectFactory::NewTableCreator(factory.GetDBType());
  creator->SetSqlExecutor(&factory.GetSqlExecutor());
  command.SetTableCreator(creator.get());
  helper.TableName.clear();
  bool created = command.ShowForColumns();
  FCreatedTableName = created ? command.GetCreatedTableName() : std::string();
  return created;
}
