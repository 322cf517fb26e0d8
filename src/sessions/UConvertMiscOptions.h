// How many failed records a run tolerates, the run's log file, and whether each item's copy is
// compared with its source after it ran ("Verify"; a session without the key takes
// "[DBImport] Verify" of config.ini).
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
  bool Verify = VerifyByDefault();

  // "Verify" of section "DBImport" in config.ini (false when absent), read each time.
  static bool VerifyByDefault();
};
