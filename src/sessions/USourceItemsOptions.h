// The ordered list of chosen source table names ("SelectedItems", a comma-separated list). Older
// session files name them under "Tables", "Collections" or in the records of "TableMaps".
#pragma once

#include <string>
#include <vector>

#include "sessions/UDataConvertModel.h"

class TSourceItemsOptions : public TDataConvertModel {
 public:
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TSourceItemsOptions"; }

  std::vector<std::string> SelectedItems;
};
