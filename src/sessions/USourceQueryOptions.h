// The SQL text of a query source; it may hold line breaks, which the session file keeps as
// "{<br>}".
#pragma once

#include <string>

#include "sessions/UDataConvertModel.h"

class TSourceQueryOptions : public TDataConvertModel {
 public:
  // Key "Sql".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  // Compares the texts trimmed.
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TSourceQueryOptions"; }

  std::string Sql;
};
