// The "Create Table" command of an object tree.
#include "ui/UNewTableCreator.h"

#include "database/UDBObjectFactory.h"
#include "schema/UDBFieldTypeMap.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableCreator.h"
#include "schema/UTableCreatorClasses.h"
#include "ui/UCreateTableCommand.h"
#include "ui/UCreateTableDlg.h"

bool TNewTableCreator::Execute(TDBObjectFactory& factory, QWidget* owner) {
  TCreateTableCommand command(owner);
  TTableCreateHelper helper;
  command.SetDictionary(&factory.GetDBDictionary());
  command.SetCreateHelper(&helper);
  // Only a postgres database gets the configurable style and the style choice in the dialog. Every
  // other kind uses the classic style.
  bool postgres = DBTypeSelector(factory.GetDBType()) == "postgres";
  TTableStyle style = postgres ? TTableStyleSetting::Default() : TTableStyle::Classic;
  std::unique_ptr<TTableCreator> creator;
  // The unique_ptr assignment destroys the previous creator, and the command is pointed at the new
  // one right after. Each style change from the dialog comes through here.
  auto useStyle = [&](TTableStyle chosen) {
    creator = NewStyledTableCreator(factory.GetDBType(), chosen);
    creator->SetSqlExecutor(&factory.GetSqlExecutor());
    command.SetTableCreator(creator.get());
  };
  useStyle(style);
  // The style decides the names, types and options the dialog offers from now on.
  if (postgres) command.Dialog().SetTableStyleChoice(style, useStyle);
  helper.TableName.clear();
  bool created = command.ShowForColumns();
  // A cancelled dialog also clears any name left from an earlier Execute.
  FCreatedTableName = created ? command.GetCreatedTableName() : std::string();
  return created;
}
