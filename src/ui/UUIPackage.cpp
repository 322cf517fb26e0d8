// The missing-control error of the UI packages.
#include "ui/UUIPackage.h"

#include <stdexcept>

void RaiseMissingControl(const std::string& control, const std::string& window) {
  throw std::logic_error("Can not find '" + control + "' in '" + window + "'");
}
