// The application object of a program that converts between two databases: the source and target
// database kinds follow from the program's conversion name ("SqlToPG": SQL Server to PostgreSQL).
#pragma once

#include <memory>
#include <string>

#include "app/UConvertApp.h"

class TDBObjectFactory;
class TDBConvertObjectFactory;

class TDBConvertApp : public TConvertApp {
 public:
  TDBConvertApp();
  ~TDBConvertApp() override;

  // Creates a database object factory per side (one shared factory when IsSameDB) and a
  // conversion object factory on each side's connection, and publishes them in the process-wide
  // stores.
  void CreateDBObjects() override;
  // Frees the factories and clears the stores.
  void FreeDBObjects() override;
  bool RunCommandLine() override;
  // Adds each connected side's server version to the system description.
  std::string GetSystemInfo() const override;
  TDBLogonOption* GetSourceLogonOption() override;
  TDBLogonOption* GetTargetLogonOption() override;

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

  // "DB Type: <kind>" CR LF "Version: <server version>" when the side's factory exists and is
  // connected, else the empty text.
  std::string GetSourceDBInfo() const;
  std::string GetTargetDBInfo() const;

  std::string SourceDBType;
  std::string TargetDBType;
  // Owned through the members below; both point to the same factory when IsSameDB.
  TDBObjectFactory* SourceDBFactory = nullptr;
  TDBObjectFactory* TargetDBFactory = nullptr;
  // The conversion object factories on each side's connection (absent with its side).
  TDBConvertObjectFactory* SourceConvertFactory = nullptr;
  TDBConvertObjectFactory* TargetConvertFactory = nullptr;

 private:
  std::unique_ptr<TDBObjectFactory> FSourceDBFactory;
  std::unique_ptr<TDBObjectFactory> FTargetDBFactory;
  std::unique_ptr<TDBConvertObjectFactory> FSourceConvertFactory;
  std::unique_ptr<TDBConvertObjectFactory> FTargetConvertFactory;
};
