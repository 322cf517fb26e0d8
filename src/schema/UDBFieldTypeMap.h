// Translation of a column type text of one database kind (as the dictionary describes it, such
// as nvarchar(50), decimal(18,2) or nvarchar(MAX)) into a type text of another kind, through a
// generic vocabulary: a source map takes the kind's type name to a generic name, a destination map
// takes the generic name to the destination's type name, the length or precision is carried over
// and the destination's length limits are applied.
#pragma once

#include <map>
#include <string>

#include "platform/UNameValueList.h"

class TDBObjectFactory;

// The selector of a kind text, which the type maps are keyed by: the kind name lower-cased
// ("PostgreSQL" and "Postgres" give "postgres", "SQL Server" and "MsSql" give "mssql").
std::string DBTypeSelector(const std::string& kind);

class TDBFieldTypeMap {
 public:
  TDBFieldTypeMap();
  virtual ~TDBFieldTypeMap();

  // Selects the source map by the kind's selector; an unknown kind keeps the map selected before.
  void SetSourceDBType(const std::string& kind);
  // Selects the destination map by the kind's selector; an unknown kind keeps the one before.
  void SetDestDBType(const std::string& kind);
  const std::string& GetSourceDBType() const { return FSourceDBType; }
  const std::string& GetDestDBType() const { return FDestDBType; }

  // The destination type text; empty while either map is missing. Logged at information level.
  std::string ConvertType(const std::string& typeText) const;
  // column=type entries to column=destination type entries, in the same order. A list between two
  // databases of the same kind text only gets that kind's adjustments.
  TNameValueList ConvertTypes(const TNameValueList& list) const;
  // The destination's length limits applied to a destination type text.
  std::string AdjustLength(const std::string& typeText) const;

  // The destination SQL Server's major version, read from the full version text of the
  // destination factory's connection (see SqlServerMajorVersion); 12 when there is no SQL Server
  // destination factory or it is not connected. Consulted only for SQL Server destinations.
  virtual int GetSqlServerVersion() const;
  // The destination database's factory (not owned); without one, the application's target
  // factory.
  void SetDestDBFactory(TDBObjectFactory* factory) { FDestDBFactory = factory; }

 private:
  std::string SqlServer2000Type(const std::string& typeText) const;

  std::map<std::string, TNameValueList> FSourceMaps;  // by selector: kind type -> generic
  std::map<std::string, TNameValueList> FDestMaps;    // by selector: generic -> kind type
  std::string FSourceDBType, FSourceSelector;
  std::string FDestDBType, FDestSelector;
  const TNameValueList* FSourceMap = nullptr;
  const TNameValueList* FDestMap = nullptr;
  TDBObjectFactory* FDestDBFactory = nullptr;
};

// The major version in a SQL Server version text: the number before the first "." of the version
// that follows "Microsoft SQL Server" ("Microsoft SQL Server 8.00.2039" gives 8), or that follows
// the release name and " - " in the server's own @@version text ("Microsoft SQL Server 2019 (RTM)
// - 15.0.2000.5 (X64) ..." gives 15); raises EQuillmoorError when that is not an integer.
int SqlServerMajorVersion(const std::string& versionText);
