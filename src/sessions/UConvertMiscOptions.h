// How many failed records a run tolerates, and the run's log file.
#pragma once

#include "sessions/UDataConvertModel.h"

class TConvertMiscOptions : public TDataConvertModel {
 public:
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string ClassName() const override { return "TConvertMiscOptions"; }

  static constexpr int DefaultErrorsToAllow = 50;

  int ErrorsToAllow = 0;
  std::string LogFile;
};
