// Chosen source tables.
#include "sessions/USourceItemsOptions.h"

#include "platform/UIniFile.h"
#include "platform/UMyIniFile.h"
#include "sessions/UDelimitedText.h"
#include "sessions/UTableMapsText.h"

void TSourceItemsOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile(fileName).WriteString(section, "SelectedItems", CommaText(SelectedItems));
}

void TSourceItemsOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  // Read through TMyIniFile so a long list is read whole; writing goes through the plain TIniFile.
  TMyIniFile ini(fileName);
  std::vector<std::string> items = ParseCommaText(ini.ReadString(section, "SelectedItems", ""));
  // The older keys are tried in order, and the first that yields any name wins.
  if (items.empty()) items = ParseCommaText(ini.ReadString(section, "Tables", ""));
  if (items.empty()) items = ParseCommaText(ini.ReadString(section, "Collections", ""));
  if (items.empty()) {
    std::string maps = ini.ReadString(section, "TableMaps", "");
    if (!maps.empty())
      for (const TItemMapItem& item : ParseTableMaps(maps)) items.push_back(item.SourceItem);
  }
  // Assigned even when every key is empty, which leaves no items selected.
  SelectedItems = items;
}

bool TSourceItemsOptions::SameAs(const TDataConvertModel& other) const {
  // Order and letter case count.
  return SelectedItems == SameClass(*this, other).SelectedItems;
}
