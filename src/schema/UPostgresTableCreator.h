// The PostgreSQL table creator: names in double quotes, 63-byte lower-case names, index names
// made unique per schema by the table name, now() for date and time defaults, and default values
// that PostgreSQL would refuse for the column's type left out.
#pragma once

#include "schema/UTableCreator.h"

class TPostgresTableCreator : public TTableCreator {
 public:
  TPostgresTableCreator();

  std::unique_ptr<TDBHelper> CreateDBHelper() const override;
  std::string GetDefaultClause() const override;
  std::string GetIdentityClause() const override { return {}; }
  bool IndexNamesArePerTable() const override { return false; }
  void FillTypeNames() override;
  void FillNonKeyTypes() override;
  int GetMaxFieldNameLength() const override { return 63; }
  std::string NormalizeName(const std::string& name) const override;
  // PostgreSQL's identifier limit counts bytes: a longer name would be cut by the server, and two
  // cut names could meet.
  size_t NameLength(const std::string& name) const override { return name.size(); }
  // Quoted identifiers keep their case, so Name and name are two columns.
  bool SameColumnName(const std::string& a, const std::string& b) const override { return a == b; }
};
