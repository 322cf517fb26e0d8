// Opens the program's child windows (SQL query windows on the source or the target database)
// as tabs of the main window.
#pragma once

#include <string>

class TDBObjectFactory;
class TMDIPager;
class TSqlForm;

class TDBConvertFormManager {
 public:
  explicit TDBConvertFormManager(TMDIPager& pager) : FPager(pager) {}

  // A new SQL window on the factory's database with the tab caption; nullptr when it could not
  // be created (the pager has said so).
  TSqlForm* OpenSqlForm(TDBObjectFactory& factory, const std::string& caption);

 private:
  TMDIPager& FPager;
};
