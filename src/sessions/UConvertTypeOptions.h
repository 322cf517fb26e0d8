// What kind of conversion a session is: its kind ("TableToTable", ...), what it reads and what it
// writes. The pair of source and destination types gives the session's shape (1 to 1, N to 1,
// N to N).
#pragma once

#include <memory>
#include <string>

#include "sessions/UDataConvertModel.h"

class TConvertTypeOptions : public TDataConvertModel {
 public:
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TConvertTypeOptions"; }

  // "TableSetToTable" gives source "TableSet" and destination "Table".
  static std::unique_ptr<TConvertTypeOptions> CreateFromConvertType(const std::string& convertType);
  // No object when the file does not tell the kind (no session section, or an empty type).
  static std::unique_ptr<TConvertTypeOptions> CreateFromFile(const std::string& fileName);
  static std::unique_ptr<TConvertTypeOptions> CopyFrom(const TConvertTypeOptions& other);

  static bool IsSetType(const std::string& typeName);
  // The type of one item of a set type: "TableSet" gives "Table".
  static std::string ItemTypeOf(const std::string& typeName);

  bool Is1To1() const;
  bool IsNTo1() const;
  bool IsNToN() const;
  std::string DescribeTypes() const;

  std::string ConvertType;
  std::string SourceType;
  std::string DestType;
  std::string SourceStoreType;

 private:
  void DeriveTypesFromConvertType();
};
