// The application object of a program that converts between two databases: the source and target
// database kinds follow from the program's conversion name ("SqlToPG": SQL Server to PostgreSQL).
#pragma once

#include <string>

#include "app/UConvertApp.h"

class TDBConvertApp : public TConvertApp {
 public:
  void CreateDBObjects() override;
  void FreeDBObjects() override;
  bool RunCommandLine() override;
  std::string GetSystemInfo() const override;

  virtual void InitSourceDBType();
  virtual void InitTargetDBType();
  virtual bool IsSameDB() const { return false; }
  // The conversion name: source abbreviation + "To" + target abbreviation.
  virtual std::string ConversionName() const = 0;

  // "My" Mysql, "Ora" Oracle, "PG" Postgres, "Sql" MsSql, "Mdb" Access; anything else unchanged.
  static std::string ExpandDBTypeAbbreviation(const std::string& abbreviation);

  // The application object as a database-conversion application; raises
  // "TDBConvertApp not create.".
  static TDBConvertApp& DBConvertInstance();

  std::string SourceDBType;
  std::string TargetDBType;
};
