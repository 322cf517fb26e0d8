// The missing-control error of the UI packages.
#include "ui/UUIPackage.h"

#include "platform/UPlatformError.h"

void RaiseMissingControl(const std::string& control, const std::string& window) {
  throw EQuillmoorError("Can not find '" + control + "' in '" + window + "'");
}
