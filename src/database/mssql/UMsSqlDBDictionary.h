// The SQL Server dictionary: INFORMATION_SCHEMA for columns, schemas and types, the sys catalog
// views for indexes (with sort order, included columns and filters), identity columns (with seed
// and increment), foreign keys and CHECK constraints, master.dbo.sysdatabases for the databases.
// Columns of an alias type (sp_addtype, CREATE TYPE ... FROM) are described by their base type,
// length, precision, scale and nullability, as INFORMATION_SCHEMA gives them.
#pragma once

#include "database/UDBDictionary.h"

class TMsSqlDBDictionary : public TUniDBDictionary {
 public:
  std::vector<std::string> GetSchemas() override;
  // sys, INFORMATION_SCHEMA, guest and the db_ role schemas.
  bool IsSystemSchema(const std::string& schema) const override;
  std::string GetDefaultSchema() override { return "dbo"; }
  // Bracketed: the catalog restrictions take a bracketed or double-quoted name as the name inside,
  // so a name that itself starts with "[" or a double quote is never read as quoted already.
  std::string GetMetaName(const std::string& name) const override;
  TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table) override;
  std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema,
                                           const std::string& table) override;
  std::vector<std::string> GetDatabases() override;
  // From sys.objects and sys.sql_modules, leaving out what SQL Server ships itself.
  std::vector<TSqlModuleInfo> GetSqlModules(const std::string& schema) override;

  // The type text of a catalog row: decimal and numeric with precision and scale, varchar,
  // nvarchar and varbinary with their length ("MAX" for -1), char and nchar with their length,
  // datetime2, datetimeoffset and time with their fraction digits (DATETIME_PRECISION, when
  // given), every other type by its name alone. exactDecimal: the type must equal
  // "decimal"/"numeric" rather than contain it.
  static std::string TypeText(const std::string& dataType, const std::string& precision,
                              const std::string& scale, const std::string& maxLength,
                              bool exactDecimal, const std::string& datetimePrecision = "");

 protected:
  std::string CatalogTypeText(const std::string& dataType, const std::string& precision,
                              const std::string& scale, const std::string& maxLength,
                              const std::string& datetimePrecision,
                              bool exactDecimal) const override {
    return TypeText(dataType, precision, scale, maxLength, exactDecimal, datetimePrecision);
  }

 private:
  // A name as a Unicode string literal of a catalog statement.
  std::string NameLiteral(const std::string& name) const;
  // IdentitySeed and IdentityIncrement.
  void ReadIdentitySteps(const std::string& schema, const std::string& table,
                         TTableInfo& info) const;
  // IndexKeyOrders, IndexIncludes and IndexFilters of the secondary indexes.
  void ReadIndexDetails(const std::string& schema, const std::string& table,
                        TTableInfo& info) const;
  void ReadForeignKeys(const std::string& schema, const std::string& table, TTableInfo& info) const;
  // The CHECK constraints with their definitions as the catalog stores them.
  void ReadCheckConstraints(const std::string& schema, const std::string& table,
                            TTableInfo& info) const;
};
