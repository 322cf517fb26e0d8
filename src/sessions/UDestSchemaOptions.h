// The destination schema of a conversion.
#pragma once

#include <string>

#include "sessions/UDataConvertModel.h"

class TDestSchemaOptions : public TDataConvertModel {
 public:
  // Starts with the target database's current schema (when logged on).
  TDestSchemaOptions();

  // Key "DestSchema" (read falls back to "Schema").
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TDestSchemaOptions"; }

  std::string DestSchema;
};
