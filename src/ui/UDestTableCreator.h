// Creates a conversion's missing destination table through the create-table dialog: proposed from
// the source table's description (mapped to the destination kind), or from the source's columns
// when the source is a query. For PostgreSQL the dialog offers the table style (classic or
// native, config.ini's first); choosing the other one proposes the table again in that style.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/UNameValueList.h"
#include "schema/UTableStyle.h"

class QWidget;
class TCreateTableCommand;
class TDBObjectFactory;
class TTableCreateHelper;
class TTableCreator;
class TTableInfo;

// What the creator needs to know of a conversion's source (the source options provide it).
class TDestTableSource {
 public:
  virtual ~TDestTableSource() = default;
  // True when the source is a database table (with a description to map).
  virtual bool IsDBTable() const = 0;
  virtual std::string SourceSchema() const = 0;
  virtual std::string SourceTable() const = 0;
  // The name the destination table is proposed with ("Data" for a query).
  virtual std::string ItemName() const = 0;
  // The source's columns as name=field type ("ftString", ...), read from the source.
  virtual TNameValueList ReadColumns() = 0;
};

class TDestTableCreator {
 public:
  // Both factories are the application's (not owned).
  TDestTableCreator(TDBObjectFactory& sourceFactory, TDBObjectFactory& destFactory,
                    QWidget* owner = nullptr);
  ~TDestTableCreator();

  void SetSourceOptions(TDestTableSource* source) { FSource = source; }
  std::string DestSchema;
  // True when the user created the table.
  bool Execute();
  std::string GetCreatedTableName() const;
  TCreateTableCommand& Command() const { return *FCommand; }

 private:
  // Makes the creator of the style current; for a table source, the proposal of that style.
  void UseStyle(TTableStyle style);
  // The source table described for the destination in the current style; the native style
  // raises for a column without a faithful PostgreSQL type.
  std::unique_ptr<TTableInfo> Proposal(std::vector<std::string>& notes) const;
  // The dialog is refilled in the style chosen on it.
  void StyleChosen(TTableStyle style);

  TDBObjectFactory& FSourceFactory;
  TDBObjectFactory& FDestFactory;
  std::string FDBType;
  TDestTableSource* FSource = nullptr;
  std::unique_ptr<TCreateTableCommand> FCommand;
  std::unique_ptr<TTableCreateHelper> FHelper;
  std::unique_ptr<TTableCreator> FCreator;
  TTableStyle FStyle = TTableStyle::Classic;
  std::unique_ptr<TTableInfo> FSourceInfo;  // the source table as its database describes it
};
