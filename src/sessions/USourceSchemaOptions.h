// The source schema of a conversion, whether views are offered besides tables, and the names of
// the tables (and views) of that schema as the source dictionary lists them.
#pragma once

#include <string>
#include <vector>

#include "sessions/UDataConvertModel.h"

class TSourceSchemaOptions : public TDataConvertModel {
 public:
  // Starts with the source database's current schema and its table list (when logged on).
  TSourceSchemaOptions();

  // Keys "SourceSchema" (read falls back to "Schema") and "ShowViews".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  // Refreshes the table list.
  void AfterLoad() override { RefreshTables(); }
  std::string ClassName() const override { return "TSourceSchemaOptions"; }

  void RefreshTables();

  std::string SourceSchema;
  bool ShowViews = false;
  std::vector<std::string> Tables;
};
