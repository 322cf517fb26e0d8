// Shared behaviour of option objects.
#include "sessions/UDataConvertModel.h"

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

// The whole file text is lowered before the search, so "[LOAD]" counts as "[load]". A marker
// counts wherever it stands in the text.
std::string TDataConvertModel::GetSectionName(const std::string& fileName) {
  std::string text;
  try {
    text = LowerCase(ReadTextFile(fileName));
  } catch (const EInOutError&) {
    return {};
  }
  // When a file holds several markers, the order of this table decides: a file with both
  // "[convert]" and "[import]" gives "Import".
  static const std::pair<const char*, const char*> sections[] = {{"[load]", "Load"},
                                                                 {"[unload]", "Unload"},
                                                                 {"[import]", "Import"},
                                                                 {"[export]", "Export"},
                                                                 {"[convert]", "Convert"}};
  for (const auto& [marker, name] : sections)
    if (text.find(marker) != std::string::npos) return name;
  return {};
}

void TDataConvertModel::ThrowInvalidCast(const std::string& mine, const std::string& other) {
  // The message names the other class first, for example "Invalid class typecast:
  // TDestSchemaOptions is not TSchemaContainOptions".
  throw EInvalidCast("Invalid class typecast: " + other + " is not " + mine);
}
