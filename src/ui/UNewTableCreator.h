// Creates a new, empty-designed table in a database from an object tree: opens the create-table
// dialog empty, with the database's schemas and the table creator of its kind.
#pragma once

#include <string>

class QWidget;
class TDBObjectFactory;

class TNewTableCreator {
 public:
  // True when the user created a table; its name is then GetCreatedTableName.
  bool Execute(TDBObjectFactory& factory, QWidget* owner = nullptr);
  const std::string& GetCreatedTableName() const { return FCreatedTableName; }

 private:
  std::string FCreatedTableName;
};
