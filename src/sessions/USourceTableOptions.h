// The source table of a conversion, with copies of the schema and of the views switch that the
// schema options hold.
#pragma once

#include <string>

#include "sessions/UDataConvertModel.h"

class TSourceTableOptions : public TDataConvertModel {
 public:
  // Key "SourceTable" (read falls back to "Table").
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TSourceTableOptions"; }

  std::string SourceTable;
  std::string SourceSchema;
  bool ShowViews = false;
};
