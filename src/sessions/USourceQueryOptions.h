// The SQL text of a query source; its line breaks, of any form, are kept in the session file as
// markers and read back as typed.
#pragma once

#include <string>

#include "sessions/UDataConvertModel.h"

class TSourceQueryOptions : public TDataConvertModel {
 public:
  // Key "Sql".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  // Compares the texts trimmed, without regard to the form of their line breaks.
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TSourceQueryOptions"; }

  std::string Sql;
};
