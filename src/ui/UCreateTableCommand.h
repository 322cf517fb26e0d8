// Prepares the create-table dialog and shows it: for a table description (a source table mapped
// to the destination) or for a column list (a query's columns, or nothing for a new table).
#pragma once

#include <memory>
#include <string>

#include "platform/UNameValueList.h"

class QWidget;
class TCreateTableDlg;
class TDBDictionary;
class TTableCreateHelper;
class TTableCreator;
class TTableInfo;

class TCreateTableCommand {
 public:
  explicit TCreateTableCommand(QWidget* owner = nullptr);
  ~TCreateTableCommand();

  void SetDictionary(TDBDictionary* dictionary);
  // Also gives the dialog the creator's types, modes and capabilities.
  void SetTableCreator(TTableCreator* creator);
  void SetCreateHelper(TTableCreateHelper* helper);
  // Shows the dialog filled from the description; true when it created the table.
  bool ShowForTableInfo(const TTableInfo& info);
  // Shows the dialog with the helper's proposed columns; true when it created the table.
  bool ShowForColumns();
  std::string GetCreatedTableName() const;
  TCreateTableDlg& Dialog() const { return *FDialog; }
  const TNameValueList& ColumnList() const { return FColumnList; }

 private:
  std::unique_ptr<TCreateTableDlg> FDialog;
  TNameValueList FColumnList;
  TTableCreateHelper* FHelper = nullptr;
  TTableCreator* FCreator = nullptr;
  TDBDictionary* FDictionary = nullptr;
};
