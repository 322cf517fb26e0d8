// Showing the create-table dialog for a description or a column list.
#include "ui/UCreateTableCommand.h"

#include <QComboBox>

#include "database/UTableInfo.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableCreator.h"
#include "ui/UCreateTableDlg.h"

// The owner becomes the dialog's Qt parent. The dialog itself is held by FDialog and lives exactly
// as long as the command.
TCreateTableCommand::TCreateTableCommand(QWidget* owner)
    : FDialog(std::make_unique<TCreateTableDlg>(owner)) {}

TCreateTableCommand::~TCreateTableCommand() = default;

void TCreateTableCommand::SetDictionary(TDBDictionary* dictionary) { FDictionary = dictionary; }

// The creator reaches the dialog at once, so its hidden columns, type list and field-type modes
// are in place before either Show method fills the grid.
void TCreateTableCommand::SetTableCreator(TTableCreator* creator) {
  FCreator = creator;
  FDialog->SetTableCreator(creator);
}

void TCreateTableCommand::SetCreateHelper(TTableCreateHelper* helper) { FHelper = helper; }

// The dictionary is applied again on every show, which refills the schema list; ShowTableInfo then
// picks the description's schema from that list. The result is the dialog's created flag.
bool TCreateTableCommand::ShowForTableInfo(const TTableInfo& info) {
  FDialog->SetDictionary(FDictionary);
  FDialog->ShowTableInfo(info);
  return FDialog->Execute();
}

bool TCreateTableCommand::ShowForColumns() {
  FDialog->SetDictionary(FDictionary);
  // This runs after SetDictionary has filled the list, since cbbSchema is refilled there. A schema
  // missing from the list leaves the current or default schema selected.
  if (FHelper != nullptr && !FHelper->Schema.empty()) {
    // The destination schema chosen for the conversion, when the database has it.
    auto* schemas = FDialog->findChild<QComboBox*>("cbbSchema");
    int index = schemas->findText(QString::fromStdString(FHelper->Schema),
                                  Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0) schemas->setCurrentIndex(index);
  }
  FDialog->SetTableName(FHelper != nullptr ? FHelper->TableName : std::string());
  // With no helper or no creator the list is empty and the grid starts with no rows. FColumnList
  // keeps the proposal for ColumnList().
  FColumnList = FHelper != nullptr && FCreator != nullptr
                    ? FHelper->ProposedColumns(FCreator->GetDefaultFieldType())
                    : TNameValueList();
  FDialog->SetColumns(FColumnList);
  FDialog->FillFromColumns();
  return FDialog->Execute();
}

std::string TCreateTableCommand::GetCreatedTableName() const { return FDialog->GetTableName(); }
