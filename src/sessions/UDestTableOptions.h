// The destination table of a conversion and how rows are loaded into it: the load type ("Append",
// "Replace", "Update", "Upsert"; "Struct Only" for table-set destinations that only receive
// structure), the key of updates and upserts, and an optional SQL script written instead of the
// database.
#pragma once

#include <string>

#include "sessions/UDataConvertModel.h"

class TDestTableOptions : public TDataConvertModel {
 public:
  // Keys "DestTable", "LoadType" (0 Append, 1 Replace, 2 Update, 3 Upsert), "UpdateKey" (only for
  // Update and Upsert), "SaveToSqlFile", "SqlToSqlEncoding".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TDestTableOptions"; }

  // Update or Upsert: the load types that need a key.
  bool UsesUpdateKey() const;

  // The number a load type is stored as, or -1 for a name without one.
  static int LoadTypeNumber(const std::string& loadType);

  std::string DestSchema;  // a copy of the schema options' schema
  std::string DestTable;
  std::string LoadType;
  std::string UpdateKey;
  std::string SaveToSqlFile;
  std::string SqlToSqlEncoding;
};
