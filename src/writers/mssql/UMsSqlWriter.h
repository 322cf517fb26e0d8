// The SQL Server writer: one statement per row, with the table's identity column opened for
// explicit values while writing, and a refusal of destinations with a timestamp column.
#pragma once

#include <string>

#include "writers/UUniDBWriter.h"

class TMsSqlWriter : public TUniDBWriter {
 public:
  std::string ClassName() const override { return "TMsSqlWriter"; }
  // Fails with "Cannot insert an explicit value into a timestamp column." when a write field's
  // destination type is timestamp.
  void BeforeClear() override;
  // IDENTITY_INSERT ON when an identity column is among the write fields.
  void AfterClear() override;
  // IDENTITY_INSERT OFF under the same condition.
  void AfterFinish() override;

 private:
  bool HasIdentityWriteField();
  void SetIdentityInsert(const std::string& state);
  bool FIdentity = false;
};
