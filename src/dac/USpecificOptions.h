// Provider-specific options of a connection or query ("Authentication", "UseUnicode", "FetchAll",
// "TimeZone", ...): name=value texts, names compared without regard to case.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TSpecificOptions {
 public:
  void SetValue(const std::string& name, const std::string& value);
  std::string GetValue(const std::string& name) const;  // empty when absent
  bool HasValue(const std::string& name) const;
  // "True"/"False" in any letter case, or a number (non-zero is true); otherwise the default.
  bool GetBool(const std::string& name, bool defaultValue) const;
  int GetInt(const std::string& name, int defaultValue) const;
  const std::vector<std::pair<std::string, std::string>>& Items() const { return FItems; }

 private:
  std::vector<std::pair<std::string, std::string>> FItems;
};
