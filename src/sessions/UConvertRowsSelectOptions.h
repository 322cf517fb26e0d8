// Which rows a session converts: all of them, or LoadRows rows after skipping SkipRows.
#pragma once

#include "sessions/UDataConvertModel.h"

class TConvertRowsSelectOptions : public TDataConvertModel {
 public:
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TConvertRowsSelectOptions"; }

  // Only "part", in any letter case, limits the rows.
  bool IsPart() const;

  std::string LoadRowsType;
  int LoadRows = 0;
  int SkipRows = 0;
};
