// The SQL Server table creator: bracketed names, IDENTITY columns, 128-character names.
#pragma once

#include "schema/UTableCreator.h"

class TMsSqlTableCreator : public TTableCreator {
 public:
  TMsSqlTableCreator();

  std::unique_ptr<TDBHelper> CreateDBHelper() const override;
  std::string GetDefaultClause() const override;
  std::string GetIdentityClause() const override { return " IDENTITY"; }
  void FillTypeNames() override;
  void FillNonKeyTypes() override;
  int GetMaxFieldNameLength() const override { return 128; }
  bool SupportsIdentity() const override { return true; }
};
