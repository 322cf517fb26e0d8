// The PostgreSQL dictionary: information_schema for columns, schemas and types, pg_index for
// indexes, pg_database for the databases. PostgreSQL reports no identity columns here.
#pragma once

#include "database/UDBDictionary.h"

class TPostgresDBDictionary : public TUniDBDictionary {
 public:
  // All-lower-case names unchanged; others quoted, so that mixed-case names match.
  std::string GetMetaName(const std::string& name) const override;
  std::vector<std::string> GetSchemas() override;
  // current_schema() of the session; "public" when it names none or cannot be asked.
  std::string GetDefaultSchema() override;
  TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table) override;
  std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema,
                                           const std::string& table) override;
  std::vector<std::string> GetDatabases() override;
  // Tables, views, indexes, sequences and the other relations of the schema.
  std::vector<std::string> GetRelationNames(const std::string& schema) override;

  // The type text of a catalog row: decimal and numeric with precision and scale ("numeric(,)"
  // when undeclared), char, varchar, character and character varying with their length, every
  // other type by its name alone. exactDecimal: the type must equal "decimal"/"numeric".
  static std::string TypeText(const std::string& dataType, const std::string& precision,
                              const std::string& scale, const std::string& maxLength,
                              bool exactDecimal);

 protected:
  std::string CatalogTypeText(const std::string& dataType, const std::string& precision,
                              const std::string& scale, const std::string& maxLength,
                              const std::string& datetimePrecision,
                              bool exactDecimal) const override {
    return TypeText(dataType, precision, scale, maxLength, exactDecimal);
  }

 private:
  std::string NameLiteral(const std::string& name) const;
};
